#pragma once

// Walking the rich-text document of a box's "text" field. The model edits
// text styles below the drawing layer, so the walk lives here.

#include "engine/model/core.h"

#include <functional>

namespace brivo {

// Depth first: the node, then each child in order.
void visitTextNodes(const Json& node, const std::function<void(const Json&)>& fn);
void visitTextNodes(Json& node, const std::function<void(Json&)>& fn);

} // namespace brivo
