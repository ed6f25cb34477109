#include "engine/model/operations/ConstraintResolution.h"

#include "engine/model/constraints/ConstraintManager.h"
#include "engine/model/log.h"
#include "engine/model/shapes/Shape.h"

#include <exception>

namespace brivo::operations {

bool resolveShapeConstraints(Transaction& tx, const ObjPtr& page, const ObjPtr& shape, ShapeCanvas* canvas)
{
    auto* s = dynamic_cast<Shape*>(shape.get());
    if (!s || !s->constraints.is_array() || s->constraints.empty())
        return false;
    // A constraint may rewrite the list; walk a copy.
    const Json entries = s->constraints;
    const ConstraintManager& manager = ConstraintManager::getInstance();
    bool changed = false;
    for (const Json& entry : entries) {
        try {
            const Json idValue = entry.is_object() ? entry.value("id", Json()) : Json();
            const std::string id = idValue.is_string() ? idValue.get<std::string>() : idValue.dump();
            const ConstraintFn& fn = manager.get(id);
            changed = fn(tx, page, shape, canvas, entry) || changed;
        } catch (const std::exception& e) {
            log::error(e.what());
        }
    }
    return changed;
}

bool resolveAllConstraints(Transaction& tx, const ObjPtr& page, ShapeCanvas* canvas, int maxIterations)
{
    for (int pass = 0; pass < maxIterations; ++pass) {
        bool changed = false;
        for (const ObjPtr& obj : page->traverseSequence())
            changed = resolveShapeConstraints(tx, page, obj, canvas) || changed;
        if (!changed)
            return false;
    }
    log::warn("Constraints are not resolved within " + std::to_string(maxIterations) + " times");
    return true;
}

} // namespace brivo::operations
