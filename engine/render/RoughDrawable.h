#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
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

// The numbers of one step, held in the step itself: a figure of many steps
// takes one heap block a set instead of one a step. Numbers past six are
// dropped; no step has more.
class RoughNumbers {
public:
    using value_type = double;
    using iterator = const double*;
    using const_iterator = const double*;
    static constexpr std::size_t capacity = 6;

    RoughNumbers() = default;
    RoughNumbers(std::initializer_list<double> list)
        : count(std::uint8_t(std::min(list.size(), capacity)))
    {
        std::copy_n(list.begin(), count, values.begin());
    }

    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const double* begin() const { return values.data(); }
    const double* end() const { return values.data() + count; }
    double operator[](std::size_t i) const { return values[i]; }
    double& operator[](std::size_t i) { return values[i]; }

    bool operator==(const RoughNumbers& other) const
    {
        return std::equal(begin(), end(), other.begin(), other.end());
    }

private:
    std::array<double, capacity> values {};
    std::uint8_t count = 0;
};

struct RoughOp {
    enum Kind { Move, LineTo, BCurveTo };
    Kind op = Move;
    RoughNumbers data; // 2, 2 or 6 numbers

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
