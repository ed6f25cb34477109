/*
 * Binds each constraint name stored in documents to the function that carries it out and the
 * schema of its arguments. Both routes end in the same list of definitions: a caller passes its
 * own manager, or asks for the shared one to be filled on first use.
 */
#include "engine/editor/constraints/BuiltinConstraints.h"

#include "engine/editor/constraints/FillTextConstraint.h"
#include "engine/editor/constraints/PathConstraints.h"
#include "engine/editor/constraints/PlacementConstraints.h"
#include "engine/editor/constraints/SetSizeConstraint.h"
#include "engine/editor/constraints/SetStateConstraint.h"
#include "engine/editor/constraints/StyleConstraints.h"

#include <mutex>

namespace brivo::constraints {

void registerBuiltinConstraints(ConstraintManager& manager)
{
    manager.define("align-children", alignChildren, alignChildrenSchema());
    manager.define("align-to-parent", alignToParent, alignToParentSchema());
    manager.define("anchor-on-parent", anchorOnParent, ArgSchema());
    manager.define("inherit-styles", inheritStyles, inheritStylesSchema());
    manager.define("adjust-route", adjustRoute, ArgSchema());
    manager.define("set-state-from-property", setStateFromProperty, setStateFromPropertySchema());
    manager.define("set-size", setSize, setSizeSchema());
    manager.define("set-line", setLine, setLineSchema());
    manager.define("fill-text", fillText, fillTextSchema());
}

void ensureBuiltinConstraints()
{
    // Callers that arrive together wait until the first has finished registering. If it throws,
    // the flag stays unset and the next call tries again.
    static std::once_flag once;
    std::call_once(once, [] { registerBuiltinConstraints(ConstraintManager::getInstance()); });
}

} // namespace brivo::constraints
