#pragma once

// Reading constraint entries as stored: a key that is missing or of the
// wrong type reads as the constraint's own "missing" value, never as the
// schema default. And the few shape lookups every constraint shares.

#include "engine/model/core.h"
#include "engine/model/shapes/Shape.h"

#include <string>

namespace brivo {
class Box;
}

namespace brivo::constraints {

std::string textArg(const Json& entry, const char* key, const std::string& missing = "");
double numberArg(const Json& entry, const char* key, double missing = 0);
bool boolArg(const Json& entry, const char* key);
// The "query" key parsed; a value that is not text counts as "".
ParsedQuery queryArg(const Json& entry);

// The parent of shape when it is a Shape other than a Page or a Group that
// matches the query; else null.
Shape* placementParent(const Shape& shape, const ParsedQuery& query);

// The box's text settings with the given text, as the box lays text out.
ShapeTextBox textBoxOf(const Box& box, const Json& text);
// Zero size without a canvas.
ShapeCanvas::TextMeasure measureText(ShapeCanvas* canvas, const Box& box, const Json& text);

} // namespace brivo::constraints
