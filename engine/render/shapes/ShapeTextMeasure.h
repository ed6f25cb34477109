#pragma once

// A box's text as the text layout reads it, and its measure exactly as the layout draws it,
// so boxes sized from their text fit what is drawn.

#include "engine/model/shapes/ShapeCanvas.h"
#include "engine/render/text/FontMetrics.h"
#include "engine/render/text/TextLayout.h"

namespace brivo {

class Box;

// From what a box hands its canvas.
textLayout::TextShape toTextShape(const ShapeTextBox& box);

enum class BoxText {
    Copied,
    // For a bound from counted text: a copy would read a document's text before it is shown.
    Left,
};
// From the box itself.
textLayout::TextShape boxTextShape(const Box& box, BoxText text = BoxText::Copied);

ShapeCanvas::TextMeasure measureShapeText(textLayout::FontMetrics& metrics, const ShapeTextBox& box);

} // namespace brivo
