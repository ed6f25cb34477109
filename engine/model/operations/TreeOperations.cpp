#include "engine/model/Mutation.h"
#include "engine/model/ShapeUtils.h"
#include "engine/model/Store.h"
#include "engine/model/Transaction.h"
#include "engine/model/operations/AttachedConnectors.h"
#include "engine/model/operations/Operations.h"
#include "engine/model/shapes/Box.h"
#include "engine/model/shapes/Connector.h"
#include "engine/model/shapes/Group.h"
#include "engine/model/shapes/Mirror.h"
#include "engine/model/shapes/Page.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>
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

// Where each child of a batch stands in its parent's list when its turn comes, as if every
// earlier removal and append of the batch had been made; the lists themselves change once,
// when the transaction's queued edits are made.
// Places by object, open addressing with linear probing: a list of a hundred thousand
// children is read in without a node for each.
class PlaceTable {
public:
    void reserve(size_t count)
    {
        size_t size = std::max<size_t>(cells_.size(), 16);
        while (count * 2 > size)
            size *= 2;
        if (size != cells_.size())
            rehash(size);
    }
    // Null for an object never placed.
    size_t* find(const Obj* key)
    {
        if (cells_.empty())
            return nullptr;
        for (size_t i = home(key);; i = (i + 1) & mask()) {
            if (cells_[i].key == key)
                return &cells_[i].value;
            if (!cells_[i].key)
                return nullptr;
        }
    }
    void set(const Obj* key, size_t value)
    {
        if ((count_ + 1) * 2 > cells_.size())
            rehash(std::max<size_t>(cells_.size() * 2, 16));
        size_t i = home(key);
        while (cells_[i].key && cells_[i].key != key)
            i = (i + 1) & mask();
        if (!cells_[i].key) {
            cells_[i].key = key;
            ++count_;
        }
        cells_[i].value = value;
    }

private:
    struct Cell {
        const Obj* key = nullptr;
        size_t value = 0;
    };
    size_t mask() const { return cells_.size() - 1; }
    size_t home(const Obj* key) const
    {
        return size_t((uint64_t(uintptr_t(key)) * 0x9E3779B97F4A7C15ULL) >> 32) & mask();
    }
    void rehash(size_t size)
    {
        std::vector<Cell> old = std::move(cells_);
        cells_.assign(size, Cell {});
        for (const Cell& cell : old) {
            if (cell.key) {
                size_t i = home(cell.key);
                while (cells_[i].key)
                    i = (i + 1) & mask();
                cells_[i] = cell;
            }
        }
    }
    std::vector<Cell> cells_;
    size_t count_ = 0;
};

class ChildPositions {
public:
    // obj's place in parent before it leaves; nullopt when it is not there.
    std::optional<size_t> remove(Obj& parent, const Obj& obj)
    {
        List& list = listOf(parent);
        size_t* found = list.slot.find(&obj);
        if (!found || *found == GONE)
            return std::nullopt;
        const size_t slot = *found;
        *found = GONE;
        const size_t at = slot < list.original
            ? list.before(slot)
            : list.liveOriginal() + (slot - list.original) - list.goneAppendedBefore(slot);
        list.drop(slot);
        return at;
    }
    // The end of parent's list, where obj joins it.
    size_t append(Obj& parent, const Obj& obj)
    {
        List& list = listOf(parent);
        const size_t at = list.size();
        list.slot.set(&obj, list.original + list.appended.size());
        list.appended.push_back(1);
        return at;
    }
    bool contains(Obj& parent, const Obj& obj)
    {
        List& list = listOf(parent);
        const size_t* found = list.slot.find(&obj);
        return found && *found != GONE;
    }

private:
    static constexpr size_t GONE = size_t(-1);
    struct List {
        PlaceTable slot;
        size_t original = 0;
        // Removed original slots, counted by a Fenwick tree.
        std::vector<size_t> removed;
        size_t removedCount = 0;
        std::vector<char> appended;
        size_t appendedGone = 0;

        size_t removedBefore(size_t slot) const
        {
            size_t n = 0;
            for (size_t i = slot; i > 0; i -= i & (~i + 1))
                n += removed[i];
            return n;
        }
        size_t before(size_t slot) const { return slot - removedBefore(slot); }
        size_t liveOriginal() const { return original - removedCount; }
        size_t goneAppendedBefore(size_t slot) const
        {
            size_t n = 0;
            for (size_t i = original; i < slot; ++i)
                n += !appended[i - original];
            return n;
        }
        void drop(size_t slot)
        {
            if (slot < original) {
                for (size_t i = slot + 1; i <= original; i += i & (~i + 1))
                    removed[i] += 1;
                ++removedCount;
            } else {
                appended[slot - original] = 0;
                ++appendedGone;
            }
        }
        size_t size() const { return liveOriginal() + appended.size() - appendedGone; }
    };
    List& listOf(Obj& parent)
    {
        // A batch asks after the parent it asked after last, or the one before.
        if (&parent == recent_[0].parent)
            return *recent_[0].list;
        if (&parent == recent_[1].parent) {
            std::swap(recent_[0], recent_[1]);
            return *recent_[0].list;
        }
        List& list = find(parent);
        recent_[1] = recent_[0];
        recent_[0] = { &parent, &list };
        return list;
    }
    List& find(Obj& parent)
    {
        auto [it, made] = lists_.try_emplace(&parent);
        if (made) {
            List& list = it->second;
            list.original = parent.children.size();
            list.removed.assign(list.original + 1, 0);
            list.slot.reserve(list.original);
            // A child listed twice keeps its first place, as a map's emplace keeps it.
            for (size_t i = 0; i < list.original; ++i) {
                if (!list.slot.find(parent.children[i].get()))
                    list.slot.set(parent.children[i].get(), i);
            }
        }
        return it->second;
    }
    // The map's nodes stay where they are as it grows.
    std::unordered_map<const Obj*, List> lists_;
    struct Recent {
        const Obj* parent = nullptr;
        List* list = nullptr;
    };
    Recent recent_[2];
};

// What filterTopLevel then getAllDescendant give, with the sets of a selection of a hundred
// thousand in flat tables: the listed shapes under no other listed shape, in order, then the
// first time each of them appears, then what lies under them in the order traverse visits it.
struct TopAndAll {
    std::vector<ObjPtr> top;
    std::vector<ObjPtr> all;
};

void appendUnder(const Obj& obj, PlaceTable& seen, std::vector<ObjPtr>& out)
{
    for (auto it = obj.children.rbegin(); it != obj.children.rend(); ++it) {
        if (!seen.find(it->get())) {
            seen.set(it->get(), 0);
            out.push_back(*it);
        }
        appendUnder(**it, seen, out);
    }
}

TopAndAll topAndAll(const std::vector<ObjPtr>& shapes)
{
    TopAndAll out;
    // One shape alone, as a nudge by arrangement or alignment moves them, without tables.
    if (shapes.size() == 1 && shapes[0] && shapes[0]->children.empty()) {
        out.top = shapes;
        out.all = shapes;
        return out;
    }
    PlaceTable members;
    members.reserve(shapes.size());
    for (const ObjPtr& obj : shapes)
        members.set(obj.get(), 0);
    out.top.reserve(shapes.size());
    for (const ObjPtr& obj : shapes) {
        bool nested = false;
        for (const Obj* p = obj->parent; p && !nested; p = p->parent)
            nested = members.find(p) != nullptr;
        if (!nested)
            out.top.push_back(obj);
    }
    PlaceTable seen;
    seen.reserve(shapes.size());
    out.all.reserve(shapes.size());
    for (const ObjPtr& obj : out.top) {
        if (!seen.find(obj.get())) {
            seen.set(obj.get(), 0);
            out.all.push_back(obj);
        }
    }
    const size_t listed = out.all.size();
    for (size_t i = 0; i < listed; ++i)
        appendUnder(*out.all[i], seen, out.all);
    return out;
}

// changeParent within a batch: the same mutations, made in the lists later.
bool changeParentQueued(
    Transaction& tx, ChildPositions& positions, const ObjPtr& shape, const ObjPtr& newParent)
{
    if (!newParent)
        return false;
    bool changed = false;
    if (Obj* current = shape->parent) {
        if (auto at = positions.remove(*current, *shape)) {
            tx.queueChild(std::make_unique<RemoveChildMutation>(current->self(), shape, *at));
            changed = true;
        }
    }
    if (!positions.contains(*newParent, *shape)) {
        const size_t at = positions.append(*newParent, *shape);
        tx.queueChild(std::make_unique<InsertChildMutation>(newParent, shape, at));
        changed = true;
    }
    return changed;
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
    const auto [top, all] = topAndAll(shapes);
    bool changed = false;
    // A corner each, and the points of the paths among them.
    tx.reserveAssigns(all.size() * 2);
    MoveFields fields;
    for (const ObjPtr& obj : all)
        changed = moveSingleShape(tx, obj, dx, dy, fields) || changed;

    // Most moves drag no connector along: the set of what moved is made only for one that does.
    const std::vector<ObjPtr> attached = connectorsAttachedTo(tx, page, all);
    ObjSet moved;
    if (!attached.empty()) {
        moved.reserve(all.size());
        for (const ObjPtr& obj : all)
            moved.insert(obj.get());
    }
    for (const ObjPtr& obj : attached) {
        if (moved.count(obj.get()))
            continue;
        auto* c = static_cast<Connector*>(obj.get());
        const bool tail = pointsInto(c->tail, moved);
        const bool head = pointsInto(c->head, moved);
        if (tail && head)
            changed = moveSingleShape(tx, obj, dx, dy, fields) || changed;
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
    if (shapes.size() < 2) {
        bool changed = false;
        for (const ObjPtr& shape : shapes)
            changed = deleteSingleShape(tx, doc, page, shape) || changed;
        return changed;
    }
    // The mutations of deleting each shape in turn, from one walk of the page's connectors
    // and one of the document's referers. A slot pointing into the subtree of the i-th shape
    // is cleared at turn i if its owner is still in the tree then (not under an earlier
    // shape); the walks of a turn visit owners in tree order, as one walk does.
    const size_t none = shapes.size();
    std::unordered_map<const Obj*, size_t> turnOf;
    for (size_t i = 0; i < shapes.size(); ++i)
        shapes[i]->traverse([&](Obj& obj, Obj*) { turnOf.try_emplace(&obj, i); });
    // Objects already under an earlier shape are no longer in that shape's subtree then,
    // but their first turn is the earlier one either way.
    const auto turn = [&](const Obj* obj) {
        auto it = turnOf.find(obj);
        return it == turnOf.end() ? none : it->second;
    };
    struct Clear {
        ObjPtr owner;
        const char* field;
    };
    std::vector<std::vector<Clear>> connectorClears(shapes.size()), refererClears(shapes.size());
    const auto note
        = [&](std::vector<std::vector<Clear>>& into, const ObjPtr& owner, const Ref& ref, const char* field) {
              if (!ref.isObject())
                  return;
              const size_t at = turn(ref.object().get());
              if (at != none && turn(owner.get()) >= at)
                  into[at].push_back({ owner, field });
          };
    if (page) {
        for (const ObjPtr& obj : page->traverseSequence()) {
            if (auto* c = dynamic_cast<Connector*>(obj.get())) {
                note(connectorClears, obj, c->head, "head");
                note(connectorClears, obj, c->tail, "tail");
            }
        }
    }
    if (const ObjPtr& root = doc ? doc : page) {
        for (const ObjPtr& obj : root->traverseSequence()) {
            auto* s = asShape(obj.get());
            if (!s)
                continue;
            note(refererClears, obj, s->reference, "reference");
            if (auto* m = dynamic_cast<Mirror*>(s))
                note(refererClears, obj, m->subject, "subject");
        }
    }
    ChildPositions positions;
    std::unordered_set<const Obj*> removed;
    bool changed = false;
    for (size_t i = 0; i < shapes.size(); ++i) {
        const ObjPtr& shape = shapes[i];
        for (const Clear& clear : connectorClears[i])
            changed = tx.assignRef(clear.owner, clear.field, nullptr) || changed;
        for (const Clear& clear : refererClears[i])
            changed = tx.assignRef(clear.owner, clear.field, nullptr) || changed;
        // A shape listed twice left its parent at its first turn.
        Obj* parent = removed.count(shape.get()) ? nullptr : shape->parent;
        if (parent) {
            if (auto at = positions.remove(*parent, *shape)) {
                tx.queueChild(std::make_unique<RemoveChildMutation>(parent->self(), shape, *at));
                removed.insert(shape.get());
                changed = true;
            }
        }
        // Out of the index already when under an earlier shape.
        if (turn(shape.get()) == i && tx.store.idIndex.contains(shape->id)) {
            changed = tx.deleteObj(shape) || changed;
        }
    }
    tx.flushChildren();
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

    PlaceTable members;
    members.reserve(shapes.size());
    for (const ObjPtr& s : shapes)
        members.set(s.get(), 0);
    const std::vector<ObjPtr> sequence = page->traverseDepthFirstSequence();
    ChildPositions positions;
    for (auto it = sequence.rbegin(); it != sequence.rend(); ++it) {
        if (members.find(it->get()))
            changed = changeParentQueued(tx, positions, *it, group) || changed;
    }
    tx.flushChildren();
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
        ChildPositions positions;
        for (const ObjPtr& child : std::vector<ObjPtr>(obj->children))
            changed = changeParentQueued(tx, positions, child, parent) || changed;
        tx.flushChildren();
        changed = deleteSingleShape(tx, doc, page, obj) || changed;
    }
    return changed;
}

} // namespace brivo::operations
