/*
 * Draws a text block with an optional fill behind it, and makes its shadow by painting the text a
 * second time, shifted and in one colour.
 */
#include "engine/model/shapes/Text.h"

#include "engine/model/Geometry.h"

namespace brivo {

Text::Text()
{
    type = atom<"Text">();
    fillColor = atom<"$transparent">();
    strokeColor = atom<"$transparent">();
    horzAlign = atom<"left">();
    vertAlign = atom<"top">();
}

bool Text::containsPoint(double, const Point& point, bool)
{
    // The fill test is ignored, so a transparent block can still be hit.
    return geometry::inPolygon(point, outlineInDocument());
}

void Text::renderDefault(ShapeCanvas& canvas)
{
    if (fillStyle != "none")
        canvas.fillRoundRect(left, top, right(), bottom(), computeCorners(), getSeed());
    renderText(canvas);
}

void Text::renderShadow(ShapeCanvas& canvas)
{
    if (!shadow || !allowRenderText)
        return;
    ShapeTextBox box = textBox();
    box.innerLeft += shadowOffset[0];
    box.innerTop += shadowOffset[1];
    box.fontColor = shadowColor;
    // Without this, coloured runs would keep their own colours in the shadow.
    box.ignoreRunColors = true;
    box.seed = getSeed();
    canvas.storeState();
    canvas.renderText(box);
    canvas.restoreState();
}

} // namespace brivo
