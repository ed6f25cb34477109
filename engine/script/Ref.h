/*
 * Provides reference counting with the count inside the object. makeRef creates an object with a
 * count of zero and the Ref around it raises that to one; copies add to it, moves hand it over,
 * and the release that reaches zero calls destroy. A raw pointer to a live object can therefore be
 * wrapped in a new Ref and joins the same count.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace brivo::script {

// Intrusive, single-threaded reference count. Immortal objects (interned
// names, the shared core library) are never counted, so every thread may
// share them. Releasing never recurses: a chain of a million nested lists
// is freed in constant stack.
class RefCounted {
public:
    // A copied count would not match the owners of the copy.
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    void retain() const noexcept
    {
        if (!immortal_)
            ++refs_;
    }
    void release() const noexcept
    {
        if (!immortal_ && --refs_ == 0)
            destroy(this);
    }
    // The flag is a plain bool, so set it before other threads can see the object.
    void makeImmortal() noexcept { immortal_ = true; }
    bool isImmortal() const noexcept { return immortal_; }

protected:
    RefCounted() = default;
    virtual ~RefCounted() = default;

private:
    static void destroy(const RefCounted* object) noexcept;

    mutable std::uint32_t refs_ = 0;
    bool immortal_ = false;
};

template <class T> class Ref {
public:
    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept { }
    // Counts start at zero, so a temporary Ref made inside an object's own constructor would
    // delete that object.
    Ref(T* pointer) noexcept
        : p_(pointer)
    {
        if (p_)
            p_->retain();
    }
    Ref(const Ref& other) noexcept
        : Ref(other.p_)
    { }
    Ref(Ref&& other) noexcept
        : p_(std::exchange(other.p_, nullptr))
    { }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
    noexcept
        : Ref(other.get())
    { }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(Ref<U>&& other)
    noexcept
        : p_(other.detach())
    { }
    ~Ref()
    {
        if (p_)
            p_->release();
    }

    // Taking the argument by value serves copy and move alike. The old pointer is released when
    // other is destroyed, after p_ holds the new one, so self-assignment works.
    Ref& operator=(Ref other) noexcept
    {
        std::swap(p_, other.p_);
        return *this;
    }

    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    // The count is not lowered, so whoever takes the pointer owes one release().
    T* detach() noexcept { return std::exchange(p_, nullptr); }

    friend bool operator==(const Ref& a, const Ref& b) noexcept { return a.p_ == b.p_; }

private:
    T* p_ = nullptr;
};

template <class T, class... Args> Ref<T> makeRef(Args&&... args)
{
    return Ref<T>(new T(std::forward<Args>(args)...));
}

} // namespace brivo::script
