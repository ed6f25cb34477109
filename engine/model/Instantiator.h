#pragma once

// Builds object trees from JSON through a table of constructors by type name.

#include "engine/model/Obj.h"
#include "engine/model/ObjectPool.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace brivo {

class Instantiator {
public:
    using Constructor = std::function<ObjPtr()>;

    // Adds or replaces the constructor of a type.
    void registerType(const std::string& type, Constructor constructor);
    template <typename T> void registerType(const std::string& type)
    {
        registerType(type, [] { return makePooled<T>(); });
    }
    bool isRegistered(const std::string& type) const { return fnMap.count(type) > 0; }
    // Registered types in the order they were first registered.
    const std::vector<std::string>& types() const { return order_; }

    // None when json is not an object or has no "type". Fails with
    // "No registered type \"T\" in factory" for an unknown type anywhere in
    // the tree, and for a child entry that is not an object or is nested
    // deeper than maxDepth.
    ObjPtr createFromJson(const Json& json) const;
    void reassignIds(Obj& obj) const;
    // A copy of the subtree with new ids and no parent.
    ObjPtr clone(const Obj& obj) const;

    static constexpr int maxDepth = 256;

    std::unordered_map<std::string, Constructor> fnMap;

private:
    ObjPtr build(const Json& json, int depth) const;
    std::vector<std::string> order_;
};

// The engine's instantiator. Empty until the shape library registers its
// eighteen types at engine start.
Instantiator& shapeInstantiator();

} // namespace brivo
