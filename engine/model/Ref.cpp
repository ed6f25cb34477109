/*
 * Counts the copies that share one state and frees it with the last of them. The constructors fill
 * in either the id or the object; the queries then branch on isId, and the weak pointer is locked
 * anew each time.
 */
#include "engine/model/Ref.h"

#include "engine/model/Obj.h"

#include <atomic>
#include <cstdint>
#include <utility>

namespace brivo {

struct Ref::State {
    std::atomic<uint32_t> count { 1 };
    bool isId = false;
    std::string id;
    std::weak_ptr<Obj> object;
};

Ref::Ref(std::string id)
    : state_(new State)
{
    state_->isId = true;
    state_->id = std::move(id);
}

Ref::Ref(const char* id)
    : Ref(std::string(id))
{ }

Ref::Ref(const std::shared_ptr<Obj>& obj)
{
    if (obj) {
        state_ = new State;
        state_->object = obj;
    }
}

Ref::Ref(const Ref& other)
    : state_(other.state_)
{
    if (state_)
        state_->count.fetch_add(1, std::memory_order_relaxed);
}

Ref& Ref::operator=(const Ref& other)
{
    Ref copy(other);
    std::swap(state_, copy.state_);
    return *this;
}

Ref& Ref::operator=(Ref&& other) noexcept
{
    // The old state is not released here; other now holds it.
    std::swap(state_, other.state_);
    return *this;
}

Ref::~Ref()
{
    if (state_ && state_->count.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete state_;
}

bool Ref::isEmpty() const
{
    return !isId() && !isObject();
}

bool Ref::isId() const
{
    return state_ && state_->isId;
}

std::shared_ptr<Obj> Ref::object() const
{
    if (state_ && !state_->isId)
        return state_->object.lock();
    return nullptr;
}

std::string Ref::id() const
{
    if (isId())
        return state_->id;
    if (auto obj = object())
        return obj->id;
    return {};
}

bool Ref::operator==(const Ref& other) const
{
    // An id never equals an object, even when the text "a" is also that object's id. Two
    // references whose objects are gone both lock to null and compare equal.
    if (isId() || other.isId())
        return isId() && other.isId() && state_->id == other.state_->id;
    return object() == other.object();
}

} // namespace brivo
