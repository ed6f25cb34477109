#include "engine/model/Transaction.h"

#include "engine/model/JsonWriter.h"
#include "engine/model/Store.h"

#include <algorithm>
#include <utility>

namespace brivo {

namespace {

std::optional<size_t> indexOf(const Obj& parent, const ObjPtr& obj)
{
    // A child's link names its parent; the list is searched from both ends at once, as
    // edits of a whole selection take children from its start or its end.
    if (obj->parent != &parent)
        return std::nullopt;
    const auto& list = parent.children;
    for (size_t front = 0, back = list.size(); front < back;) {
        if (list[front] == obj)
            return front;
        --back;
        if (list[back] == obj)
            return back;
        ++front;
    }
    return std::nullopt;
}

} // namespace

Transaction::Transaction(Store& store)
    : store(store)
{ }

void Transaction::applyAndRecord(std::unique_ptr<Mutation> mutation)
{
    if (!dynamic_cast<AssignMutation*>(mutation.get()))
        structureCache.reset();
    run(*mutation, false);
    // Only queueChild leaves a child edit for later.
    if (mutation->type == MutationType::InsertChild || mutation->type == MutationType::RemoveChild)
        flushChildren();
    mutations.push_back(std::move(mutation));
}

void Transaction::queueChild(std::unique_ptr<Mutation> mutation)
{
    structureCache.reset();
    run(*mutation, false);
    mutations.push_back(std::move(mutation));
}

bool Transaction::queuedUnder(const Obj& obj) const
{
    for (const Obj* parent : queuedParents_) {
        for (const Obj* at = parent; at; at = at->parent) {
            if (at == &obj)
                return true;
        }
    }
    return false;
}

void Transaction::run(Mutation& mutation, bool backwards)
{
    const MutationType type = mutation.type;
    if (type == MutationType::InsertChild || type == MutationType::RemoveChild) {
        const bool insert = (type == MutationType::InsertChild) != backwards;
        if (type == MutationType::InsertChild) {
            auto& m = static_cast<InsertChildMutation&>(mutation);
            queue(*m.parent, m.obj, m.position, insert);
        } else {
            auto& m = static_cast<RemoveChildMutation&>(mutation);
            queue(*m.parent, m.obj, m.position, insert);
        }
        return;
    }
    // Entering or leaving the index walks the object's own subtree, and a reference
    // assignment reads no list; anything else may read the tree as it stands.
    if (!queued_.empty()) {
        const bool walksQueued
            = (type == MutationType::Create && queuedUnder(*static_cast<CreateMutation&>(mutation).obj))
            || (type == MutationType::Delete && queuedUnder(*static_cast<DeleteMutation&>(mutation).obj));
        if (walksQueued
            || (type != MutationType::Create && type != MutationType::Delete
                && type != MutationType::AssignRef))
            flushChildren();
    }
    if (backwards)
        mutation.unapply(store);
    else
        mutation.apply(store);
}

void Transaction::queue(Obj& parent, const ObjPtr& obj, size_t position, bool insert)
{
    // The parent link changes at once, as each edit alone would change it.
    if (insert)
        obj->parent = &parent;
    else if (obj->parent == &parent)
        obj->parent = nullptr;
    // A batch moves children between a few parents, mostly the one of the edit before.
    size_t at = queuedParents_.size();
    if (!queued_.empty() && queuedParents_[queued_.back().parentAt] == &parent)
        at = queued_.back().parentAt;
    else if (auto it = std::find(queuedParents_.begin(), queuedParents_.end(), &parent);
             it != queuedParents_.end())
        at = size_t(it - queuedParents_.begin());
    else
        queuedParents_.push_back(&parent);
    queued_.push_back({ &parent, obj, position, at, insert });
}

namespace {

// Objects by address, open addressing with linear probing in one array.
class PointerSet {
public:
    explicit PointerSet(size_t count)
    {
        size_t size = 16;
        while (count * 2 > size)
            size *= 2;
        cells_.assign(size, nullptr);
    }
    void insert(const Obj* obj)
    {
        size_t i = home(obj);
        while (cells_[i] && cells_[i] != obj)
            i = (i + 1) & mask();
        cells_[i] = obj;
    }
    bool contains(const Obj* obj) const
    {
        for (size_t i = home(obj);; i = (i + 1) & mask()) {
            if (cells_[i] == obj)
                return true;
            if (!cells_[i])
                return false;
        }
    }

private:
    size_t mask() const { return cells_.size() - 1; }
    size_t home(const Obj* obj) const
    {
        const uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(obj)) * 0x9E3779B97F4A7C15ULL;
        return size_t(h ^ (h >> 32)) & mask();
    }
    std::vector<const Obj*> cells_;
};

// Counts of free slots, to find the k-th free one in log time.
class FreeSlots {
public:
    explicit FreeSlots(size_t n)
        : tree_(n + 1, 0)
    {
        for (size_t i = 1; i <= n; ++i) {
            tree_[i] += 1;
            if (size_t up = i + (i & (~i + 1)); up <= n)
                tree_[up] += tree_[i];
        }
    }
    // Takes and returns the k-th (from 0) free slot.
    size_t take(size_t k)
    {
        size_t at = 0;
        size_t step = 1;
        while (step * 2 < tree_.size())
            step *= 2;
        for (; step; step /= 2) {
            if (at + step < tree_.size() && tree_[at + step] <= k) {
                at += step;
                k -= tree_[at];
            }
        }
        for (size_t i = at + 1; i < tree_.size(); i += i & (~i + 1))
            tree_[i] -= 1;
        return at;
    }

private:
    std::vector<size_t> tree_;
};

// One parent's list after a run of its queued edits that are all removals or all insertions,
// made in one pass.
template <typename Edits>
void editChildren(std::vector<ObjPtr>& list, const Edits& edits, size_t from, size_t to)
{
    const size_t count = to - from;
    if (count == 1) {
        const auto& e = *edits[from];
        if (e.insert) {
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(e.position, list.size())), e.obj);
        } else if (e.position < list.size() && list[e.position] == e.obj) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(e.position));
        } else if (auto it = std::find(list.begin(), list.end(), e.obj); it != list.end()) {
            list.erase(it);
        }
        return;
    }
    if (!edits[from]->insert) {
        PointerSet gone(count);
        for (size_t i = from; i < to; ++i)
            gone.insert(edits[i]->obj.get());
        std::erase_if(list, [&](const ObjPtr& child) { return gone.contains(child.get()); });
        return;
    }
    // Each at the end as it stood then, as a group or an ungroup puts them: no slots to find.
    bool appends = true;
    for (size_t i = 0; i < count && appends; ++i)
        appends = edits[from + i]->position >= list.size() + i;
    if (appends) {
        list.reserve(list.size() + count);
        for (size_t i = from; i < to; ++i)
            list.push_back(edits[i]->obj);
        return;
    }
    const size_t total = list.size() + count;
    std::vector<ObjPtr> out(total);
    std::vector<char> taken(total, 0);
    FreeSlots free(total);
    for (size_t i = count; i-- > 0;) {
        // Where it went in the list as it stood then: at most at its end.
        const size_t at = std::min(edits[from + i]->position, list.size() + i);
        const size_t slot = free.take(at);
        out[slot] = edits[from + i]->obj;
        taken[slot] = 1;
    }
    size_t next = 0;
    for (size_t slot = 0; slot < total; ++slot) {
        if (!taken[slot])
            out[slot] = std::move(list[next++]);
    }
    list = std::move(out);
}

} // namespace

void Transaction::flushChildren()
{
    if (queued_.empty())
        return;
    std::vector<Queued> queued = std::move(queued_);
    std::vector<Obj*> parents = std::move(queuedParents_);
    queued_.clear();
    queuedParents_.clear();
    // The edits of each parent in order, side by side in one array.
    std::vector<size_t> start(parents.size() + 1, 0);
    for (const Queued& q : queued)
        ++start[q.parentAt + 1];
    for (size_t p = 0; p < parents.size(); ++p)
        start[p + 1] += start[p];
    std::vector<const Queued*> byParent(queued.size());
    {
        std::vector<size_t> next(start.begin(), start.end() - 1);
        for (const Queued& q : queued)
            byParent[next[q.parentAt]++] = &q;
    }
    for (size_t p = 0; p < parents.size(); ++p) {
        // Runs of removals and of insertions in turn: an undone group puts thousands back
        // and then takes the group out.
        const Queued* const* edits = byParent.data() + start[p];
        const size_t size = start[p + 1] - start[p];
        for (size_t from = 0, to = 0; from < size; from = to) {
            to = from + 1;
            while (to < size && edits[to]->insert == edits[from]->insert)
                ++to;
            editChildren(parents[p]->children, edits, from, to);
        }
    }
    // What each edit alone would have told the store. A parent's update walks its whole
    // subtree, so each parent hears once, after its list is final.
    for (Obj* parent : parents)
        store.update(*parent);
    for (const Queued& q : queued)
        store.update(*q.obj);
}

bool Transaction::appendObj(const ObjPtr& obj)
{
    if (store.idIndex.contains(obj->id))
        return false;
    applyAndRecord(std::make_unique<CreateMutation>(obj));
    recentlyAppendedObj = obj;
    return true;
}

bool Transaction::deleteObj(const ObjPtr& obj)
{
    if (!store.idIndex.contains(obj->id))
        return false;
    applyAndRecord(std::make_unique<DeleteMutation>(obj));
    return true;
}

bool Transaction::assign(const ObjPtr& obj, std::string_view name, const Json& value)
{
    const Field& field = obj->requireField(name);
    if (field.isRef)
        throw Error("Field \"" + field.name + "\" is a reference");
    return assign(obj, field, value);
}

bool Transaction::assign(const ObjPtr& obj, const Field& field, const Json& value)
{
    Json current = field.get(*obj);
    if (jsonTextEquals(current, value))
        return false;
    // apply throws, changing nothing, when the value does not fit.
    if (AssignMutation* pending = assigns_.find(obj.get(), &field)) {
        flushChildren();
        AssignMutation& merged = *pending;
        Json previous = std::exchange(merged.newValue, value);
        try {
            merged.apply(store);
        } catch (const Error&) {
            merged.newValue = std::move(previous);
            throw;
        }
        return true;
    }
    auto mutation = std::make_unique<AssignMutation>(obj, field, value, std::move(current));
    assigns_.insert(obj.get(), &field, mutation.get());
    try {
        applyAndRecord(std::move(mutation));
    } catch (...) {
        // The mutation is gone with the value that did not fit.
        assigns_.eraseLast(obj.get(), &field);
        throw;
    }
    return true;
}

bool Transaction::setUntold(const ObjPtr& obj, const Field& field, const Json& value)
{
    Json current = field.get(*obj);
    if (jsonTextEquals(current, value))
        return false;
    // As run does before a value assignment: the tree may be read.
    flushChildren();
    if (!field.set(*obj, value))
        throw Error("Invalid value for field \"" + field.name + "\"");
    if (AssignMutation* pending = assigns_.find(obj.get(), &field)) {
        pending->newValue = value;
        return true;
    }
    auto mutation = std::make_unique<AssignMutation>(obj, field, value, std::move(current));
    assigns_.insert(obj.get(), &field, mutation.get());
    mutations.push_back(std::move(mutation));
    return true;
}

template <typename Each> bool Transaction::assignTogether(const ObjPtr& obj, const Each& each)
{
    bool changed = false;
    try {
        each([&](const Field& field, const Json& value) {
            if (field.isRef)
                throw Error("Field \"" + field.name + "\" is a reference");
            changed = setUntold(obj, field, value) || changed;
        });
    } catch (...) {
        // What was set stays, as it would after the assignments before the failing one.
        if (changed)
            store.update(*obj);
        throw;
    }
    if (changed)
        store.update(*obj);
    return changed;
}

bool Transaction::assign(const ObjPtr& obj, std::initializer_list<FieldValue> values)
{
    return assignTogether(obj, [&](const auto& set) {
        for (const FieldValue& v : values)
            set(obj->requireField(v.field), v.value);
    });
}

bool Transaction::assignFields(const ObjPtr& obj, std::initializer_list<FieldSet> values)
{
    return assignTogether(obj, [&](const auto& set) {
        for (const FieldSet& v : values)
            set(*v.field, v.value);
    });
}

void Transaction::reserveAssigns(size_t count)
{
    // Grown by at least half, so that batches of one shape each cost no copy each.
    const auto room = [](size_t size, size_t capacity, size_t more) {
        return size + more <= capacity ? capacity : std::max(size + more, capacity + capacity / 2);
    };
    mutations.reserve(room(mutations.size(), mutations.capacity(), count));
    assigns_.reserve(assigns_.size() + count);
}

void Transaction::runAll(bool backwards)
{
    const size_t count = mutations.size();
    for (size_t step = 0; step < count;) {
        Mutation& mutation = *mutations[backwards ? count - 1 - step : step];
        ++step;
        if (mutation.type != MutationType::Assign) {
            run(mutation, backwards);
            continue;
        }
        flushChildren();
        auto& first = static_cast<AssignMutation&>(mutation);
        Obj& obj = *first.obj;
        const auto set = [&](AssignMutation& m) {
            if (backwards)
                m.field->set(obj, m.oldValue);
            else if (!m.field->set(obj, m.newValue))
                throw Error("Invalid value for field \"" + m.field->name + "\"");
        };
        try {
            set(first);
            while (step < count) {
                Mutation& next = *mutations[backwards ? count - 1 - step : step];
                if (next.type != MutationType::Assign || static_cast<AssignMutation&>(next).obj.get() != &obj)
                    break;
                ++step;
                set(static_cast<AssignMutation&>(next));
            }
        } catch (...) {
            store.update(obj);
            throw;
        }
        store.update(obj);
    }
}

bool Transaction::assignRef(const ObjPtr& obj, std::string_view name, const Ref& ref)
{
    const Field& field = obj->requireField(name);
    if (!field.isRef)
        throw Error("Field \"" + field.name + "\" is not a reference");
    Ref current = field.getRef(*obj);
    if (current == ref)
        return false;
    if (AssignRefMutation* pending = refAssigns_.find(obj.get(), &field)) {
        structureCache.reset();
        pending->newValue = ref;
        pending->apply(store);
        return true;
    }
    auto mutation = std::make_unique<AssignRefMutation>(obj, field, ref, current);
    refAssigns_.insert(obj.get(), &field, mutation.get());
    applyAndRecord(std::move(mutation));
    return true;
}

bool Transaction::insertChild(const ObjPtr& parent, const ObjPtr& obj, std::optional<size_t> position)
{
    flushChildren();
    if (indexOf(*parent, obj))
        return false;
    size_t at = std::min(position.value_or(parent->children.size()), parent->children.size());
    applyAndRecord(std::make_unique<InsertChildMutation>(parent, obj, at));
    return true;
}

bool Transaction::removeChild(const ObjPtr& parent, const ObjPtr& obj)
{
    flushChildren();
    auto at = indexOf(*parent, obj);
    if (!at)
        return false;
    applyAndRecord(std::make_unique<RemoveChildMutation>(parent, obj, *at));
    return true;
}

bool Transaction::reorderChild(const ObjPtr& parent, const ObjPtr& obj, size_t position)
{
    flushChildren();
    auto at = indexOf(*parent, obj);
    if (!at)
        return false;
    size_t to = std::min(position, parent->children.size() - 1);
    applyAndRecord(std::make_unique<ReorderChildMutation>(parent, obj, to, *at));
    return true;
}

void Transaction::push(std::unique_ptr<Mutation> mutation)
{
    structureCache.reset();
    mutations.push_back(std::move(mutation));
}

void Transaction::apply()
{
    structureCache.reset();
    runAll(false);
    flushChildren();
}

void Transaction::unapply()
{
    structureCache.reset();
    runAll(true);
    flushChildren();
}

Json Transaction::toJSON() const
{
    Json list = Json::array();
    for (const auto& mutation : mutations)
        list.push_back(mutation->toJSON());
    return list;
}

} // namespace brivo
