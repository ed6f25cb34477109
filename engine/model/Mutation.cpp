/*
 * Carries out and reverts single changes to the store's index, to an object's fields and to child
 * lists. Each unapply mirrors its apply, using values and positions stored in the mutation. Child
 * lists are edited through insertAt and removeAt, which keep the list and the child's parent
 * pointer in step. A series of mutations has to be unapplied in reverse order, because stored
 * positions and old values fit only the state they were taken from.
 */
#include "engine/model/Mutation.h"

#include "engine/model/Store.h"

#include <algorithm>

namespace brivo {

namespace {

// Positions meet the list in the state they were recorded against; the
// fallbacks only keep a broken history from corrupting memory.
void insertAt(Obj& parent, const ObjPtr& obj, size_t position)
{
    auto& list = parent.children;
    // A position past the end appends: 9 in a list of three inserts at 3.
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(position, list.size())), obj);
    // A former parent's list is not touched here, so a move between parents needs a removal first.
    obj->parent = &parent;
}

void removeAt(Obj& parent, const ObjPtr& obj, size_t position)
{
    auto& list = parent.children;
    // The recorded position is tried first, which spares a search; if another object stands there,
    // the list is searched for obj.
    if (position < list.size() && list[position] == obj) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(position));
    } else {
        auto it = std::find(list.begin(), list.end(), obj);
        if (it != list.end())
            list.erase(it);
    }
    // An object that already belongs to another parent keeps that link.
    if (obj->parent == &parent)
        obj->parent = nullptr;
}

// A reference that yields an object is written as that object's whole subtree, anything else as
// null.
Json refJson(const Ref& ref)
{
    if (auto target = ref.object())
        return target->toJSON(true);
    return nullptr;
}

// The common part of the three child records; callers add their positions. The child is written as
// it stands at the time of the call, not as it was when the mutation was made.
Json childRecord(MutationType type, const Obj& parent, const Obj& obj)
{
    return Json { { "op", std::string(mutationTypeName(type)) }, { "parentId", parent.id },
        { "obj", obj.toJSON(true) } };
}

} // namespace

// The create, delete and both assign records write these names as literals in their toJSON, so a
// renaming has to be made there too.
std::string_view mutationTypeName(MutationType type)
{
    switch (type) {
    case MutationType::Create:
        return "create";
    case MutationType::Delete:
        return "delete";
    case MutationType::Assign:
        return "assign";
    case MutationType::AssignRef:
        return "assign-ref";
    case MutationType::InsertChild:
        return "insert-child";
    case MutationType::RemoveChild:
        return "remove-child";
    case MutationType::ReorderChild:
        return "reorder-child";
    }
    return "";
}

CreateMutation::CreateMutation(ObjPtr obj)
    : Mutation(MutationType::Create)
    , obj(std::move(obj))
{ }

void CreateMutation::apply(Store& store)
{
    store.addToIndex(obj);
    store.update(*obj);
}

// The mutation still holds the object, so applying again puts back the same object rather than a
// rebuilt one.
void CreateMutation::unapply(Store& store)
{
    store.removeFromIndex(obj);
    store.update(*obj);
}

Json CreateMutation::toJSON() const
{
    return Json { { "op", "create" }, { "obj", obj->toJSON(true) } };
}

DeleteMutation::DeleteMutation(ObjPtr obj)
    : Mutation(MutationType::Delete)
    , obj(std::move(obj))
{ }

void DeleteMutation::apply(Store& store)
{
    store.removeFromIndex(obj);
    store.update(*obj);
}

void DeleteMutation::unapply(Store& store)
{
    store.addToIndex(obj);
    store.update(*obj);
}

Json DeleteMutation::toJSON() const
{
    return Json { { "op", "delete" }, { "obj", obj->toJSON(true) } };
}

AssignMutation::AssignMutation(ObjPtr obj, const Field& field, Json newValue, Json oldValue)
    : Mutation(MutationType::Assign)
    , obj(std::move(obj))
    , field(&field)
    , newValue(std::move(newValue))
    , oldValue(std::move(oldValue))
{ }

void AssignMutation::apply(Store& store)
{
    // A refused value throws before the store's update is called.
    if (!field->set(*obj, newValue))
        throw Error("Invalid value for field \"" + field->name + "\"");
    store.update(*obj);
}

void AssignMutation::unapply(Store& store)
{
    field->set(*obj, oldValue);
    store.update(*obj);
}

Json AssignMutation::toJSON() const
{
    return Json { { "op", "assign" }, { "objId", obj->id }, { "field", field->name },
        { "newValue", newValue }, { "oldValue", oldValue } };
}

AssignRefMutation::AssignRefMutation(ObjPtr obj, const Field& field, Ref newValue, Ref oldValue)
    : Mutation(MutationType::AssignRef)
    , obj(std::move(obj))
    , field(&field)
    , newValue(std::move(newValue))
    , oldValue(std::move(oldValue))
{ }

void AssignRefMutation::apply(Store& store)
{
    field->setRef(*obj, newValue);
    store.update(*obj);
}

void AssignRefMutation::unapply(Store& store)
{
    field->setRef(*obj, oldValue);
    store.update(*obj);
}

Json AssignRefMutation::toJSON() const
{
    return Json { { "op", "assign-ref" }, { "objId", obj->id }, { "field", field->name },
        { "newValue", refJson(newValue) }, { "oldValue", refJson(oldValue) } };
}

InsertChildMutation::InsertChildMutation(ObjPtr parent, ObjPtr obj, size_t position)
    : Mutation(MutationType::InsertChild)
    , parent(std::move(parent))
    , obj(std::move(obj))
    , position(position)
{ }

void InsertChildMutation::apply(Store& store)
{
    insertAt(*parent, obj, position);
    store.update(*parent);
    store.update(*obj);
}

void InsertChildMutation::unapply(Store& store)
{
    removeAt(*parent, obj, position);
    store.update(*parent);
    store.update(*obj);
}

Json InsertChildMutation::toJSON() const
{
    Json json = childRecord(type, *parent, *obj);
    json["position"] = position;
    return json;
}

RemoveChildMutation::RemoveChildMutation(ObjPtr parent, ObjPtr obj, size_t position)
    : Mutation(MutationType::RemoveChild)
    , parent(std::move(parent))
    , obj(std::move(obj))
    , position(position)
{ }

void RemoveChildMutation::apply(Store& store)
{
    removeAt(*parent, obj, position);
    store.update(*parent);
    store.update(*obj);
}

// Going back to the recorded index restores the order: in a, b, c, taking b from 1 and putting it
// back at 1 gives a, b, c again.
void RemoveChildMutation::unapply(Store& store)
{
    insertAt(*parent, obj, position);
    store.update(*parent);
    store.update(*obj);
}

Json RemoveChildMutation::toJSON() const
{
    Json json = childRecord(type, *parent, *obj);
    json["position"] = position;
    return json;
}

ReorderChildMutation::ReorderChildMutation(ObjPtr parent, ObjPtr obj, size_t newPosition, size_t oldPosition)
    : Mutation(MutationType::ReorderChild)
    , parent(std::move(parent))
    , obj(std::move(obj))
    , newPosition(newPosition)
    , oldPosition(oldPosition)
{ }

// The removal comes first, so newPosition counts in the list without obj. Moving a from 0 to 2 in
// a, b, c, d leaves b, c, d and then gives b, c, a, d.
void ReorderChildMutation::apply(Store& store)
{
    removeAt(*parent, obj, oldPosition);
    insertAt(*parent, obj, newPosition);
    store.update(*parent);
    store.update(*obj);
}

// Takes the same steps with the positions swapped: from b, c, a, d it removes a at 2 and inserts
// it at 0, which gives a, b, c, d.
void ReorderChildMutation::unapply(Store& store)
{
    removeAt(*parent, obj, newPosition);
    insertAt(*parent, obj, oldPosition);
    store.update(*parent);
    store.update(*obj);
}

Json ReorderChildMutation::toJSON() const
{
    Json json = childRecord(type, *parent, *obj);
    json["oldPosition"] = oldPosition;
    json["newPosition"] = newPosition;
    return json;
}

} // namespace brivo
