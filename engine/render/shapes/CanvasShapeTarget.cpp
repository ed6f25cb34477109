/*
 * A shape's drawing passes through here in order: createRecording makes a ShapeRecording, bind
 * empties it and gives it this target's canvas, and replay draws it back, shifted by the placement
 * offset it holds. The static casts in bind and replay check nothing, so both must be handed a
 * ShapeRecording. Rounded clips are built directly on the canvas's context.
 */
#include "engine/render/shapes/CanvasShapeTarget.h"

#include "engine/render/Context2D.h"
#include "engine/render/shapes/ShapeRecording.h"

#include <algorithm>

namespace brivo {

std::unique_ptr<ShapeCanvas> CanvasShapeTarget::createRecording()
{
    return std::make_unique<ShapeRecording>();
}

void CanvasShapeTarget::bind(ShapeCanvas& recording)
{
    auto& r = static_cast<ShapeRecording&>(recording);
    r.memo.clear();
    r.memo.setCanvas(&canvas);
}

void CanvasShapeTarget::replay(const ShapeCanvas& recording)
{
    const auto& r = static_cast<const ShapeRecording&>(recording);
    const Point& offset = r.placement.offset;
    if ((offset[0] == 0 && offset[1] == 0) || !canvas.context) {
        r.memo.draw(canvas);
        return;
    }
    // Recorded where the shape was before it moved.
    Context2D& c = *canvas.context;
    c.save();
    c.translate(offset[0], offset[1]);
    r.memo.draw(canvas);
    c.restore();
}

void CanvasShapeTarget::fillRoundRect(
    double x1, double y1, double x2, double y2, const CornerRadii& r, double seed)
{
    canvas.fillRoundRect(x1, y1, x2, y2, Radii(r[0], r[1], r[2], r[3]), seed);
}

void CanvasShapeTarget::clipRoundRect(double x1, double y1, double x2, double y2, const CornerRadii& r)
{
    if (!canvas.context)
        return;
    double w = x2 - x1, h = y2 - y1;
    // Limits a radius to half the shorter side, so two corners cannot overlap: in a 100 by 20 box,
    // 15 becomes 10. A negative radius becomes 0.
    auto radius = [&](double v) { return std::clamp(v, 0.0, std::min(std::abs(w), std::abs(h)) / 2); };
    double lt = radius(r[0]), rt = radius(r[1]), rb = radius(r[2]), lb = radius(r[3]);
    Context2D& c = *canvas.context;
    c.beginPath();
    // Starts past the top left corner, where the last arc ends.
    c.moveTo(x1 + lt, y1);
    c.arcTo(x2, y1, x2, y2, rt);
    c.arcTo(x2, y2, x1, y2, rb);
    c.arcTo(x1, y2, x1, y1, lb);
    c.arcTo(x1, y1, x2, y1, lt);
    c.closePath();
    c.clip();
}

} // namespace brivo
