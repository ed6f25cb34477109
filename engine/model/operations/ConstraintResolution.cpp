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

namespace {

bool hasConstraints(const Obj& obj)
{
    const Shape* s = asShape(&obj);
    return s && s->constraints.is_array() && !s->constraints.empty();
}

// The shapes that have constraints, in the order of Obj::traverse (last
// child first). Most shapes have none, so only these are held for the pass
// rather than every object of the page.
void collectConstrained(Obj& obj, std::vector<ObjPtr>& out)
{
    if (hasConstraints(obj))
        out.push_back(obj.self());
    for (auto it = obj.children.rbegin(); it != obj.children.rend(); ++it)
        collectConstrained(**it, out);
}

} // namespace

bool resolveAllConstraints(Transaction& tx, const ObjPtr& page, ShapeCanvas* canvas, int maxIterations)
{
    std::vector<ObjPtr> constrained;
    for (int pass = 0; pass < maxIterations; ++pass) {
        bool changed = false;
        constrained.clear();
        collectConstrained(*page, constrained);
        for (const ObjPtr& obj : constrained)
            changed = resolveShapeConstraints(tx, page, obj, canvas) || changed;
        if (!changed)
            return false;
    }
    log::warn("Constraints are not resolved within " + std::to_string(maxIterations) + " times");
    return true;
}

} // namespace brivo::operations
