#pragma once

// The rich-text document kept in a box's "text" field, and the plain-text
// helpers around it. Nodes are JSON objects with "type", optional "attrs",
// "content" (child nodes) and, for runs, "text" and "marks".

#include "engine/model/TextNodes.h"
#include "engine/model/core.h"
#include "engine/model/format/DocFormat.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace brivo::textLayout {

// Cuts after every blank and every "-"; the break stays at the end of its piece.
std::vector<std::string> splitWords(const std::string& text);

// "12px" -> 12, 12 -> 12, anything else -> -1.
double stripUnit(const Json& value);

// One paragraph per line of the text; the document format owns it because
// migration of plain-text boxes needs it below the drawing layer.
using brivo::convertStringToTextNode;

// The plain text of a node: used to tell whether a text is empty or has changed.
std::string convertTextNodeToString(const Json& node);

using brivo::visitTextNodes;

// The trimmed plain texts of the given box texts, the non-empty ones joined with a blank.
std::string extractTextFromShapes(std::span<const Json* const> boxTexts);

// White space as a browser's String.prototype.trim sees it, on UTF-8 text.
std::string trimWhiteSpace(const std::string& text);
std::string trimWhiteSpaceEnd(const std::string& text);

} // namespace brivo::textLayout
