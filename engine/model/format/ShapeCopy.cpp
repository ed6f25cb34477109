/*
 * Copies shape trees by writing them to JSON and building new objects from that JSON.
 * duplicateShapes runs both halves in one go, with keepStoreReferences choosing which links stay
 * on the store's own objects. Inside deserializeShapes the order matters: all trees are built
 * first, then links are resolved by the ids the built objects start with, and new ids are given
 * out last.
 */
#include "engine/model/format/ShapeCopy.h"

#include "engine/model/Fields.h"
#include "engine/model/Id.h"
#include "engine/model/Instantiator.h"
#include "engine/model/Store.h"
#include "engine/model/shapes/Mirror.h"

namespace brivo {

std::vector<Json> serializeShapes(const std::vector<ObjPtr>& shapes)
{
    std::vector<Json> out;
    for (const ObjPtr& obj : filterTopLevel(shapes))
        out.push_back(obj->toJSON(true));
    return out;
}

std::vector<ObjPtr> deserializeShapes(
    Store& store, const std::vector<Json>& jsons, const ExtraRefs& extraRefs)
{
    std::vector<ObjPtr> top;
    IdMap copies;
    // Building a tree already links what lies inside that same tree.
    for (const Json& json : jsons) {
        ObjPtr obj = store.instantiator.createFromJson(json);
        if (!obj)
            throw Error("Invalid shape");
        // Keyed by the id the object has right after building; emplace keeps the first object when
        // an id occurs twice.
        obj->traverse([&](Obj& o, Obj*) { copies.emplace(o.id, o.self()); });
        top.push_back(obj);
    }
    const IdMap kept = extraRefs ? extraRefs(store, top) : IdMap();
    for (const ObjPtr& obj : top)
        obj->traverse([&](Obj& o, Obj*) { linkCopyRefs(o, copies, kept); });
    for (const ObjPtr& obj : top) {
        // New ids may come only after copies is filled, as links between the trees name the old
        // ids.
        obj->traverse([](Obj& o, Obj*) { o.id = newId(); });
        obj->parent = nullptr;
    }
    return top;
}

IdMap keepStoreReferences(Store& store, const std::vector<ObjPtr>& built)
{
    IdMap out;
    auto keep = [&](const Ref& ref) {
        if (!ref.isId())
            return;
        // An id unknown to the store is left out, so deserializeShapes can fall back to a copy.
        if (ObjPtr target = store.getById(ref.id()))
            out.emplace(ref.id(), target);
    };
    for (const ObjPtr& obj : built) {
        obj->traverse([&](Obj& o, Obj*) {
            if (auto* shape = asShape(&o))
                keep(shape->reference);
            if (auto* mirror = dynamic_cast<Mirror*>(&o))
                keep(mirror->subject);
        });
    }
    return out;
}

std::optional<std::vector<ObjPtr>> duplicateShapes(Store& store, const std::vector<ObjPtr>& shapes)
{
    std::vector<Json> jsons = serializeShapes(shapes);
    if (jsons.empty())
        return std::nullopt;
    return deserializeShapes(store, jsons, keepStoreReferences);
}

} // namespace brivo
