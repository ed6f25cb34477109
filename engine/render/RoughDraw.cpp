#include "engine/render/RoughDraw.h"

#include "engine/render/Context2D.h"

#include <cmath>

namespace brivo {
namespace {

int numbersOf(std::uint8_t step)
{
    return step == RoughOp::BCurveTo ? 6 : 2;
}

void trace(Context2D& context, const FlatRoughFigure& figure, size_t firstStep, size_t steps, size_t& number)
{
    const std::optional<int>& digits = figure.fixedDecimalPlaceDigits;
    double scale = digits && *digits >= 0 ? std::pow(10.0, *digits) : 0;
    auto n = [&](size_t i) {
        const double v = figure.numbers[number + i];
        return scale > 0 ? std::round(v * scale) / scale : v;
    };
    context.beginPath();
    for (size_t i = firstStep; i < firstStep + steps; ++i) {
        const std::uint8_t step = figure.steps[i];
        if (step == RoughOp::Move)
            context.moveTo(n(0), n(1));
        else if (step == RoughOp::LineTo)
            context.lineTo(n(0), n(1));
        else
            context.bezierCurveTo(n(0), n(1), n(2), n(3), n(4), n(5));
        number += size_t(numbersOf(step));
    }
}

} // namespace

const char* roughOpName(RoughOp::Kind kind)
{
    switch (kind) {
    case RoughOp::Move:
        return "move";
    case RoughOp::LineTo:
        return "lineTo";
    case RoughOp::BCurveTo:
        return "bcurveTo";
    }
    return "";
}

const char* roughOpSetName(RoughOpSet::Kind kind)
{
    switch (kind) {
    case RoughOpSet::Path:
        return "path";
    case RoughOpSet::FillPath:
        return "fillPath";
    case RoughOpSet::FillSketch:
        return "fillSketch";
    }
    return "";
}

FlatRoughFigure::FlatRoughFigure(const RoughDrawable& drawable)
{
    const RoughOptions& o = drawable.options;
    sets.reserve(drawable.sets.size());
    size_t total = 0, values = 0;
    for (const RoughOpSet& set : drawable.sets) {
        for (const RoughOp& op : set.ops) {
            if (op.data.size() >= size_t(numbersOf(std::uint8_t(op.op)))) {
                ++total;
                values += size_t(numbersOf(std::uint8_t(op.op)));
            }
        }
    }
    steps.reserve(total);
    numbers.reserve(values);
    for (const RoughOpSet& set : drawable.sets) {
        std::uint32_t count = 0;
        for (const RoughOp& op : set.ops) {
            const std::uint8_t step = std::uint8_t(op.op);
            // A step without its numbers draws nothing.
            if (op.data.size() < size_t(numbersOf(step)))
                continue;
            steps.push_back(step);
            numbers.insert(numbers.end(), op.data.begin(), op.data.begin() + numbersOf(step));
            ++count;
        }
        sets.push_back({ set.type, count });
    }
    stroke = o.stroke == "none" ? "transparent" : o.stroke;
    strokeWidth = o.strokeWidth;
    strokeLineDash = o.strokeLineDash;
    strokeLineDashOffset = o.strokeLineDashOffset;
    fill = o.fill.value_or("");
    fillWeight = o.fillWeight < 0 ? o.strokeWidth / 2 : o.fillWeight;
    fillLineDash = o.fillLineDash;
    fillLineDashOffset = o.fillLineDashOffset;
    fixedDecimalPlaceDigits = o.fixedDecimalPlaceDigits;
    evenOddFill = drawable.shape == "curve" || drawable.shape == "polygon" || drawable.shape == "path";
}

void drawRoughFigure(Context2D& context, const FlatRoughFigure& figure)
{
    // Each set changes a few properties and puts them back, as a
    // save/restore pair would, without copying the whole state.
    const Context2DState before = context.state();
    auto putBack = [&] {
        context.setStrokeStyle(before.strokeStyle);
        context.setFillStyle(before.fillStyle);
        context.setLineWidth(before.lineWidth);
        context.setLineDash(before.lineDash);
        context.setLineDashOffset(before.lineDashOffset);
    };
    size_t step = 0, number = 0;
    for (const FlatRoughFigure::Set& set : figure.sets) {
        switch (set.type) {
        case RoughOpSet::Path:
            context.setStrokeStyle(figure.stroke);
            context.setLineWidth(figure.strokeWidth);
            if (figure.strokeLineDash)
                context.setLineDash(*figure.strokeLineDash);
            if (figure.strokeLineDashOffset != 0)
                context.setLineDashOffset(figure.strokeLineDashOffset);
            trace(context, figure, step, set.steps, number);
            context.stroke();
            break;
        case RoughOpSet::FillPath:
            context.setFillStyle(figure.fill);
            trace(context, figure, step, set.steps, number);
            context.fill(figure.evenOddFill ? FillRule::EvenOdd : FillRule::NonZero);
            break;
        case RoughOpSet::FillSketch:
            if (figure.fillLineDash)
                context.setLineDash(*figure.fillLineDash);
            if (figure.fillLineDashOffset != 0)
                context.setLineDashOffset(figure.fillLineDashOffset);
            context.setStrokeStyle(figure.fill);
            context.setLineWidth(figure.fillWeight);
            trace(context, figure, step, set.steps, number);
            context.stroke();
            break;
        }
        putBack();
        step += set.steps;
    }
}

void drawRoughDrawable(Context2D& context, const RoughDrawable& drawable)
{
    drawRoughFigure(context, FlatRoughFigure(drawable));
}

} // namespace brivo
