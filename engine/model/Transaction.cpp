#include "engine/model/Transaction.h"

#include "engine/model/JsonWriter.h"
#include "engine/model/Store.h"

#include <algorithm>
#include <utility>

namespace brivo {

namespace {

std::optional<size_t> indexOf(const Obj& parent, const ObjPtr& obj)
{
    auto it = std::find(parent.children.begin(), parent.children.end(), obj);
    if (it == parent.children.end())
        return std::nullopt;
    return static_cast<size_t>(it - parent.children.begin());
}

} // namespace

Transaction::Transaction(Store& store)
    : store(store)
{ }

void Transaction::applyAndRecord(std::unique_ptr<Mutation> mutation)
{
    if (!dynamic_cast<AssignMutation*>(mutation.get()))
        structureCache.reset();
    mutation->apply(store);
    mutations.push_back(std::move(mutation));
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
    FieldKey key { obj.get(), &field };
    auto it = assigns_.find(key);
    if (it != assigns_.end()) {
        AssignMutation& merged = *it->second;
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
    assigns_.emplace(key, mutation.get());
    applyAndRecord(std::move(mutation));
    return true;
}

bool Transaction::assignRef(const ObjPtr& obj, std::string_view name, const Ref& ref)
{
    const Field& field = obj->requireField(name);
    if (!field.isRef)
        throw Error("Field \"" + field.name + "\" is not a reference");
    Ref current = field.getRef(*obj);
    if (current == ref)
        return false;
    FieldKey key { obj.get(), &field };
    auto it = refAssigns_.find(key);
    if (it != refAssigns_.end()) {
        structureCache.reset();
        it->second->newValue = ref;
        it->second->apply(store);
        return true;
    }
    auto mutation = std::make_unique<AssignRefMutation>(obj, field, ref, current);
    refAssigns_.emplace(key, mutation.get());
    applyAndRecord(std::move(mutation));
    return true;
}

bool Transaction::insertChild(const ObjPtr& parent, const ObjPtr& obj, std::optional<size_t> position)
{
    if (indexOf(*parent, obj))
        return false;
    size_t at = std::min(position.value_or(parent->children.size()), parent->children.size());
    applyAndRecord(std::make_unique<InsertChildMutation>(parent, obj, at));
    return true;
}

bool Transaction::removeChild(const ObjPtr& parent, const ObjPtr& obj)
{
    auto at = indexOf(*parent, obj);
    if (!at)
        return false;
    applyAndRecord(std::make_unique<RemoveChildMutation>(parent, obj, *at));
    return true;
}

bool Transaction::reorderChild(const ObjPtr& parent, const ObjPtr& obj, size_t position)
{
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
    for (auto& mutation : mutations)
        mutation->apply(store);
}

void Transaction::unapply()
{
    structureCache.reset();
    for (auto it = mutations.rbegin(); it != mutations.rend(); ++it)
        (*it)->unapply(store);
}

Json Transaction::toJSON() const
{
    Json list = Json::array();
    for (const auto& mutation : mutations)
        list.push_back(mutation->toJSON());
    return list;
}

} // namespace brivo
