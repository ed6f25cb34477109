#include "engine/model/ShapeUtils.h"
#include "engine/model/Transaction.h"
#include "engine/model/operations/AttachedConnectors.h"
#include "engine/model/operations/Operations.h"
#include "engine/model/shapes/Box.h"
#include "engine/model/shapes/Connector.h"
#include "engine/model/shapes/Group.h"
#include "engine/model/shapes/Mirror.h"
#include "engine/model/shapes/Page.h"

#include <algorithm>
#include <unordered_set>

namespace brivo::operations {

namespace {

using ObjSet = std::unordered_set<const Obj*>;

ObjSet subtreeOf(Obj& root)
{
    ObjSet out;
    root.traverse([&](Obj& obj, Obj*) { out.insert(&obj); });
    return out;
}

bool pointsInto(const Ref& ref, const ObjSet& targets)
{
    return ref.isObject() && targets.count(ref.object().get()) > 0;
}

// Sets to none every connector end under `root` attached to one of the targets.
bool detachConnectors(Transaction& tx, Obj& root, const ObjSet& targets)
{
    bool changed = false;
    for (const ObjPtr& obj : root.traverseSequence()) {
        auto* c = dynamic_cast<Connector*>(obj.get());
        if (!c)
            continue;
        if (pointsInto(c->head, targets))
            changed = tx.assignRef(obj, "head", nullptr) || changed;
        if (pointsInto(c->tail, targets))
            changed = tx.assignRef(obj, "tail", nullptr) || changed;
    }
    return changed;
}

// Sets to none every reference and mirror subject under `root` that names one of the targets.
bool detachReferers(Transaction& tx, Obj& root, const ObjSet& targets)
{
    bool changed = false;
    for (const ObjPtr& obj : root.traverseSequence()) {
        auto* s = asShape(obj.get());
        if (!s)
            continue;
        if (pointsInto(s->reference, targets))
            changed = tx.assignRef(obj, "reference", nullptr) || changed;
        if (auto* m = dynamic_cast<Mirror*>(s); m && pointsInto(m->subject, targets))
            changed = tx.assignRef(obj, "subject", nullptr) || changed;
    }
    return changed;
}

ObjPtr parentOf(const Obj& obj)
{
    return obj.parent ? obj.parent->self() : nullptr;
}

bool isAnchored(const Obj& obj)
{
    auto* box = dynamic_cast<const Box*>(&obj);
    return box && box->anchored;
}

} // namespace

bool addShape(Transaction& tx, const ObjPtr& shape, const ObjPtr& parent)
{
    bool changed = tx.appendObj(shape);
    changed = changeParent(tx, shape, parent) || changed;
    return changed;
}

bool addPage(Transaction& tx, const ObjPtr& doc, const ObjPtr& page)
{
    bool changed = tx.appendObj(page);
    changed = changeParent(tx, page, doc) || changed;
    return changed;
}

bool removePage(Transaction& tx, const ObjPtr& page)
{
    ObjPtr doc = parentOf(*page);
    if (!doc)
        return false;
    // Whatever another page attaches to, mirrors or refers to on this page
    // would otherwise keep a reference to a deleted object.
    const ObjSet removed = subtreeOf(*page);
    bool changed = false;
    for (const ObjPtr& other : std::vector<ObjPtr>(doc->children)) {
        if (other == page)
            continue;
        changed = detachConnectors(tx, *other, removed) || changed;
        changed = detachReferers(tx, *other, removed) || changed;
    }
    changed = tx.removeChild(doc, page) || changed;
    changed = tx.deleteObj(page) || changed;
    return changed;
}

bool reorderPage(Transaction& tx, const ObjPtr& page, int position)
{
    ObjPtr doc = parentOf(*page);
    if (!doc || position < 0 || static_cast<size_t>(position) >= doc->children.size())
        return false;
    return tx.reorderChild(doc, page, static_cast<size_t>(position));
}

bool changeParent(Transaction& tx, const ObjPtr& shape, const ObjPtr& newParent)
{
    if (!newParent)
        return false;
    bool changed = false;
    if (ObjPtr current = parentOf(*shape))
        changed = tx.removeChild(current, shape);
    changed = tx.insertChild(newParent, shape, newParent->children.size()) || changed;
    return changed;
}

bool bringToFront(Transaction& tx, const ObjPtr& shape)
{
    ObjPtr parent = parentOf(*shape);
    if (!parent)
        return false;
    return tx.reorderChild(parent, shape, parent->children.size() - 1);
}

bool sendToBack(Transaction& tx, const ObjPtr& shape)
{
    ObjPtr parent = parentOf(*shape);
    if (!parent)
        return false;
    return tx.reorderChild(parent, shape, 0);
}

bool bringForward(Transaction& tx, const ObjPtr& shape)
{
    ObjPtr parent = parentOf(*shape);
    if (!parent)
        return false;
    int index = shape->indexInParent();
    if (index < 0 || static_cast<size_t>(index) + 1 >= parent->children.size())
        return false;
    return tx.reorderChild(parent, shape, static_cast<size_t>(index) + 1);
}

bool sendBackward(Transaction& tx, const ObjPtr& shape)
{
    ObjPtr parent = parentOf(*shape);
    if (!parent)
        return false;
    int index = shape->indexInParent();
    if (index <= 0)
        return false;
    return tx.reorderChild(parent, shape, static_cast<size_t>(index) - 1);
}

bool moveShapes(Transaction& tx, const ObjPtr& page, const std::vector<ObjPtr>& shapes, double dx, double dy,
    const ObjPtr& newParent)
{
    // A move by nothing records nothing; skipping it spares the page-wide
    // connector search that constraints would otherwise pay on every pass.
    if (dx == 0 && dy == 0 && !newParent)
        return false;
    const std::vector<ObjPtr> top = filterTopLevel(shapes);
    const std::vector<ObjPtr> all = shapeUtils::getAllDescendant(top);
    bool changed = false;
    for (const ObjPtr& obj : all)
        changed = moveSingleShape(tx, obj, dx, dy) || changed;

    ObjSet moved;
    moved.reserve(all.size());
    for (const ObjPtr& obj : all)
        moved.insert(obj.get());
    for (const ObjPtr& obj : connectorsAttachedTo(tx, page, all)) {
        if (moved.count(obj.get()))
            continue;
        auto* c = static_cast<Connector*>(obj.get());
        const bool tail = pointsInto(c->tail, moved);
        const bool head = pointsInto(c->head, moved);
        if (tail && head)
            changed = moveSingleShape(tx, obj, dx, dy) || changed;
        else if (tail)
            changed = moveConnectorEnd(tx, obj, dx, dy, false) || changed;
        else if (head)
            changed = moveConnectorEnd(tx, obj, dx, dy, true) || changed;
    }

    // Ordering needs a walk of the whole page; most steps re-parent nothing.
    const bool reparents = newParent && std::any_of(top.begin(), top.end(), [&](const ObjPtr& obj) {
        return obj->parent != newParent.get();
    });
    if (reparents) {
        std::vector<ShapePtr> ordered;
        if (auto* p = dynamic_cast<Page*>(page.get())) {
            std::vector<ShapePtr> topShapes;
            for (const ObjPtr& obj : top)
                if (ShapePtr s = asShapePtr(obj))
                    topShapes.push_back(s);
            ordered = p->getOrderedShapes(topShapes);
        }
        for (const ShapePtr& s : ordered) {
            if (isAnchored(*s) || s->parent == newParent.get())
                continue;
            changed = changeParent(tx, s, newParent) || changed;
        }
    }
    return changed;
}

bool deleteSingleShape(Transaction& tx, const ObjPtr& doc, const ObjPtr& page, const ObjPtr& shape)
{
    const ObjSet removed = subtreeOf(*shape);
    bool changed = false;
    if (page)
        changed = detachConnectors(tx, *page, removed) || changed;
    if (const ObjPtr& root = doc ? doc : page)
        changed = detachReferers(tx, *root, removed) || changed;
    if (ObjPtr parent = parentOf(*shape))
        changed = tx.removeChild(parent, shape) || changed;
    changed = tx.deleteObj(shape) || changed;
    return changed;
}

bool deleteShapes(Transaction& tx, const ObjPtr& doc, const ObjPtr& page, const std::vector<ObjPtr>& shapes)
{
    bool changed = false;
    for (const ObjPtr& shape : shapes)
        changed = deleteSingleShape(tx, doc, page, shape) || changed;
    return changed;
}

bool groupShapes(Transaction& tx, const ObjPtr&, const ObjPtr& page, ShapeCanvas* canvas,
    const std::vector<ObjPtr>& shapes, const ObjPtr& parent)
{
    // One shape or none makes no group, and nothing else changes either.
    if (shapes.size() < 2 || !page)
        return false;
    const Rect rect = shapeUtils::getAllBoundingRect(canvas, shapes);
    auto group = std::make_shared<Group>();
    group->left = rect[0][0];
    group->top = rect[0][1];
    group->width = rect[1][0] - rect[0][0];
    group->height = rect[1][1] - rect[0][1];
    bool changed = tx.appendObj(group);
    changed = changeParent(tx, group, parent ? parent : page) || changed;

    const ObjSet members = [&] {
        ObjSet out;
        for (const ObjPtr& s : shapes)
            out.insert(s.get());
        return out;
    }();
    const std::vector<ObjPtr> sequence = page->traverseDepthFirstSequence();
    for (auto it = sequence.rbegin(); it != sequence.rend(); ++it) {
        if (members.count(it->get()))
            changed = changeParent(tx, *it, group) || changed;
    }
    tx.recentlyAppendedObj = group;
    return changed;
}

bool ungroupShapes(
    Transaction& tx, const ObjPtr& doc, const ObjPtr& page, ShapeCanvas*, const std::vector<ObjPtr>& shapes)
{
    bool changed = false;
    for (const ObjPtr& obj : shapes) {
        if (!dynamic_cast<Group*>(obj.get()))
            continue;
        ObjPtr parent = parentOf(*obj);
        if (!parent)
            continue;
        for (const ObjPtr& child : std::vector<ObjPtr>(obj->children))
            changed = changeParent(tx, child, parent) || changed;
        changed = deleteSingleShape(tx, doc, page, obj) || changed;
    }
    return changed;
}

} // namespace brivo::operations
