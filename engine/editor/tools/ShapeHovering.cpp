/*
 * Strokes a shape's outline after taking its points through the shape's own transform and then the
 * canvas's global one; the pen settings are restored afterwards.
 */
#include "engine/editor/tools/ShapeHovering.h"

#include "engine/editor/Editor.h"
#include "engine/model/shapes/Shape.h"

namespace brivo {

void drawShapeHoveringOutline(Editor& editor, Shape& shape, const CanvasPointerEvent&)
{
    Canvas& canvas = editor.canvas;
    // An outline of fewer than two points has no segment, so nothing is drawn.
    Path outline = shape.localCoordTransformPath(shape.getOutline(), true);
    if (outline.size() < 2)
        return;
    for (Point& p : outline)
        p = canvas.globalCoordTransform(p);
    canvas.storeState();
    canvas.setStrokeColor("$blue10")
        .setStrokeWidth(canvas.px * 1.5)
        .setStrokePattern({})
        .setRoughness(0)
        .setAlpha(1);
    canvas.polyline(outline);
    canvas.restoreState();
}

} // namespace brivo
