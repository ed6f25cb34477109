/*
 * Gives objects their JSON form, access to fields by name and walks over their tree. Saving,
 * loading and resolving references all go through the rows of the type's field table, so a type
 * with more fields needs no code here. Loading has two stages: fromJSON reads an object's own
 * fields and may leave references as ids, then resolveRefs exchanges those for objects. Building
 * the children is left to the caller of fromJSON.
 */
#include "engine/model/Obj.h"

#include "engine/model/Id.h"
#include "engine/model/ReadRules.h"

#include <unordered_set>

namespace brivo {

// Every object starts with a fresh id, which fromJSON replaces when the JSON brings its own.
Obj::Obj()
    : id(newId())
{ }

Obj::~Obj() = default;

const FieldTable& Obj::fieldTable()
{
    static const FieldTable table;
    return table;
}

// keepRefs and force act on this object's fields only; children are written with the default
// settings. An object without children gets no "children" key.
Json Obj::toJSON(bool recursive, bool keepRefs, bool force) const
{
    Json json = Json::object();
    json["id"] = id;
    json["type"] = type;
    json["parent"] = parent ? Json(parent->id) : Json(nullptr);
    if (recursive && !children.empty()) {
        Json list = Json::array();
        for (const ObjPtr& child : children)
            list.push_back(child->toJSON(true));
        json["children"] = std::move(list);
    }
    for (const Field& f : fields().rows())
        setJson(json, f.name, f.written(*this, keepRefs), f.defaultValue, force);
    return json;
}

void Obj::fromJSON(const Json& json)
{
    if (!json.is_object())
        return;
    auto it = json.find("id");
    // A missing id, or one that isn't a string, leaves the present id in place.
    if (it != json.end() && it->is_string())
        id = it->get<std::string>();
    // Each row is set even when its key is missing, so reading into a used object leaves no
    // earlier field values behind.
    for (const Field& f : fields().rows()) {
        // A reader of its own may look at the whole object, and at a missing key.
        if (!f.isRef && f.read.rule() == ReadRule::Custom) {
            // When the field refuses what its own reader returned, the default takes its place.
            if (!f.set(*this, f.read(json, f.name, f.defaultValue)))
                f.set(*this, f.defaultValue);
            continue;
        }
        auto value = json.find(f.name);
        if (value != json.end())
            readField(*this, f, JsonSource(*value));
        else if (f.isRef)
            f.setRef(*this, Ref());
        else
            f.set(*this, f.defaultValue);
    }
}

// Handles this object only, not its children. Ids missing from the map are kept for a later pass
// unless strict is set, which clears them.
void Obj::resolveRefs(const IdMap& idMap, bool strict)
{
    for (const Field& f : fields().rows()) {
        if (!f.isRef)
            continue;
        Ref ref = f.getRef(*this);
        // References that already hold an object are passed over, so calls with different maps can
        // follow one another.
        if (!ref.isId())
            continue;
        auto it = idMap.find(ref.id());
        if (it != idMap.end())
            f.setRef(*this, Ref(it->second));
        else if (strict)
            f.setRef(*this, Ref());
    }
}

const Field& Obj::requireField(std::string_view name) const
{
    const Field* f = fields().find(name);
    if (!f)
        throw Error("No field \"" + std::string(name) + "\" in " + type);
    return *f;
}

Json Obj::getField(std::string_view name) const
{
    const Field& f = requireField(name);
    if (f.isRef)
        return f.written(*this);
    return f.get(*this);
}

void Obj::setField(std::string_view name, const Json& value)
{
    const Field& f = requireField(name);
    // References are refused before set is tried; they are changed through setRef.
    if (f.isRef || !f.set(*this, value))
        throw Error("Invalid value for field \"" + std::string(name) + "\"");
}

Ref Obj::getRef(std::string_view name) const
{
    const Field& f = requireField(name);
    if (!f.isRef)
        throw Error("Field \"" + std::string(name) + "\" is not a reference");
    return f.getRef(*this);
}

void Obj::setRef(std::string_view name, const Ref& ref)
{
    const Field& f = requireField(name);
    if (!f.isRef)
        throw Error("Field \"" + std::string(name) + "\" is not a reference");
    f.setRef(*this, ref);
}

// Visits the object before its children, and the children from last to first: a root with children
// a, b is visited as root, b, a.
void Obj::traverse(const Visitor& fn, Obj* parentArg)
{
    fn(*this, parentArg);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        ObjPtr child = *it; // the visitor may edit the list
        child->traverse(fn, this);
    }
}

// Visits the object after its children, still taken from last to first: root, a, b gives b, a,
// root.
void Obj::traverseDepthFirst(const Visitor& fn, Obj* parentArg)
{
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        ObjPtr child = *it;
        child->traverseDepthFirst(fn, this);
    }
    fn(*this, parentArg);
}

std::vector<ObjPtr> Obj::traverseSequence()
{
    std::vector<ObjPtr> out;
    traverse([&](Obj& obj, Obj*) { out.push_back(obj.self()); });
    return out;
}

std::vector<ObjPtr> Obj::traverseDepthFirstSequence()
{
    std::vector<ObjPtr> out;
    traverseDepthFirst([&](Obj& obj, Obj*) { out.push_back(obj.self()); });
    return out;
}

// Stops at the first match in the order of traverse.
ObjPtr Obj::find(const Predicate& predicate)
{
    if (predicate(*this))
        return self();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (ObjPtr found = (*it)->find(predicate))
            return found;
    }
    return nullptr;
}

// The object itself is tested last, so a match deeper down wins over it.
ObjPtr Obj::findDepthFirst(const Predicate& predicate)
{
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (ObjPtr found = (*it)->findDepthFirst(predicate))
            return found;
    }
    return predicate(*this) ? self() : nullptr;
}

// The search starts at the parent, so the object itself is not tested.
Obj* Obj::findParent(const Predicate& predicate) const
{
    for (Obj* p = parent; p; p = p->parent) {
        if (predicate(*p))
            return p;
    }
    return nullptr;
}

// Climbs from obj, so the cost depends on its depth and not on the size of this subtree. An object
// is not its own descendant.
bool Obj::isDescendant(const Obj& obj) const
{
    for (const Obj* p = obj.parent; p; p = p->parent) {
        if (p == this)
            return true;
    }
    return false;
}

// Gives -1 for an object without a parent, and also when the parent's list doesn't hold it.
int Obj::indexInParent() const
{
    if (!parent)
        return -1;
    for (size_t i = 0; i < parent->children.size(); ++i) {
        if (parent->children[i].get() == this)
            return static_cast<int>(i);
    }
    return -1;
}

// Keeps the order of the input, and an object listed twice stays twice.
std::vector<ObjPtr> filterTopLevel(const std::vector<ObjPtr>& objects)
{
    std::unordered_set<const Obj*> members;
    for (const ObjPtr& obj : objects)
        members.insert(obj.get());
    std::vector<ObjPtr> out;
    for (const ObjPtr& obj : objects) {
        bool nested = false;
        // Looks at all ancestors, not just the parent: a grandchild is dropped when its
        // grandparent is listed, even if the parent between them is not.
        for (const Obj* p = obj->parent; p && !nested; p = p->parent)
            nested = members.count(p) > 0;
        if (!nested)
            out.push_back(obj);
    }
    return out;
}

} // namespace brivo
