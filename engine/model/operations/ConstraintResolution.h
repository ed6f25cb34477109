#pragma once

// Runs the constraints of shapes inside a transaction, so undo takes the
// change and its consequences back together.

#include "engine/model/Obj.h"

namespace brivo {
class Transaction;
class ShapeCanvas;
}

namespace brivo::operations {

bool resolveShapeConstraints(Transaction& tx, const ObjPtr& page, const ObjPtr& shape, ShapeCanvas* canvas);
// Returns true when the passes were cut short without settling.
bool resolveAllConstraints(Transaction& tx, const ObjPtr& page, ShapeCanvas* canvas, int maxIterations = 3);

} // namespace brivo::operations
