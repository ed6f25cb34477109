/*
 * Both public walks, read-only and mutable, share one recursive template that descends through
 * "content" arrays.
 */
#include "engine/model/TextNodes.h"

namespace brivo {

namespace {

template <typename Node, typename Fn> void visit(Node& node, const Fn& fn)
{
    fn(node);
    if (!node.is_object())
        return;
    // Looked up only after fn has run, so a callback that replaces the node's content has its new
    // children walked.
    auto it = node.find("content");
    if (it != node.end() && it->is_array())
        for (Node& child : *it)
            visit(child, fn);
}

} // namespace

void visitTextNodes(const Json& node, const std::function<void(const Json&)>& fn)
{
    visit(node, fn);
}

void visitTextNodes(Json& node, const std::function<void(Json&)>& fn)
{
    visit(node, fn);
}

} // namespace brivo
