#include "engine/model/Ref.h"

#include "engine/model/Obj.h"

namespace brivo {

Ref::Ref(std::string id)
    : value_(std::move(id))
{ }

Ref::Ref(const char* id)
    : value_(std::string(id))
{ }

Ref::Ref(const std::shared_ptr<Obj>& obj)
{
    if (obj)
        value_ = std::weak_ptr<Obj>(obj);
}

bool Ref::isEmpty() const
{
    return !isId() && !isObject();
}

std::shared_ptr<Obj> Ref::object() const
{
    if (auto weak = std::get_if<std::weak_ptr<Obj>>(&value_))
        return weak->lock();
    return nullptr;
}

std::string Ref::id() const
{
    if (auto text = std::get_if<std::string>(&value_))
        return *text;
    if (auto obj = object())
        return obj->id;
    return {};
}

bool Ref::operator==(const Ref& other) const
{
    if (isId() || other.isId())
        return isId() && other.isId() && std::get<std::string>(value_) == std::get<std::string>(other.value_);
    return object() == other.object();
}

} // namespace brivo
