#pragma once

// Measures a box's text exactly as the text layout draws it, so boxes sized
// from their text fit what is drawn.

#include "engine/model/shapes/ShapeCanvas.h"
#include "engine/render/text/FontMetrics.h"
#include "engine/render/text/TextLayout.h"

namespace brivo {

textLayout::TextShape toTextShape(const ShapeTextBox& box);
ShapeCanvas::TextMeasure measureShapeText(textLayout::FontMetrics& metrics, const ShapeTextBox& box);

} // namespace brivo
