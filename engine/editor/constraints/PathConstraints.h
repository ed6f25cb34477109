#pragma once

#include "engine/model/constraints/ConstraintManager.h"

namespace brivo::constraints {

// Keeps a path-like shape free, horizontal or vertical, and its box on its path.
bool setLine(
    Transaction& tx, const ObjPtr& page, const ObjPtr& shape, ShapeCanvas* canvas, const Json& entry);
ArgSchema setLineSchema();

// Keeps a connector's route fitted to the shapes it joins.
bool adjustRoute(
    Transaction& tx, const ObjPtr& page, const ObjPtr& shape, ShapeCanvas* canvas, const Json& entry);

} // namespace brivo::constraints
