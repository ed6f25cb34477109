/*
 * Keeps constraint functions with their schemas in one shared list and builds argument entries
 * from them. Lookups by id walk the list from the front, and an entry is made by running a bare id
 * through its schema.
 */
#include "engine/model/constraints/ConstraintManager.h"

#include "engine/model/Id.h"
#include "engine/model/log.h"

namespace brivo {

ConstraintManager& ConstraintManager::getInstance()
{
    static ConstraintManager instance;
    return instance;
}

const ConstraintManager::Definition* ConstraintManager::findDefinition(const std::string& id) const
{
    for (const Definition& d : definitions_)
        if (d.id == id)
            return &d;
    return nullptr;
}

bool ConstraintManager::has(const std::string& id) const
{
    return findDefinition(id) != nullptr;
}

void ConstraintManager::define(const std::string& id, ConstraintFn fn, ArgSchema schema)
{
    assertThat(!has(id), "A constraint of '" + id + "' already defined.");
    // Growing the vector can move its elements, so references from get and pointers from getSchema
    // hold only until the next define.
    definitions_.push_back({ id, std::move(fn), std::move(schema) });
}

const ConstraintFn& ConstraintManager::get(const std::string& id) const
{
    const Definition* d = findDefinition(id);
    assertThat(d != nullptr, "Constraint not found of id '" + id + "'");
    return d->fn;
}

// Unlike get, an unknown id is logged here and answered with null, which the caller must check.
const ArgSchema* ConstraintManager::getSchema(const std::string& id) const
{
    const Definition* d = findDefinition(id);
    if (!d) {
        log::error("Constraint schema not found of id '" + id + "'");
        return nullptr;
    }
    return &d->schema;
}

std::vector<std::string> ConstraintManager::getIds() const
{
    std::vector<std::string> ids;
    for (const Definition& d : definitions_)
        ids.push_back(d.id);
    return ids;
}

std::optional<Json> ConstraintManager::create(const std::string& id) const
{
    const ArgSchema* schema = getSchema(id);
    if (!schema) {
        log::error("Unknown constraint id: " + id);
        return std::nullopt;
    }
    Json entry = Json::object();
    entry["id"] = id;
    // The schema adds its defaults beside the id. If a default does not fit its own rule, the
    // parse gives none and the entry goes out with the id alone.
    if (std::optional<Json> parsed = schema->parse(entry))
        return parsed;
    return entry;
}

} // namespace brivo
