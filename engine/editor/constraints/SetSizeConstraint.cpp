#include "engine/editor/constraints/SetSizeConstraint.h"

#include "engine/model/operations/Operations.h"
#include "engine/model/shapes/Box.h"

namespace brivo::constraints {

static const std::vector<std::string> sizeModes { "ignore", "children", "text", "text-min", "parent",
    "value" };

ArgSchema setSizeSchema()
{
    using T = ArgRule::Type;
    return ArgSchema({
        { "width", T::String, "ignore", sizeModes },
        { "height", T::String, "ignore", sizeModes },
        { "widthValue", T::Number, 0, {} },
        { "heightValue", T::Number, 0, {} },
    });
}

static std::string textArg(const Json& entry, const char* key)
{
    auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? it->get<std::string>() : "ignore";
}

static double numberArg(const Json& entry, const char* key)
{
    auto it = entry.find(key);
    return it != entry.end() && it->is_number() ? it->get<double>() : 0;
}

static double padding(const Box& box, size_t i)
{
    return i < box.padding.size() ? box.padding[i] : 0;
}

bool setSize(Transaction& tx, const ObjPtr&, const ObjPtr& shape, ShapeCanvas*, const Json& entry)
{
    auto* box = dynamic_cast<Box*>(shape.get());
    if (!box)
        return false;
    const std::string widthMode = textArg(entry, "width");
    const std::string heightMode = textArg(entry, "height");
    double w = box->width, h = box->height;
    if (widthMode == "value")
        w = numberArg(entry, "widthValue");
    if (heightMode == "value")
        h = numberArg(entry, "heightValue");
    if (widthMode == "children" || heightMode == "children") {
        const Rect r = box->getChildrenBoundingRect();
        if (widthMode == "children")
            w = r[1][0] - r[0][0] + padding(*box, 1) + padding(*box, 3);
        if (heightMode == "children")
            h = r[1][1] - r[0][1] + padding(*box, 0) + padding(*box, 2);
    }
    if (auto* parent = dynamic_cast<Box*>(box->parent)) {
        if (widthMode == "parent")
            w = parent->innerWidth();
        if (heightMode == "parent")
            h = parent->innerHeight();
    }
    return operations::resizeShape(tx, shape, w, h);
}

} // namespace brivo::constraints
