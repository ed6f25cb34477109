#pragma once

#include "engine/model/constraints/ConstraintManager.h"

namespace brivo::constraints {

// Copies the chosen groups of style fields from the parent.
bool inheritStyles(
    Transaction& tx, const ObjPtr& page, const ObjPtr& shape, ShapeCanvas* canvas, const Json& entry);
ArgSchema inheritStylesSchema();

} // namespace brivo::constraints
