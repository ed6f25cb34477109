#include "engine/model/Instantiator.h"

#include "engine/model/Id.h"
#include "engine/model/JsonWriter.h"

namespace brivo {

void Instantiator::registerType(const std::string& type, Constructor constructor)
{
    if (!fnMap.count(type))
        order_.push_back(type);
    fnMap[type] = std::move(constructor);
}

ObjPtr Instantiator::createFromJson(const Json& json) const
{
    return build(json, 0);
}

ObjPtr Instantiator::build(const Json& json, int depth) const
{
    if (!json.is_object() || !json.contains("type"))
        return nullptr;
    const Json& typeJson = json["type"];
    std::string type = typeJson.is_string() ? typeJson.get<std::string>() : toJsonText(typeJson);
    auto it = fnMap.find(type);
    if (it == fnMap.end() || !typeJson.is_string())
        throw Error("No registered type \"" + type + "\" in factory");
    if (depth >= maxDepth)
        throw Error("Document nested too deeply");

    ObjPtr obj;
    {
        const StoredIds stored;
        obj = it->second();
    }
    auto id = json.find("id");
    if (id == json.end() || !id->is_string())
        obj->id = newId();
    obj->fromJSON(json);
    auto children = json.find("children");
    if (children != json.end() && children->is_array()) {
        obj->children.clear();
        for (const Json& childJson : *children) {
            ObjPtr child = build(childJson, depth + 1);
            if (!child)
                throw Error("Invalid child object in \"" + type + "\"");
            child->parent = obj.get();
            obj->children.push_back(std::move(child));
        }
    }

    if (obj->children.empty()) {
        // The subtree is the object alone: only a reference to itself resolves, and a
        // table of one entry for each shape of a paste costs more than the rest of it.
        for (const Field& f : obj->fields().rows()) {
            if (f.isRef && f.getRef(*obj).isId() && f.getRef(*obj).id() == obj->id)
                f.setRef(*obj, Ref(obj));
        }
        return obj;
    }
    IdMap idMap;
    obj->traverse([&](Obj& o, Obj*) { idMap.emplace(o.id, o.self()); });
    obj->traverse([&](Obj& o, Obj*) { o.resolveRefs(idMap, false); });
    return obj;
}

void Instantiator::reassignIds(Obj& obj) const
{
    obj.traverse([](Obj& o, Obj*) { o.id = newId(); });
}

ObjPtr Instantiator::clone(const Obj& obj) const
{
    ObjPtr copy = createFromJson(obj.toJSON(true));
    if (!copy)
        return nullptr;
    copy->parent = nullptr;
    reassignIds(*copy);
    return copy;
}

Instantiator& shapeInstantiator()
{
    static Instantiator instance;
    return instance;
}

} // namespace brivo
