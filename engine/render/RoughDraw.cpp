#include "engine/render/RoughDraw.h"

#include "engine/render/Context2D.h"

#include <cmath>

namespace brivo {
namespace {

int numbersOf(std::uint8_t step)
{
    return step == RoughOp::BCurveTo ? 6 : 2;
}

bool finite(const double* values, int count)
{
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

// One set's steps as the user-space path that moveTo, lineTo and
// bezierCurveTo on the context would gather under a fixed transform: steps
// with a non-finite number left out, a step before any move starting the
// subpath. Built here in one pass, since the context would also keep a
// device-space copy of every step.
Path2D tracePath(const FlatRoughFigure& figure, size_t firstStep, size_t steps, size_t& number)
{
    const std::optional<int>& digits = figure.fixedDecimalPlaceDigits;
    const double scale = digits && *digits >= 0 ? std::pow(10.0, *digits) : 0;
    Path2D out;
    QPainterPath& path = out.path;
    path.reserve(int(std::min<size_t>(steps * 3 + 1, 1 << 20)));
    bool subpath = false;
    double v[6];
    for (size_t i = firstStep; i < firstStep + steps; ++i) {
        const std::uint8_t step = figure.steps[i];
        const int count = numbersOf(step);
        for (int k = 0; k < count; ++k) {
            const double n = figure.numbers[number + size_t(k)];
            v[k] = scale > 0 ? std::round(n * scale) / scale : n;
        }
        number += size_t(count);
        if (!finite(v, count))
            continue;
        if (step == RoughOp::Move || !subpath) {
            path.moveTo(v[0], v[1]);
            subpath = true;
            if (step == RoughOp::Move)
                continue;
            if (step == RoughOp::LineTo)
                continue; // a line without a subpath only starts one
        }
        if (step == RoughOp::LineTo)
            path.lineTo(v[0], v[1]);
        else
            path.cubicTo(v[0], v[1], v[2], v[3], v[4], v[5]);
    }
    return out;
}

// The path as the context's own tracing would hand it to the backend,
// for a transform the path cannot be taken through as it stands.
void traceOnContext(Context2D& context, const FlatRoughFigure& figure, size_t firstStep, size_t steps,
    size_t& number)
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
    const Context2DState& state = context.state();
    const std::string strokeStyle = state.strokeStyle, fillStyle = state.fillStyle;
    const double lineWidth = state.lineWidth, lineDashOffset = state.lineDashOffset;
    const std::vector<double> lineDash = state.lineDash;
    auto putBack = [&] {
        context.setStrokeStyle(strokeStyle);
        context.setFillStyle(fillStyle);
        context.setLineWidth(lineWidth);
        context.setLineDash(lineDash);
        context.setLineDashOffset(lineDashOffset);
    };
    // Under a transform that collapses the plane the context finds the
    // traced path empty and paints nothing; its own tracing decides.
    const bool direct = context.getTransform().isInvertible();
    auto paint = [&](const FlatRoughFigure::Set& set, size_t step, size_t& number) {
        const bool fill = set.type == RoughOpSet::FillPath;
        const FillRule rule = figure.evenOddFill ? FillRule::EvenOdd : FillRule::NonZero;
        if (!direct) {
            traceOnContext(context, figure, step, set.steps, number);
            fill ? context.fill(rule) : context.stroke();
            return;
        }
        Path2D path = tracePath(figure, step, set.steps, number);
        if (fill) {
            path.path.setFillRule(rule == FillRule::EvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
            context.fill(path, rule);
        } else {
            context.stroke(path);
        }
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
            break;
        case RoughOpSet::FillPath:
            context.setFillStyle(figure.fill);
            break;
        case RoughOpSet::FillSketch:
            if (figure.fillLineDash)
                context.setLineDash(*figure.fillLineDash);
            if (figure.fillLineDashOffset != 0)
                context.setLineDashOffset(figure.fillLineDashOffset);
            context.setStrokeStyle(figure.fill);
            context.setLineWidth(figure.fillWeight);
            break;
        }
        paint(set, step, number);
        putBack();
        step += set.steps;
    }
}

void drawRoughDrawable(Context2D& context, const RoughDrawable& drawable)
{
    drawRoughFigure(context, FlatRoughFigure(drawable));
}

} // namespace brivo
