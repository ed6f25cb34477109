/*
 * Finds the connectors whose tail or head is on one of the given shapes. A walk over the tree
 * files each connector under its end objects; that index stays in the transaction's
 * structureCache, and later calls for the same root only look shapes up in it. Results come back
 * in walk order without duplicates.
 */
#include "engine/model/operations/AttachedConnectors.h"

#include "engine/model/Transaction.h"
#include "engine/model/shapes/Connector.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace brivo::operations {

namespace {

struct EndIndex {
    const Obj* root = nullptr;
    // Connectors by the object at one of their ends, with their walk position.
    std::unordered_map<const Obj*, std::vector<std::pair<size_t, ObjPtr>>> byEnd;
};

void indexInto(const ObjPtr& obj, EndIndex& index, size_t& position)
{
    const size_t at = position++;
    if (obj->type == "Connector") {
        if (auto* c = dynamic_cast<const Connector*>(obj.get())) {
            const ObjPtr tail = c->tail.object();
            const ObjPtr head = c->head.object();
            if (tail)
                index.byEnd[tail.get()].emplace_back(at, obj);
            // A connector with both ends on one object is filed there once.
            if (head && head != tail)
                index.byEnd[head.get()].emplace_back(at, obj);
        }
    }
    for (auto it = obj->children.rbegin(); it != obj->children.rend(); ++it)
        indexInto(*it, index, position);
}

const EndIndex& endIndexOf(Transaction& tx, const ObjPtr& root)
{
    // The cast is unchecked, so structureCache must hold nothing but an EndIndex. The cache also
    // owns the index returned by reference, which must not be used after the cache is replaced.
    auto index = std::static_pointer_cast<EndIndex>(tx.structureCache);
    if (!index || index->root != root.get()) {
        index = std::make_shared<EndIndex>();
        index->root = root.get();
        size_t position = 0;
        indexInto(root, *index, position);
        tx.structureCache = index;
    }
    return *index;
}

} // namespace

std::vector<ObjPtr> connectorsAttachedTo(
    Transaction& tx, const ObjPtr& root, const std::vector<ObjPtr>& shapes)
{
    if (!root)
        return {};
    const EndIndex& index = endIndexOf(tx, root);
    if (index.byEnd.empty())
        return {};
    std::vector<std::pair<size_t, ObjPtr>> found;
    // With tail on A and head on B, both in shapes, a connector at position 7 is met twice; its
    // position lets it in once.
    std::unordered_set<size_t> seen;
    for (const ObjPtr& shape : shapes) {
        auto it = index.byEnd.find(shape.get());
        if (it == index.byEnd.end())
            continue;
        for (const auto& entry : it->second)
            if (seen.insert(entry.first).second)
                found.push_back(entry);
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ObjPtr> out;
    out.reserve(found.size());
    for (auto& entry : found)
        out.push_back(std::move(entry.second));
    return out;
}

} // namespace brivo::operations
