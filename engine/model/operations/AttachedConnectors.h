#pragma once

#include "engine/model/Obj.h"

#include <vector>

namespace brivo {
class Transaction;
}

namespace brivo::operations {

// What shapeUtils::getAllConnectorsTo (root, shapes) gives, from an index of
// connector ends that the transaction keeps until the tree's structure or a
// reference changes, so moving shape after shape does not walk the whole
// page each time.
std::vector<ObjPtr> connectorsAttachedTo(
    Transaction& tx, const ObjPtr& root, const std::vector<ObjPtr>& shapes);

} // namespace brivo::operations
