#pragma once

#include "engine/model/core.h"

#include <optional>

namespace brivo {

class Shape;

// Where a shape's own text paints, in document coordinates: where its
// recording draws it, or, while it is not recorded, a bound from its
// document alone. Text is not held to its box, so culling and damage
// must know how far it reaches. None when the shape paints no text (or
// the area is not finite).
std::optional<Rect> shapeTextArea(const Shape& shape);

} // namespace brivo
