#pragma once

// The JSON form of a set of shapes that copying, duplicating and pasting use.

#include "engine/model/Obj.h"

#include <functional>
#include <optional>

namespace brivo {

class Store;

// The shapes that are not descendants of another one of the list, each
// written recursively with references as ids.
std::vector<Json> serializeShapes(const std::vector<ObjPtr>& shapes);

// Objects of the document that copied reference and subject links keep, by id.
using ExtraRefs = std::function<IdMap(Store& store, const std::vector<ObjPtr>& built)>;

// Builds new objects from jsons; every object gets a new id and nothing is
// added to the store. Links within one copied tree follow the copies. Other
// reference and subject links take extraRefs' object first (the document's
// shape wins over a copy of it), then a copy; connector ends take only a
// copy. Links found nowhere are dropped.
std::vector<ObjPtr> deserializeShapes(
    Store& store, const std::vector<Json>& jsons, const ExtraRefs& extraRefs = {});

// Maps the "reference" of every built shape and the "subject" of every
// built mirror that is still an id to the store's object of that id.
IdMap keepStoreReferences(Store& store, const std::vector<ObjPtr>& built);

// Copies of the shapes with new ids, or none when there is nothing to copy.
std::optional<std::vector<ObjPtr>> duplicateShapes(Store& store, const std::vector<ObjPtr>& shapes);

} // namespace brivo
