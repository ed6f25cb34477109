/*
 * Strokes a pen path with variable width, after filling it when its ends meet and a fill style is
 * set. The shape and its shadow share renderStroke and differ only in the path and colours they
 * give it.
 */
#include "engine/model/shapes/Freehand.h"

#include "engine/model/Geometry.h"

namespace brivo {

Freehand::Freehand()
{
    type = atom<"Freehand">();
}

const FieldTable& Freehand::fieldTable()
{
    static const FieldTable table(PathShape::fieldTable(),
        {
            field("thinning", &Freehand::thinning, 0, readNumber),
            field("tailTaper", &Freehand::tailTaper, 0, readNumber),
            field("headTaper", &Freehand::headTaper, 0, readNumber),
        });
    return table;
}

void Freehand::renderStroke(ShapeCanvas& canvas, const brivo::Path& points)
{
    if (geometry::isClosed(points) && fillStyle != "none")
        canvas.fillPolygon(points, getSeed());
    if (strokeWidth > 0) {
        // Tapers are stored as fractions and passed on as lengths: 0.25 of a path 200 long is 50.
        // Zero and negative tapers become 0.
        double length = geometry::pathLength(points);
        canvas.strokeFreehand(
            points, thinning, tailTaper > 0 ? tailTaper * length : 0, headTaper > 0 ? headTaper * length : 0);
    }
}

void Freehand::renderDefault(ShapeCanvas& canvas)
{
    renderStroke(canvas, path);
}

void Freehand::renderShadow(ShapeCanvas& canvas)
{
    if (!shadow)
        return;
    canvas.storeState();
    canvas.setFillColor(shadowColor);
    canvas.setStrokeColor(shadowColor);
    renderStroke(canvas, shadowPath());
    canvas.restoreState();
}

} // namespace brivo
