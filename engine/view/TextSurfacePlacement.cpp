/*
 * Computes where the text surface lies over a shape and how rotation moves it, all in canvas
 * widget pixels. placeTextSurface() builds a whole-pixel rectangle and an origin that carries the
 * remaining fraction; clipTextSurface() may then shrink the rectangle while keeping the text in
 * place. turnOnCanvas() separately supplies the map for turned shapes.
 */
#include "engine/view/TextSurfacePlacement.h"

#include "engine/model/shapes/Shape.h"
#include "engine/render/Coords.h"

#include <algorithm>
#include <cmath>

namespace brivo {

// Text taller than the inner box sticks out evenly when centred: with innerTop 10, innerHeight 100
// and a text height of 120 the top is 0. Values other than "middle" and "bottom" count as top.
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
    // Room for the overhang is kept on both sides whatever the alignment: a minWidth of 120 in an
    // inner width of 100 gives 140 units.
    const double width = (shape.innerWidth + 2 * overhang) * s + 2 * kSurfaceMargin;
    // Empty text still gets the height of one line.
    const double height
        = std::max(measure.height, shape.fontSize * shape.lineHeight) * s + 2 * kSurfaceMargin;
    // Widgets sit on whole pixels; the fraction moves into the origin.
    const double x = corner[0] - kSurfaceMargin;
    const double y = corner[1] - kSurfaceMargin;
    const double left = std::floor(x);
    const double topPixel = std::floor(y);
    TextSurfacePlacement placement;
    // The extra pixel makes up for the fraction lost when the corner was rounded down.
    placement.rect = QRect(static_cast<int>(left), static_cast<int>(topPixel),
        static_cast<int>(std::ceil(width + 1)), static_cast<int>(std::ceil(height + 1)));
    // With x at 10.75 the widget starts at 10 and the origin takes the other 0.75.
    placement.origin = QPointF(overhang * s + kSurfaceMargin + (x - left), kSurfaceMargin + (y - topPixel));
    return placement;
}

void clipTextSurface(TextSurfacePlacement& placement, const QRect& cover)
{
    // If nothing overlaps, the placement stays as it was rather than becoming empty.
    const QRect clipped = placement.rect & cover;
    if (clipped.isEmpty())
        return;
    // Cutting 30 pixels off the left moves an origin of 4 to -26, which leaves the letters where
    // they were.
    placement.origin -= QPointF(clipped.topLeft() - placement.rect.topLeft());
    placement.rect = clipped;
}

QTransform turnOnCanvas(const Canvas& canvas, const Shape& shape)
{
    // Rotations are not summed: 30 inside a container at -30 still counts as turned.
    bool turned = false;
    for (const Shape* s = &shape; s; s = s->parentShape())
        turned = turned || s->rotate != 0;
    if (!turned)
        return {};
    // Three points of the shape's frame, placed unturned and turned, fix the map.
    const Point c = shape.getCenter();
    const Point frame[3] = { c, { c[0] + 100, c[1] }, { c[0], c[1] + 100 } };
    QPointF plain[3];
    QPointF turnedTo[3];
    for (int i = 0; i < 3; ++i) {
        const Point p = coords::gcs2dcs(canvas, frame[i]);
        const Point q = coords::gcs2dcs(canvas, coords::lcs2gcs(&canvas, shape, frame[i]));
        plain[i] = QPointF(p[0], p[1]);
        turnedTo[i] = QPointF(q[0], q[1]);
    }
    // Takes (0, 0), (1, 0) and (0, 1) to the three unturned points; toTurned does the same for the
    // turned ones.
    const QTransform fromPlain(plain[1].x() - plain[0].x(), plain[1].y() - plain[0].y(),
        plain[2].x() - plain[0].x(), plain[2].y() - plain[0].y(), plain[0].x(), plain[0].y());
    const QTransform toTurned(turnedTo[1].x() - turnedTo[0].x(), turnedTo[1].y() - turnedTo[0].y(),
        turnedTo[2].x() - turnedTo[0].x(), turnedTo[2].y() - turnedTo[0].y(), turnedTo[0].x(),
        turnedTo[0].y());
    // Goes from unturned pixels back to those unit coordinates, then on to the turned pixels.
    return fromPlain.inverted() * toTurned;
}

} // namespace brivo
