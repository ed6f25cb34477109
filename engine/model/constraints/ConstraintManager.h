#pragma once

// The registry of constraint functions and their argument schemas, keyed
// by id in definition order. Filled once at engine start, then only read.

#include "engine/model/Obj.h"
#include "engine/model/constraints/ArgSchema.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brivo {

class Transaction;
class ShapeCanvas;

// (tx, page, shape, canvas, entry) -> whether a change was recorded.
using ConstraintFn = std::function<bool(
    Transaction&, const ObjPtr& page, const ObjPtr& shape, ShapeCanvas* canvas, const Json& entry)>;

class ConstraintManager {
public:
    static ConstraintManager& getInstance();

    void define(const std::string& id, ConstraintFn fn, ArgSchema schema);
    const ConstraintFn& get(const std::string& id) const;
    const ArgSchema* getSchema(const std::string& id) const;
    std::vector<std::string> getIds() const;
    std::optional<Json> create(const std::string& id) const;
    bool has(const std::string& id) const;

private:
    struct Definition {
        std::string id;
        ConstraintFn fn;
        ArgSchema schema;
    };
    const Definition* findDefinition(const std::string& id) const;
    std::vector<Definition> definitions_;
};

} // namespace brivo
