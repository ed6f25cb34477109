#pragma once

// A reference from one object to another ("reference", "head", "tail",
// "subject"): empty, an id not resolved yet, or an object. Objects are held
// weakly, so a reference to an object that is gone reads as empty.
//
// Most shapes reference nothing, so a reference is one pointer (null when
// empty) to a state that copies share; the state never changes.

#include <memory>
#include <string>

namespace brivo {

class Obj;

class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) { }
    Ref(std::string id);
    Ref(const char* id);
    Ref(const std::shared_ptr<Obj>& obj);
    Ref(const Ref& other);
    Ref(Ref&& other) noexcept
        : state_(other.state_)
    {
        other.state_ = nullptr;
    }
    Ref& operator=(const Ref& other);
    Ref& operator=(Ref&& other) noexcept;
    ~Ref();

    bool isEmpty() const;
    bool isId() const;
    bool isObject() const { return object() != nullptr; }
    // The live object, or null for an id and for an empty reference.
    std::shared_ptr<Obj> object() const;
    // The id text, the object's id, or "" when empty.
    std::string id() const;
    // Identity: the same object, the same id text, or both empty.
    bool operator==(const Ref& other) const;

private:
    struct State;
    State* state_ = nullptr;
};

} // namespace brivo
