#pragma once

// One document: its root, an index of every object by id, and the hooks
// through which the editor learns when objects enter, leave or change.
// Invariant kept by every mutation: an object is indexed exactly while it is
// part of the document.

#include "engine/model/IdIndex.h"
#include "engine/model/Instantiator.h"
#include "engine/model/Obj.h"

#include <functional>
#include <optional>

namespace brivo {

struct StoreOptions {
    std::function<void(Obj&)> objInitializer;
    std::function<void(Obj&)> objFinalizer;
    std::function<void(Obj&)> objUpdater;
};

class Store;

// Upgrading and repairing of loaded documents, provided by the document format.
struct DocumentFormat {
    std::function<void(Json&)> migrateDocJson;
    std::function<void(Obj&)> repairDoc;
    // The same steps straight from the tree, without a migrated copy; false,
    // the store untouched, when the JSON must be migrated first.
    std::function<bool(Store&, const Json&)> loadDocJson;
};

class Store {
public:
    explicit Store(Instantiator& instantiator, StoreOptions options = {});
    // The index lets go first, so that the objects are freed in document
    // order: the next document read reuses their memory in that order.
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    Instantiator& instantiator;
    StoreOptions options;
    IdIndex idIndex;
    ObjPtr root;

    // Process-wide, set once at engine start.
    static void setDocumentFormat(DocumentFormat format);

    void clear();
    void addToIndex(const ObjPtr& obj);
    void removeFromIndex(const ObjPtr& obj);
    void update(Obj& obj);
    ObjPtr getById(const std::string& id) const;
    bool has(const Obj& obj) const;
    Json toJSON() const;
    // Migrates json, builds, repairs and indexes it: straight from the tree
    // when the format can, else through a migrated copy. Fails, keeping the
    // current document, for an unknown type and for JSON that is not a
    // document ("Not a document").
    void fromJSON(const Json& json);
    // The same, migrating json itself when a copy would be migrated.
    void fromJSON(Json&& json);
    // The previous tree leaves the index (its finalizer runs) before the new
    // one enters. A caller that counted the new tree's objects says how many,
    // which spares a walk over them to make room in the index.
    void setRoot(const ObjPtr& newRoot, std::optional<size_t> objectCount = std::nullopt);

private:
    void fromMigratedCopy(Json&& json);
};

} // namespace brivo
