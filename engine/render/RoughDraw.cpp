#include "engine/render/RoughDraw.h"

#include "engine/render/Context2D.h"

#include <cmath>

namespace brivo {
namespace {

void trace(Context2D& context, const RoughOpSet& set, const std::optional<int>& digits)
{
    double scale = digits && *digits >= 0 ? std::pow(10.0, *digits) : 0;
    auto n = [&](double v) { return scale > 0 ? std::round(v * scale) / scale : v; };
    context.beginPath();
    for (const RoughOp& op : set.ops) {
        const auto& d = op.data;
        switch (op.op) {
        case RoughOp::Move:
            if (d.size() >= 2)
                context.moveTo(n(d[0]), n(d[1]));
            break;
        case RoughOp::LineTo:
            if (d.size() >= 2)
                context.lineTo(n(d[0]), n(d[1]));
            break;
        case RoughOp::BCurveTo:
            if (d.size() >= 6)
                context.bezierCurveTo(n(d[0]), n(d[1]), n(d[2]), n(d[3]), n(d[4]), n(d[5]));
            break;
        }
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

void drawRoughDrawable(Context2D& context, const RoughDrawable& drawable)
{
    const RoughOptions& o = drawable.options;
    const std::string fill = o.fill.value_or("");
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
    for (const RoughOpSet& set : drawable.sets) {
        switch (set.type) {
        case RoughOpSet::Path:
            context.setStrokeStyle(o.stroke == "none" ? "transparent" : o.stroke);
            context.setLineWidth(o.strokeWidth);
            if (o.strokeLineDash)
                context.setLineDash(*o.strokeLineDash);
            if (o.strokeLineDashOffset != 0)
                context.setLineDashOffset(o.strokeLineDashOffset);
            trace(context, set, o.fixedDecimalPlaceDigits);
            context.stroke();
            putBack();
            break;
        case RoughOpSet::FillPath: {
            context.setFillStyle(fill);
            bool evenOdd
                = drawable.shape == "curve" || drawable.shape == "polygon" || drawable.shape == "path";
            trace(context, set, o.fixedDecimalPlaceDigits);
            context.fill(evenOdd ? FillRule::EvenOdd : FillRule::NonZero);
            putBack();
            break;
        }
        case RoughOpSet::FillSketch: {
            double weight = o.fillWeight < 0 ? o.strokeWidth / 2 : o.fillWeight;
            if (o.fillLineDash)
                context.setLineDash(*o.fillLineDash);
            if (o.fillLineDashOffset != 0)
                context.setLineDashOffset(o.fillLineDashOffset);
            context.setStrokeStyle(fill);
            context.setLineWidth(weight);
            trace(context, set, o.fixedDecimalPlaceDigits);
            context.stroke();
            putBack();
            break;
        }
        }
    }
}

} // namespace brivo
