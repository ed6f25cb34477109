#pragma once

// Builds object trees from JSON through a table of constructors by type name.

#include "engine/model/Obj.h"
#include "engine/model/ObjectPool.h"

#include <functional>
#include <optional>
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

class Store;

// Copies of objects made straight from object to object, with the very result that writing
// them to JSON and reading that back gives: every field cut, defaulted and checked by its
// reader as it would be, references first written as ids. A copy of 100,000 shapes spends
// its time on the shapes, not on a JSON tree as large as they are.
//
// What instantiator.createFromJson(obj.toJSON(true)) makes: the same ids, references within
// the subtree resolved to the copies, others left as ids. Throws as reading would for a type
// the instantiator does not know or a tree nested deeper than it reads.
ObjPtr copyTree(const Instantiator& instantiator, const Obj& obj);

// A copy's references: to another copy (by the id of its original in `copies`), or for a
// shape's reference and a mirror's subject to what `kept` names in the document; else none.
void linkCopyRefs(Obj& obj, const IdMap& copies, const IdMap& kept);

// What deserializeShapes(store, serializeShapes(shapes), extraRefs) makes (format/ShapeCopy.h).
std::vector<ObjPtr> copyShapes(Store& store, const std::vector<ObjPtr>& shapes,
    const std::function<IdMap(Store&, const std::vector<ObjPtr>&)>& extraRefs = {});

// The shapes as reading their JSON text (ClipboardManager's) would build them, with their
// ids, to be copied by copyReadShapes later: what a copy puts on the clipboard, kept for its
// paste. None when that text would read back otherwise than the JSON it was written from
// (numbers that print as null, broken UTF-8, ...) or not at all: the text must be read then.
std::optional<std::vector<ObjPtr>> readableShapes(
    const Instantiator& instantiator, const std::vector<ObjPtr>& shapes);
// The same for shapes of which none lies inside another (as filterTopLevel leaves them).
std::optional<std::vector<ObjPtr>> readableTopShapes(
    const Instantiator& instantiator, const std::vector<ObjPtr>& top);

// What deserializeShapes makes of the records whose reading readableShapes gave.
std::vector<ObjPtr> copyReadShapes(Store& store, const std::vector<ObjPtr>& read,
    const std::function<IdMap(Store&, const std::vector<ObjPtr>&)>& extraRefs = {});

// The engine's instantiator. Empty until the shape library registers its
// eighteen types at engine start.
Instantiator& shapeInstantiator();

} // namespace brivo
