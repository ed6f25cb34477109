/*
 * Turns an object's field into the JSON to be saved, and builds a class's table of fields with
 * inherited rows first. Each name maps to its row's position, so index_ and rows_ have to grow
 * together.
 */
#include "engine/model/Fields.h"

#include "engine/model/Obj.h"
#include "engine/model/ShapeUtils.h"

namespace brivo {

Json Field::written(const Obj& obj, bool keepRefs) const
{
    if (isRef) {
        Ref ref = getRef(obj);
        if (auto target = ref.object())
            return target->id;
        if (keepRefs && ref.isId())
            return ref.id();
        return nullptr;
    }
    Json value = get(obj);
    return cutDigits >= 0 ? shapeUtils::cutJson(value, cutDigits) : value;
}

FieldTable::FieldTable(std::vector<Field> own)
{
    for (Field& f : own)
        add(std::move(f));
}

FieldTable::FieldTable(const FieldTable& base, std::vector<Field> own)
{
    for (const Field& f : base.rows_)
        add(f);
    for (Field& f : own)
        add(std::move(f));
}

void FieldTable::add(Field field)
{
    auto it = index_.find(field.name);
    if (it != index_.end()) {
        rows_[it->second] = std::move(field); // a subclass may redefine a row in place
        return;
    }
    // The size is read before the push, so it is the new row's position, and the name is copied
    // before field is moved from.
    index_.emplace(field.name, rows_.size());
    rows_.push_back(std::move(field));
}

const Field* FieldTable::find(std::string_view name) const
{
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : &rows_[it->second];
}

} // namespace brivo
