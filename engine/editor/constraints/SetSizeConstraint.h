#pragma once

#include "engine/model/constraints/ConstraintManager.h"

namespace brivo::constraints {

// Sizes a box from fixed values, its children, its text or its parent's inner box.
bool setSize(
    Transaction& tx, const ObjPtr& page, const ObjPtr& shape, ShapeCanvas* canvas, const Json& entry);
ArgSchema setSizeSchema();

} // namespace brivo::constraints
