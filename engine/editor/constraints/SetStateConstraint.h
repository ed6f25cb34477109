#pragma once

#include "engine/model/constraints/ConstraintManager.h"

namespace brivo::constraints {

// Drives a state field of a shape in the subtree from a custom property,
// optionally through a script expression.
bool setStateFromProperty(
    Transaction& tx, const ObjPtr& page, const ObjPtr& shape, ShapeCanvas* canvas, const Json& entry);
ArgSchema setStateFromPropertySchema();

} // namespace brivo::constraints
