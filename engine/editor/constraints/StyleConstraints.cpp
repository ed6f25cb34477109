/*
 * Copies style fields onto a shape from the parent that placementParent finds for the entry's
 * query. Opacity goes first, then each group in the table whose flag is set, and a field is
 * written only when the child has it. The result is true when at least one assignment reported a
 * change.
 */
#include "engine/editor/constraints/StyleConstraints.h"

#include "engine/editor/constraints/ConstraintArgs.h"
#include "engine/model/Transaction.h"
#include "engine/model/shapes/Box.h"

#include <initializer_list>

namespace brivo::constraints {

namespace {

struct StyleGroup {
    // Also the argument that switches the group on, so it must match a name in
    // inheritStylesSchema.
    const char* flag;
    std::initializer_list<const char*> fields;
};

// In the order they are applied; opacity is computed, not copied.
const StyleGroup styleGroups[] = {
    { "stroke", { "strokeColor", "strokeWidth", "strokePattern", "roughness" } },
    { "fill", { "fillColor", "fillStyle" } },
    { "font", { "fontColor", "fontFamily", "fontSize", "fontStyle", "fontWeight" } },
    { "textAlignment", { "horzAlign", "vertAlign", "wordWrap", "lineHeight", "paragraphSpacing" } },
};

// A field the shape's kind lacks has nowhere to go in the model.
bool assignIfPresent(Transaction& tx, const ObjPtr& shape, const char* field, const Json& value)
{
    return shape->fields().find(field) && tx.assign(shape, field, value);
}

} // namespace

ArgSchema inheritStylesSchema()
{
    using T = ArgRule::Type;
    return ArgSchema({
        { "opacity", T::Boolean, false, {} },
        { "stroke", T::Boolean, false, {} },
        { "fill", T::Boolean, false, {} },
        { "font", T::Boolean, false, {} },
        { "textAlignment", T::Boolean, false, {} },
        { "query", T::String, "", {} },
    });
}

bool inheritStyles(Transaction& tx, const ObjPtr&, const ObjPtr& shape, ShapeCanvas*, const Json& entry)
{
    auto* s = asShape(shape.get());
    Shape* parent = s ? placementParent(*s, queryArg(entry)) : nullptr;
    if (!parent)
        return false;
    bool changed = false;
    // The assignment stands left of || so that it runs even when changed is already true; swapped,
    // the first change would stop the later ones.
    if (boolArg(entry, "opacity"))
        changed = assignIfPresent(tx, shape, "opacity", parent->computeOpacity()) || changed;
    for (const StyleGroup& group : styleGroups) {
        if (!boolArg(entry, group.flag))
            continue;
        // Parent fields are read below with no presence check, so this group is taken only from a
        // Box.
        if (std::string_view(group.flag) == "textAlignment" && !dynamic_cast<Box*>(parent))
            continue;
        for (const char* field : group.fields)
            changed = assignIfPresent(tx, shape, field, parent->getField(field)) || changed;
    }
    return changed;
}

} // namespace brivo::constraints
