#pragma once

// Shapes and the selection in the canvas widget's pixels.

#include "engine/model/core.h"
#include "engine/view/FloatingPlacement.h"

#include <QSizeF>

class QWidget;

namespace brivo {

class Canvas;
class Editor;
class Shape;

// The shape's box (its rotation left out) in the canvas widget's pixels.
Rect getRectInDCS(const Canvas& canvas, const Shape& shape, bool includeAnchors = false);
// The union of the selected shapes' boxes, anchors included; zeros when nothing is selected.
Rect getSelectionRect(Editor& editor);
// The canvas widget's layout size (zeros before it has one).
QSizeF canvasLayoutSize(const Editor& editor);
bool placeFloatingElement(
    Editor& editor, QWidget& element, const Rect& rect, double distance = kFloatingDistance);

} // namespace brivo
