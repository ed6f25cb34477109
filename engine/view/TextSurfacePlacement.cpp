#include "engine/view/TextSurfacePlacement.h"

#include "engine/model/shapes/Box.h"
#include "engine/render/Coords.h"

#include <algorithm>
#include <cmath>

namespace brivo {

textLayout::TextShape boxTextShape(const Box& box)
{
    textLayout::TextShape shape;
    shape.text = box.text;
    shape.fontFamily = box.fontFamily;
    shape.fontSize = box.fontSize;
    shape.fontColor = box.fontColor;
    shape.fontWeight = box.fontWeight;
    shape.fontStyle = box.fontStyle;
    shape.lineHeight = box.lineHeight;
    shape.paragraphSpacing = box.paragraphSpacing;
    shape.wordWrap = box.wordWrap;
    shape.vertAlign = box.vertAlign;
    shape.innerLeft = box.innerLeft();
    shape.innerTop = box.innerTop();
    shape.innerWidth = box.innerWidth();
    shape.innerHeight = box.innerHeight();
    shape.seed = box.memoSeed.value_or(1);
    return shape;
}

double textTop(const textLayout::TextShape& shape, double textHeight)
{
    if (shape.vertAlign == "middle")
        return shape.innerTop + (shape.innerHeight - textHeight) / 2;
    if (shape.vertAlign == "bottom")
        return shape.innerBottom() - textHeight;
    return shape.innerTop;
}

TextSurfacePlacement placeTextSurface(
    const textLayout::TextShape& shape, const textLayout::TextMeasure& measure, const Canvas& canvas)
{
    const double s = canvas.scale;
    // Lines wider than the box overhang it on either side, by alignment.
    const double overhang = std::max(0.0, measure.minWidth - shape.innerWidth);
    const double top = textTop(shape, measure.height);
    const Point corner = coords::gcs2dcs(canvas, { shape.innerLeft - overhang, top });
    const double width = (shape.innerWidth + 2 * overhang) * s + 2 * kSurfaceMargin;
    const double height
        = std::max(measure.height, shape.fontSize * shape.lineHeight) * s + 2 * kSurfaceMargin;
    // Widgets sit on whole pixels; the fraction moves into the origin.
    const double x = corner[0] - kSurfaceMargin;
    const double y = corner[1] - kSurfaceMargin;
    const double left = std::floor(x);
    const double topPixel = std::floor(y);
    TextSurfacePlacement placement;
    placement.rect = QRect(static_cast<int>(left), static_cast<int>(topPixel),
        static_cast<int>(std::ceil(width + 1)), static_cast<int>(std::ceil(height + 1)));
    placement.origin = QPointF(overhang * s + kSurfaceMargin + (x - left), kSurfaceMargin + (y - topPixel));
    return placement;
}

} // namespace brivo
