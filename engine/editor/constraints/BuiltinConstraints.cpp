#include "engine/editor/constraints/BuiltinConstraints.h"

#include "engine/editor/constraints/SetSizeConstraint.h"

namespace brivo::constraints {

void registerBuiltinConstraints(ConstraintManager& manager)
{
    manager.define("set-size", setSize, setSizeSchema());
}

} // namespace brivo::constraints
