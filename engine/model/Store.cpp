#include "engine/model/Store.h"

namespace brivo {

namespace {

DocumentFormat& documentFormat()
{
    static DocumentFormat format;
    return format;
}

size_t countObjects(const Obj& obj)
{
    size_t n = 1;
    for (const ObjPtr& child : obj.children)
        n += countObjects(*child);
    return n;
}

// Obj::traverse's order without a std::function call for each object, and
// with the holder's pointer instead of a fresh one from the object: a big
// document is walked whole as it enters and as it leaves. Each child is held
// while it is visited, as traverse holds it.
//
// A big document's objects are out of the cache by the time it enters or
// leaves, and the visits wait on memory more than they compute: the objects
// a few siblings ahead are asked for while one is visited.
constexpr ptrdiff_t PREFETCH_AHEAD = 4;
// About a box shape's size.
constexpr size_t PREFETCHED_BYTES = 576;

void prefetch(const Obj& obj)
{
    // From the count, which lies just before an object made with its count.
    const char* start = reinterpret_cast<const char*>(&obj) - 64;
    for (size_t offset = 0; offset < PREFETCHED_BYTES + 64; offset += 64)
        __builtin_prefetch(start + offset);
}

template <typename Visit> void walk(const ObjPtr& obj, const Visit& visit)
{
    visit(obj);
    const auto end = obj->children.rend();
    for (auto it = obj->children.rbegin(); it != end; ++it) {
        if (end - it > PREFETCH_AHEAD)
            prefetch(*it[PREFETCH_AHEAD]);
        ObjPtr child = *it;
        walk(child, visit);
    }
}

} // namespace

Store::Store(Instantiator& instantiator, StoreOptions options)
    : instantiator(instantiator)
    , options(std::move(options))
{ }

void Store::setDocumentFormat(DocumentFormat format)
{
    documentFormat() = std::move(format);
}

void Store::clear()
{
    idIndex.clear();
    root.reset();
}

Store::~Store()
{
    clear();
}

void Store::addToIndex(const ObjPtr& obj)
{
    if (!obj)
        return;
    walk(obj, [this](const ObjPtr& o) {
        idIndex.insert(o);
        if (options.objInitializer)
            options.objInitializer(*o);
    });
}

void Store::removeFromIndex(const ObjPtr& obj)
{
    if (!obj)
        return;
    walk(obj, [this](const ObjPtr& o) {
        idIndex.erase(*o);
        if (options.objFinalizer)
            options.objFinalizer(*o);
    });
}

void Store::update(Obj& obj)
{
    if (options.objUpdater)
        options.objUpdater(obj);
}

ObjPtr Store::getById(const std::string& id) const
{
    Obj* obj = idIndex.find(id);
    return obj ? obj->self() : nullptr;
}

bool Store::has(const Obj& obj) const
{
    // The index first: an object from a document that was replaced may point
    // to parents that are gone.
    if (idIndex.find(obj.id) != &obj)
        return false;
    const Obj* top = &obj;
    while (top->parent)
        top = top->parent;
    return root && top == root.get();
}

Json Store::toJSON() const
{
    return root ? root->toJSON(true) : Json(nullptr);
}

void Store::fromJSON(const Json& json)
{
    fromJSON(Json(json));
}

void Store::fromJSON(Json&& upgraded)
{
    const DocumentFormat& format = documentFormat();
    if (format.migrateDocJson && upgraded.is_object())
        format.migrateDocJson(upgraded);
    ObjPtr built = instantiator.createFromJson(upgraded);
    if (!built)
        throw Error("Not a document");
    if (format.repairDoc)
        format.repairDoc(*built);
    setRoot(built);
}

void Store::setRoot(const ObjPtr& newRoot, std::optional<size_t> objectCount)
{
    // The whole table goes at once rather than entry by entry.
    idIndex.clear();
    if (root && options.objFinalizer)
        walk(root, [this](const ObjPtr& o) { options.objFinalizer(*o); });
    root = newRoot;
    if (root)
        idIndex.reserve(objectCount ? *objectCount : countObjects(*root));
    addToIndex(root);
}

} // namespace brivo
