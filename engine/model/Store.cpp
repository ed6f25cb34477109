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
// Before each child, ahead is given the siblings still to come (it[0] is
// that child, it[left - 1] the last).
template <typename Visit, typename Ahead> void walk(const ObjPtr& obj, const Visit& visit, const Ahead& ahead)
{
    visit(obj);
    const auto end = obj->children.rend();
    for (auto it = obj->children.rbegin(); it != end; ++it) {
        ahead(it, end - it);
        ObjPtr child = *it;
        walk(child, visit, ahead);
    }
}

// For walks that only finalize.
template <typename Visit> void walk(const ObjPtr& obj, const Visit& visit)
{
    walk(obj, visit, [](auto it, ptrdiff_t left) {
        if (left > PREFETCH_AHEAD_LIGHT)
            prefetchObject(*it[PREFETCH_AHEAD_LIGHT]);
    });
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
    // What an insert reads comes in steps: the object, then its id's text
    // (the object holds where it is), then the id's place in the index.
    const auto ahead = [this](auto it, ptrdiff_t left) {
        if (left > PREFETCH_AHEAD)
            prefetchObject(*it[PREFETCH_AHEAD]);
        if (left > 2)
            __builtin_prefetch(it[2]->id.data());
        if (left > 1)
            idIndex.prefetch(it[1]->id);
    };
    walk(
        obj,
        [this](const ObjPtr& o) {
            idIndex.insert(o);
            if (options.objInitializer)
                options.objInitializer(*o);
        },
        ahead);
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
    const DocumentFormat& format = documentFormat();
    if (format.loadDocJson && format.loadDocJson(*this, json))
        return;
    fromMigratedCopy(Json(json));
}

void Store::fromJSON(Json&& json)
{
    const DocumentFormat& format = documentFormat();
    if (format.loadDocJson && format.loadDocJson(*this, json))
        return;
    fromMigratedCopy(std::move(json));
}

void Store::fromMigratedCopy(Json&& upgraded)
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
