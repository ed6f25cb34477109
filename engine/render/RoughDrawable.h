#pragma once

#include <optional>
#include <string>
#include <vector>

namespace brivo {

// Settings of the hand-drawn generator. Negative fillWeight and hachureGap
// mean "derive from strokeWidth".
struct RoughOptions {
    double seed = 0;
    double roughness = 1;
    double bowing = 1;
    double maxRandomnessOffset = 2;
    std::string stroke = "#000";
    double strokeWidth = 1;
    std::optional<std::vector<double>> strokeLineDash;
    double strokeLineDashOffset = 0;
    bool disableMultiStroke = false;
    bool disableMultiStrokeFill = false;
    bool preserveVertices = false;
    std::optional<std::string> fill;
    std::string fillStyle = "hachure";
    double fillWeight = -1;
    double hachureAngle = -41;
    double hachureGap = -1;
    std::optional<std::vector<double>> fillLineDash;
    double fillLineDashOffset = 0;
    double curveFitting = 0.95;
    double curveTightness = 0;
    int curveStepCount = 9;
    std::optional<int> fixedDecimalPlaceDigits;

    bool operator==(const RoughOptions&) const = default;
};

struct RoughOp {
    enum Kind { Move, LineTo, BCurveTo };
    Kind op = Move;
    std::vector<double> data; // 2, 2 or 6 numbers

    bool operator==(const RoughOp&) const = default;
};

struct RoughOpSet {
    enum Kind { Path, FillPath, FillSketch };
    Kind type = Path;
    std::vector<RoughOp> ops;

    bool operator==(const RoughOpSet&) const = default;
};

// A generated figure: what it is, the settings it was made with and the sets
// to paint in order.
struct RoughDrawable {
    std::string shape; // "line", "rectangle", "ellipse", "linearPath", "polygon", "curve", "arc", "path"
    RoughOptions options;
    std::vector<RoughOpSet> sets;

    bool operator==(const RoughDrawable&) const = default;
};

const char* roughOpName(RoughOp::Kind kind); // "move", "lineTo", "bcurveTo"
const char* roughOpSetName(RoughOpSet::Kind kind); // "path", "fillPath", "fillSketch"

} // namespace brivo
