#pragma once

#include "engine/model/constraints/ConstraintManager.h"

namespace brivo::constraints {

// Stacks a box's visible box children along one axis and aligns them across it.
bool alignChildren(
    Transaction& tx, const ObjPtr& page, const ObjPtr& shape, ShapeCanvas* canvas, const Json& entry);
ArgSchema alignChildrenSchema();

// Places a shape against the edges or the centre of its parent.
bool alignToParent(
    Transaction& tx, const ObjPtr& page, const ObjPtr& shape, ShapeCanvas* canvas, const Json& entry);
ArgSchema alignToParentSchema();

// Keeps a box's centre at its anchor: a point of the parent's outline, at a
// distance and angle from it.
bool anchorOnParent(
    Transaction& tx, const ObjPtr& page, const ObjPtr& shape, ShapeCanvas* canvas, const Json& entry);

} // namespace brivo::constraints
