#include "engine/render/RoughDraw.h"

#include "engine/render/Context2D.h"

#include <algorithm>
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

// Whether QPainterPath takes a point: finite and not beyond its range.
bool validPoint(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::abs(p.x()) < 1e128 && std::abs(p.y()) < 1e128;
}

// Follows the device-space copy of the path that the context keeps, as far
// as telling whether it stays empty: under a transform that collapses the
// figure, or far out where steps become too short for its coordinates, the
// context paints nothing. Once a step has drawn something it is done.
struct DeviceEmptiness {
    const QTransform& transform;
    QPointF last { 0, 0 }; // an empty path answers lines from the origin
    bool drawn = false;

    void move(double x, double y)
    {
        const QPointF p = transform.map(QPointF(x, y));
        if (validPoint(p))
            last = p;
    }
    void line(double x, double y)
    {
        const QPointF p = transform.map(QPointF(x, y));
        if (validPoint(p) && !(p == last))
            drawn = true;
    }
    void curve(const double* v)
    {
        const QPointF c1 = transform.map(QPointF(v[0], v[1]));
        const QPointF c2 = transform.map(QPointF(v[2], v[3]));
        const QPointF e = transform.map(QPointF(v[4], v[5]));
        if (validPoint(c1) && validPoint(c2) && validPoint(e) && !(last == c1 && c1 == c2 && c2 == e))
            drawn = true;
    }
};

// One set's steps as the user-space path that moveTo, lineTo and
// bezierCurveTo on the context would gather under a fixed transform: steps
// with a non-finite number left out, a step before any move starting the
// subpath. Built here in one pass, since the context would also keep a
// device-space copy of every step. Null when the context would paint nothing.
std::optional<Path2D> tracePath(
    const FlatRoughFigure& figure, const QTransform& transform, size_t firstStep, size_t steps, size_t& number)
{
    const std::optional<int>& digits = figure.fixedDecimalPlaceDigits;
    const double scale = digits && *digits >= 0 ? std::pow(10.0, *digits) : 0;
    Path2D out;
    QPainterPath& path = out.path;
    path.reserve(int(std::min<size_t>(steps * 3 + 1, 1 << 20)));
    DeviceEmptiness device { transform };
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
            // A line without a subpath only starts one; a curve starts it at
            // its first control.
            path.moveTo(v[0], v[1]);
            if (!device.drawn)
                device.move(v[0], v[1]);
            subpath = true;
            if (step != RoughOp::BCurveTo)
                continue;
        }
        if (step == RoughOp::LineTo) {
            path.lineTo(v[0], v[1]);
            if (!device.drawn)
                device.line(v[0], v[1]);
        } else {
            path.cubicTo(v[0], v[1], v[2], v[3], v[4], v[5]);
            if (!device.drawn)
                device.curve(v);
        }
    }
    if (!device.drawn)
        return std::nullopt;
    return out;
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
    size_t total = 0, values = 0;
    for (const RoughOpSet& set : drawable.sets) {
        for (const RoughOp& op : set.ops) {
            const size_t count = size_t(numbersOf(std::uint8_t(op.op)));
            // A step without its numbers draws nothing.
            if (op.data.size() >= count) {
                ++total;
                values += count;
            }
        }
    }
    sets.reserve(drawable.sets.size());
    steps.resize(total);
    numbers.resize(values);
    std::uint8_t* step = steps.data();
    double* number = numbers.data();
    for (const RoughOpSet& set : drawable.sets) {
        std::uint32_t count = 0;
        for (const RoughOp& op : set.ops) {
            const size_t n = size_t(numbersOf(std::uint8_t(op.op)));
            if (op.data.size() < n)
                continue;
            *step++ = std::uint8_t(op.op);
            number = std::copy_n(op.data.begin(), n, number);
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
    const QTransform transform = context.getTransform();
    auto paint = [&](const FlatRoughFigure::Set& set, size_t step, size_t& number) {
        std::optional<Path2D> path = tracePath(figure, transform, step, set.steps, number);
        if (!path)
            return;
        if (set.type != RoughOpSet::FillPath) {
            context.stroke(*path);
            return;
        }
        const FillRule rule = figure.evenOddFill ? FillRule::EvenOdd : FillRule::NonZero;
        path->path.setFillRule(rule == FillRule::EvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
        context.fill(*path, rule);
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
