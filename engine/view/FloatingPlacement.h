#pragma once

// Placing an overlay (a toolbar) next to a rectangle on the canvas: below
// it when the rectangle is in the upper half, else above, kept 16 pixels
// inside the canvas.

#include "engine/model/core.h"

#include <QSizeF>
#include <string>

class QWidget;

namespace brivo {

constexpr double kFloatingMargin = 16;
constexpr double kFloatingDistance = 46;

// rect is in the canvas widget's pixels; scale is the editor's zoom. Moves
// the element (a child of the canvas's container) and returns whether it
// went below the rectangle.
bool placeFloatingElement(
    QSizeF canvasSize, double scale, QWidget& element, const Rect& rect, double distance = kFloatingDistance);

// Where the element's top-left goes, without moving it.
Point floatingElementPosition(
    QSizeF canvasSize, double scale, QSizeF elementSize, const Rect& rect, double distance, bool* below);

// "top" -> "start", "middle" -> "center", "bottom" -> "end", else "start".
std::string vertAlignToAlignItems(const std::string& vertAlign);

} // namespace brivo
