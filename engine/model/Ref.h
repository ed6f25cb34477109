#pragma once

// A reference from one object to another ("reference", "head", "tail",
// "subject"): empty, an id not resolved yet, or an object. Objects are held
// weakly, so a reference to an object that is gone reads as empty.

#include <memory>
#include <string>
#include <variant>

namespace brivo {

class Obj;

class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) { }
    Ref(std::string id);
    Ref(const char* id);
    Ref(const std::shared_ptr<Obj>& obj);

    bool isEmpty() const;
    bool isId() const { return std::holds_alternative<std::string>(value_); }
    bool isObject() const { return object() != nullptr; }
    // The live object, or null for an id and for an empty reference.
    std::shared_ptr<Obj> object() const;
    // The id text, the object's id, or "" when empty.
    std::string id() const;
    // Identity: the same object, the same id text, or both empty.
    bool operator==(const Ref& other) const;

private:
    std::variant<std::monostate, std::string, std::weak_ptr<Obj>> value_;
};

} // namespace brivo
