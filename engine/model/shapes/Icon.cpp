/*
 * Draws a list of vector items, scaled from a view box to the size of the shape. The icon and its
 * shadow share renderItems and differ only in offset and colours.
 */
#include "engine/model/shapes/Icon.h"

#include "engine/model/Geometry.h"

#include <cmath>

namespace brivo {

Icon::Icon()
{
    type = atom<"Icon">();
}

const FieldTable& Icon::fieldTable()
{
    static const FieldTable table(Box::fieldTable(),
        {
            field("viewWidth", &Icon::viewWidth, 0, readNumber),
            field("viewHeight", &Icon::viewHeight, 0, readNumber),
            field("data", &Icon::data, Json::array(), readArrayAny),
        });
    return table;
}

bool Icon::containsPoint(double, const Point& point, bool)
{
    // The tolerance and fill arguments are ignored: a point anywhere inside the outline is a hit,
    // even between the drawn items.
    return geometry::inPolygon(point, outlineInDocument());
}

bool Icon::hasViewBox() const
{
    // Rejects a zero view box and one so small that the division overflows; NaN fails the finite
    // test too.
    return viewWidth != 0 && viewHeight != 0 && std::isfinite(width / viewWidth)
        && std::isfinite(height / viewHeight);
}

void Icon::renderItems(
    ShapeCanvas& canvas, double dx, double dy, const std::string& fill, const std::string& stroke)
{
    if (!hasViewBox() || !data.is_array())
        return;
    // A shape 48 wide with a view box 24 wide gives a horizontal scale of 2.
    Point scale { width / viewWidth, height / viewHeight };
    for (const Json& item : data.get())
        canvas.renderIconItem(item, { left + dx, top + dy }, scale, getSeed(), fill, stroke);
}

void Icon::renderDefault(ShapeCanvas& canvas)
{
    renderItems(canvas, 0, 0, fillColor, strokeColor);
}

void Icon::renderShadow(ShapeCanvas& canvas)
{
    if (!shadow)
        return;
    canvas.storeState();
    renderItems(canvas, shadowOffset[0], shadowOffset[1], shadowColor, shadowColor);
    canvas.restoreState();
}

} // namespace brivo
