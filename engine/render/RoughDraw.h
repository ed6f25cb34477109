#pragma once

#include "engine/render/RoughDrawable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brivo {

class Context2D;

// A generated figure as a recording keeps it: the steps of all its sets in
// one array and their numbers in another, with only what painting needs, so
// a recorded figure makes a few heap blocks instead of one per step.
struct FlatRoughFigure {
    struct Set {
        RoughOpSet::Kind type;
        std::uint32_t steps;
    };
    std::vector<Set> sets;
    std::vector<std::uint8_t> steps; // RoughOp::Kind
    std::vector<double> numbers; // 2, 2 or 6 a step
    std::string stroke; // "transparent" for "none"
    double strokeWidth = 1;
    std::optional<std::vector<double>> strokeLineDash;
    double strokeLineDashOffset = 0;
    std::string fill;
    double fillWeight = 0.5;
    std::optional<std::vector<double>> fillLineDash;
    double fillLineDashOffset = 0;
    std::optional<int> fixedDecimalPlaceDigits;
    bool evenOddFill = false;

    explicit FlatRoughFigure(const RoughDrawable& drawable);
};

// Paints a generated figure: outlines stroked, areas filled (even-odd for
// curves, polygons and paths), hatch lines stroked in the fill colour. The
// caller's alpha and transform stay in force.
void drawRoughFigure(Context2D& context, const FlatRoughFigure& figure);
void drawRoughDrawable(Context2D& context, const RoughDrawable& drawable);

} // namespace brivo
