/*
 * Extends the box drag so that a new frame takes in page children lying inside the dragged area.
 * While dragging, drawDragging rebuilds includedShapes and highlights its shapes; at the release,
 * adopt moves that list under the frame in the transaction of finishCreation. adopt does no search
 * of its own, so it works from what the last drawDragging collected.
 */
#include "engine/editor/tools/FrameFactoryHandler.h"

#include "engine/editor/Editor.h"
#include "engine/editor/manipulators/Manipulator.h"
#include "engine/model/Geometry.h"
#include "engine/model/Transaction.h"
#include "engine/model/operations/Operations.h"
#include "engine/model/shapes/Frame.h"
#include "engine/model/shapes/Page.h"

#include <algorithm>

namespace brivo {

FrameFactoryHandler::FrameFactoryHandler()
    : BoxFactoryHandler("Frame", true)
{ }

void FrameFactoryHandler::reset()
{
    BoxFactoryHandler::reset();
    includedShapes.clear();
}

ShapePtr FrameFactoryHandler::createShape(Editor& editor, const Rect& rect)
{
    return editor.factory.createFrame(rect);
}

void FrameFactoryHandler::collectIncluded(Editor& editor)
{
    includedShapes.clear();
    Page* page = editor.getCurrentPage();
    if (!page)
        return;
    Rect area = geometry::normalizeRect({ dragStartPoint, dragPoint });
    for (const ObjPtr& child : page->children) {
        ShapePtr s = asShapePtr(child);
        // The frame being drawn is itself a child of the page by now, so it has to be left out, as
        // are hidden and disabled shapes.
        if (!s || s == shape || !s->visible || !s->enable)
            continue;
        Rect r = s->getBoundingRect();
        // Touching the edge counts as inside: for an area from (0, 0) to (100, 100), a box
        // reaching x = 100 is taken and one reaching 101 is not.
        if (r[0][0] >= area[0][0] && r[0][1] >= area[0][1] && r[1][0] <= area[1][0] && r[1][1] <= area[1][1])
            includedShapes.push_back(s);
    }
}

void FrameFactoryHandler::drawDragging(Editor& editor, const CanvasPointerEvent& e)
{
    collectIncluded(editor);
    for (const ShapePtr& s : includedShapes)
        drawShapeHovering(editor, *s, e);
    BoxFactoryHandler::drawDragging(editor, e);
}

void FrameFactoryHandler::adopt(Editor&, Transaction& tx)
{
    ObjPtr frame = shape;
    std::vector<ShapePtr> ordered = includedShapes;
    // The order is settled before the first move, since taking a child out of the page can change
    // the index of those after it.
    std::stable_sort(ordered.begin(), ordered.end(),
        [](const ShapePtr& a, const ShapePtr& b) { return a->indexInParent() < b->indexInParent(); });
    for (const ShapePtr& s : ordered) {
        if (s->parent && s->parent != frame.get() && s != frame)
            operations::changeParent(tx, s, frame);
    }
}

} // namespace brivo
