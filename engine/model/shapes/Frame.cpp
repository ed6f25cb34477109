/*
 * Draws a container in layers and decides what a point inside it hits. The shadow has a recording
 * of its own, because draw has to put the fill and the clipped children between the shadow and the
 * border with its title. Rendering with a canvas measures the title, and hit testing reads that
 * measurement later; until then the title cannot be hit and its area is only estimated.
 */
#include "engine/model/shapes/Frame.h"

#include "engine/model/Geometry.h"

#include <algorithm>

namespace brivo {

Frame::Frame()
{
    type = atom<"Frame">();
    name = "Frame";
    containable = true;
    fillStyle = atom<"none">();
}

ShapePtr Frame::getShapeAt(
    double px, const Point& point, const std::vector<const Shape*>& exclude, bool force)
{
    // Children can be hit only where the frame itself is, and only while it is enabled and
    // visible, even when force is set. They are tried from last to first because draw paints the
    // last one on top.
    if (enable && visible && containsPoint(px, point, false)) {
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            Shape* child = asShape(it->get());
            if (!child)
                continue;
            ShapePtr r = child->getShapeAt(px, point, exclude, force);
            // An excluded hit does not end the search; the next child below is tried.
            if (r && std::find(exclude.begin(), exclude.end(), r.get()) == exclude.end())
                return r;
        }
    }
    if ((force || (enable && visible)) && containsPoint(px, point))
        return std::static_pointer_cast<Shape>(self());
    return nullptr;
}

std::optional<Rect> Frame::titleRect() const
{
    if (!titleMetric)
        return std::nullopt;
    return Rect { Point { left, top - titleMetric->ascent - titleMetric->descent - 2 },
        Point { left + titleMetric->width, top } };
}

Rect Frame::titleArea() const
{
    Rect title;
    if (auto measured = titleRect()) {
        title = *measured;
    } else {
        // No glyph of a UTF-8 byte is wider than 1.2 em, nor a line taller than 2 em.
        const double size = std::max(fontSize, 0.0);
        // Size 10 and a name of five bytes give an area 60 wide and 22 high.
        title = Rect { Point { left, top - 2 * size - 2 },
            Point { left + 1.2 * size * double(std::string_view(name).size()), top } };
    }
    // The title turns with the frame.
    Path corners { title[0], { title[1][0], title[0][1] }, title[1], { title[0][0], title[1][1] } };
    return geometry::boundingRect(localCoordTransformPath(corners, true));
}

bool Frame::containsPoint(double px, const Point& point, bool fillTest)
{
    if (Shape::containsPoint(px, point, fillTest))
        return true;
    if (getScript(ScriptId::RENDER))
        return false;
    auto title = titleRect();
    // The title turns with the frame, so the point is taken into the frame's own frame.
    return title && geometry::inRect(localCoordTransformRev(point, true), *title);
}

bool Frame::overlapClippingArea(double, const Rect& rect)
{
    return geometry::overlapRect(rect, getBoundingRect());
}

// Asks for inclusion, where overlapClippingArea is content with overlap.
bool Frame::overlapRect(double, const Rect& rect)
{
    return geometry::includeRect(rect, getBoundingRect());
}

void Frame::update(ShapeRenderTarget* target)
{
    // Done before Shape::update so that the recording is ready for any shadow pass made there. It
    // is created once and bound again on later updates.
    if (target && !memoShadowCanvas)
        memoShadowCanvas = target->createRecording();
    if (target && memoShadowCanvas)
        target->bind(*memoShadowCanvas);
    Shape::update(target);
}

void Frame::render(ShapeCanvas* canvas)
{
    if (canvas) {
        assignStyles(*canvas); // the title is measured in the frame's font
        titleMetric = canvas->textMetric(name);
    }
    Shape::render(canvas);
}

void Frame::renderShadowPass(ShapeCanvas&)
{
    if (memoShadowCanvas)
        renderShadow(*memoShadowCanvas);
}

void Frame::renderDefault(ShapeCanvas& canvas)
{
    if (allowRenderText) {
        ShapeTextMetric metric = canvas.textMetric(name);
        canvas.fillText(left, top - metric.descent - 2, name);
    }
    if (strokeWidth > 0)
        canvas.strokeRoundRect(left, top, right(), bottom(), computeCorners(), getSeed());
}

void Frame::draw(ShapeDrawTarget& target, bool showDOM)
{
    if (!visible)
        return;
    drawLink(target, showDOM);
    target.save();
    localTransform(target);
    if (memoShadowCanvas)
        target.replay(*memoShadowCanvas);
    target.setFillColor(fillColor);
    target.setFillStyle(fillStyle);
    target.setStrokeWidth(strokeWidth);
    target.setRoughness(roughness);
    CornerRadii radii = computeCorners();
    if (fillStyle != "none")
        target.fillRoundRect(left, top, right(), bottom(), radii, getSeed());
    target.clipRoundRect(left, top, right(), bottom(), radii);
    // Looping over a copy keeps the children alive and the iteration valid if drawing changes the
    // list.
    for (const ObjPtr& child : std::vector<ObjPtr>(children)) {
        if (Shape* s = asShape(child.get()))
            s->draw(target, showDOM);
    }
    // Ends the clip: the title lies above the box, so the recorded border and title are replayed
    // under a fresh, unclipped transform.
    target.restore();
    target.save();
    localTransform(target);
    if (memoCanvas)
        target.replay(*memoCanvas);
    target.restore();
}

} // namespace brivo
