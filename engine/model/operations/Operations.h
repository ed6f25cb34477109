#pragma once

// Editing operations: each records its changes in the transaction and
// returns whether anything changed.

#include "engine/model/Obj.h"
#include "engine/model/core.h"

#include <string_view>

namespace brivo {
class Transaction;
}

namespace brivo::operations {

Json pathToJson(const Path& path);
// Records nothing when the two paths are within 0.1 of each other.
bool assignPath(Transaction& tx, const ObjPtr& obj, std::string_view field, const Path& path);
// The path, then the box from the path's bounding rectangle.
bool setPath(Transaction& tx, const ObjPtr& shape, const Path& path);
// Keeps the left-top corner; a path's points follow the new box. A zero
// width or height before the change never divides (the points keep their
// offsets on that axis).
bool resizeShape(Transaction& tx, const ObjPtr& shape, double w, double h);

} // namespace brivo::operations
