#pragma once

// Where the rich-text surface goes over a box so that its text lies where
// the canvas draws it: the same inner box, the same vertical placement, at
// the canvas's zoom.

#include "engine/render/text/TextLayout.h"

#include <QPointF>
#include <QRect>
#include <QTransform>

namespace brivo {

class Canvas;
class Shape;

struct TextSurfacePlacement {
    QRect rect; // in the canvas widget's pixels
    QPointF origin; // where the inner box's left and the text's top fall in the surface
};

// Screen pixels kept around the text for the caret and slanted letters.
constexpr double kSurfaceMargin = 4;

// The top of the text in document units, as the canvas places it.
double textTop(const textLayout::TextShape& shape, double textHeight);

TextSurfacePlacement placeTextSurface(
    const textLayout::TextShape& shape, const textLayout::TextMeasure& measure, const Canvas& canvas);

// Keeps the surface within `cover` (the box over the shape with the lines the canvas draws
// past it, in the canvas widget's pixels); the letters stay where they are.
void clipTextSurface(TextSurfacePlacement& placement, const QRect& cover);

// How the canvas turns what lies in the shape's own frame, in the canvas widget's pixels:
// the shape's rotation and those of its containers. Identity for a shape that is not turned.
QTransform turnOnCanvas(const Canvas& canvas, const Shape& shape);

} // namespace brivo
