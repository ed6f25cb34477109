/*
 * Computes a new width and height for a Box from a constraint entry and hands both to
 * operations::resizeShape in one call. Both axes start at the box's current size and are
 * overwritten by the steps that the modes select, so with both left at "ignore" the size is passed
 * on unchanged. Shapes that are not a Box are left alone.
 */
#include "engine/editor/constraints/SetSizeConstraint.h"

#include "engine/editor/constraints/ConstraintArgs.h"
#include "engine/model/operations/Operations.h"
#include "engine/model/shapes/Box.h"

#include <algorithm>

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

static double padding(const Box& box, size_t i)
{
    // An entry the array lacks counts as 0: with padding { 5, 10 }, padX becomes 10 + 0 and padY 5
    // + 0.
    return i < box.padding.size() ? box.padding[i] : 0;
}

static bool isTextMode(const std::string& mode)
{
    return mode == "text" || mode == "text-min";
}

// Later steps win on the same axis: value, children, text, parent.
bool setSize(Transaction& tx, const ObjPtr&, const ObjPtr& shape, ShapeCanvas* canvas, const Json& entry)
{
    auto* box = dynamic_cast<Box*>(shape.get());
    if (!box)
        return false;
    const std::string widthMode = textArg(entry, "width", "ignore");
    const std::string heightMode = textArg(entry, "height", "ignore");
    const double padX = padding(*box, 1) + padding(*box, 3);
    const double padY = padding(*box, 0) + padding(*box, 2);
    double w = box->width, h = box->height;
    if (widthMode == "value")
        w = numberArg(entry, "widthValue");
    if (heightMode == "value")
        h = numberArg(entry, "heightValue");
    // Either axis asking for the children fits both to them.
    if (widthMode == "children" || heightMode == "children") {
        const Rect r = box->getChildrenBoundingRect();
        w = r[1][0] - r[0][0] + padX;
        h = r[1][1] - r[0][1] + padY;
    }
    if (isTextMode(widthMode) || isTextMode(heightMode)) {
        const ShapeCanvas::TextMeasure m = measureText(canvas, *box, box->text);
        // The "text-min" mode only grows the box: with a width of 100 and padX of 20, a measured
        // width of 130 gives 150, while a measured width of 50 gives 70 and the 100 stays.
        if (widthMode == "text")
            w = roundHalfUp(m.minWidth + padX);
        else if (widthMode == "text-min")
            w = std::max(box->width, roundHalfUp(m.width + padX));
        if (heightMode == "text")
            h = roundHalfUp(m.height + padY);
        else if (heightMode == "text-min")
            h = std::max(box->height, roundHalfUp(m.height + padY));
    }
    // When the parent is not a Box, "parent" keeps the size worked out so far.
    if (auto* parent = dynamic_cast<Box*>(box->parent)) {
        if (widthMode == "parent")
            w = parent->innerWidth();
        if (heightMode == "parent")
            h = parent->innerHeight();
    }
    return operations::resizeShape(tx, shape, w, h);
}

} // namespace brivo::constraints
