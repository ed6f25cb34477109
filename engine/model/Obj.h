#pragma once

// The base of every document node: identity, type, parent and ordered
// children, the JSON hooks driven by the class's field table (Fields.h), and
// the tree walks. Children are in paint order (first = bottom); walks visit
// them from the last to the first.
//
// Objects are always held by std::shared_ptr (create them with
// std::make_shared): children own their subtrees, removed subtrees live on in
// undo mutations, and references hold them weakly. `parent` is the holder,
// a plain back-pointer; it is set from the tree structure when reading, never
// from a stored "parent" id.
//
// A subclass sets `type` in its constructor, adds its fields to its parent's
// table and overrides fields(). It overrides toJSON/fromJSON/resolveRefs only
// for what a table row cannot say, calling the base first.

#include "engine/model/Fields.h"
#include "engine/model/Ref.h"
#include "engine/model/core.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace brivo {

class Obj;
class Shape;
using ObjPtr = std::shared_ptr<Obj>;
using IdMap = std::unordered_map<std::string, ObjPtr>;

class Obj : public std::enable_shared_from_this<Obj> {
public:
    Obj();
    virtual ~Obj();
    Obj(const Obj&) = delete;
    Obj& operator=(const Obj&) = delete;

    std::string id;
    Atom type = atom<"Obj">();
    Obj* parent = nullptr;
    std::vector<ObjPtr> children;

    static const FieldTable& fieldTable();
    virtual const FieldTable& fields() const { return fieldTable(); }

    ObjPtr self() { return shared_from_this(); }
    // The object as a shape, or null: walks ask this of every object, and a
    // failing dynamic_cast is slow.
    virtual Shape* shapeOrNull() { return nullptr; }
    virtual const Shape* shapeOrNull() const { return nullptr; }

    // keepRefs writes unresolved ids of reference fields as they are; force
    // writes every key even at its default. documentText (document format)
    // writes the same text straight from the table rows: an override here
    // must be matched there.
    virtual Json toJSON(bool recursive = false, bool keepRefs = false, bool force = false) const;
    // Takes "id" when present and not null, and every table field through its
    // reader. A reference read as the id of the object it already holds keeps
    // that object, so a snapshot restores its references.
    virtual void fromJSON(const Json& json);
    virtual void resolveRefs(const IdMap& idMap, bool strict = false);

    // Fields by name, through the table. get/set throw brivo::Error for an
    // unknown name or a value that does not fit.
    const Field& requireField(std::string_view name) const;
    Json getField(std::string_view name) const;
    void setField(std::string_view name, const Json& value);
    Ref getRef(std::string_view name) const;
    void setRef(std::string_view name, const Ref& ref);

    using Visitor = std::function<void(Obj& obj, Obj* parentArg)>;
    using Predicate = std::function<bool(const Obj& obj)>;

    void traverse(const Visitor& fn, Obj* parentArg = nullptr);
    void traverseDepthFirst(const Visitor& fn, Obj* parentArg = nullptr);
    std::vector<ObjPtr> traverseSequence();
    std::vector<ObjPtr> traverseDepthFirstSequence();
    ObjPtr find(const Predicate& predicate);
    ObjPtr findDepthFirst(const Predicate& predicate);
    Obj* findParent(const Predicate& predicate) const;
    bool isDescendant(const Obj& obj) const;
    // Index among the parent's children, or -1.
    int indexInParent() const;
};

// The objects, in their order, that are not descendants of another one of the list.
std::vector<ObjPtr> filterTopLevel(const std::vector<ObjPtr>& objects);

// Asks the cache for an object a walk comes to soon. A big document's objects
// are long out of the cache when it enters or leaves the store, and such a
// walk waits on memory more than it computes. The bytes asked for are about a
// box shape's, with the count that lies just before an object made with it.
inline void prefetchObject(const Obj& obj)
{
    constexpr size_t BYTES = 640;
    const char* start = reinterpret_cast<const char*>(&obj) - 64;
    for (size_t offset = 0; offset < BYTES; offset += 64)
        __builtin_prefetch(start + offset);
}

// How many siblings ahead such a walk asks for: a walk that does little
// with each object must ask further ahead.
inline constexpr ptrdiff_t PREFETCH_AHEAD = 4;
inline constexpr ptrdiff_t PREFETCH_AHEAD_LIGHT = 16;

} // namespace brivo
