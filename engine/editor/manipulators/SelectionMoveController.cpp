#include "engine/editor/manipulators/SelectionMoveController.h"

#include "engine/editor/Editor.h"
#include "engine/editor/manipulators/AxisLock.h"
#include "engine/editor/manipulators/BoxMoveController.h"
#include "engine/editor/manipulators/ControlPoint.h"
#include "engine/editor/manipulators/Placement.h"
#include "engine/model/Constants.h"
#include "engine/model/Geometry.h"
#include "engine/model/Transaction.h"
#include "engine/model/operations/Operations.h"
#include "engine/model/shapes/Page.h"

#include <algorithm>

namespace brivo {

SelectionMoveController::SelectionMoveController(Manipulator* manipulator)
    : Controller(manipulator)
{ }

void SelectionMoveController::reset()
{
    Controller::reset();
    container = nullptr;
}

bool SelectionMoveController::active(Editor& editor, Shape&)
{
    return editor.selection.size() > 1;
}

bool SelectionMoveController::mouseIn(Editor& editor, Shape& shape, const CanvasPointerEvent& e)
{
    if (!dynamic_cast<Page*>(&shape))
        return false;
    for (const ShapePtr& s : editor.selection.getShapes())
        if (s->visible && s->enable && s->containsPoint(editor.canvas.px, e.point))
            return true;
    return false;
}

std::optional<CursorRequest> SelectionMoveController::mouseCursor(Editor&, Shape&, const CanvasPointerEvent&)
{
    return CursorRequest { std::string(Cursor::MOVE), 0 };
}

std::vector<ShapePtr> SelectionMoveController::getTargetShapes(Editor& editor) const
{
    std::vector<ShapePtr> out;
    for (const ShapePtr& s : editor.selection.getShapes()) {
        Shape* moved = resolveMovableParent(*s);
        // The page is nothing to move.
        if (!moved || dynamic_cast<Page*>(moved))
            continue;
        ShapePtr ptr = std::static_pointer_cast<Shape>(moved->self());
        if (std::find(out.begin(), out.end(), ptr) == out.end())
            out.push_back(ptr);
    }
    return out;
}

void SelectionMoveController::initialize(Editor& editor, Shape& shape, const CanvasPointerEvent&)
{
    const Rect r = editor.selection.getBoundingRect(&editor.canvas);
    targets_ = getTargetShapes(editor);
    shiftMove = "none";
    gridSnapper.setPointToSnap(editor, *this, r[0]);
    moveSnapper.setRectToSnap(editor, shape, r);
    std::vector<const Shape*> excluded;
    for (const ShapePtr& t : targets_)
        excluded.push_back(t.get());
    moveSnapper.setReferencePoints(editor, withDescendants(excluded));
    editor.transform.startAction("move");
}

void SelectionMoveController::update(Editor& editor, Shape& shape, const CanvasPointerEvent& e)
{
    if (dxStepGCS == 0 && dyStepGCS == 0)
        return;
    snapMoveStep(editor, shape, *this, gridSnapper, &moveSnapper, shiftMove, e.shiftDown);

    std::vector<const Shape*> excluded;
    for (const ShapePtr& t : targets_)
        excluded.push_back(t.get());
    container = findContainerAt(editor, dragPointGCS, excluded);
    for (const ShapePtr& t : targets_)
        if (container && !canContainShape(*container, *t))
            container = nullptr;
    ObjPtr page = editor.getCurrentPagePtr();
    if (!page)
        return;
    const std::vector<ObjPtr> shapes(targets_.begin(), targets_.end());
    ObjPtr target = container ? ObjPtr(container) : page;
    const double stepX = dxStepGCS, stepY = dyStepGCS;
    editor.transform.transact([&](Transaction& tx) {
        operations::moveShapes(tx, page, shapes, stepX, stepY, target);
        editor.resolveConstraints(tx, page);
    });
}

void SelectionMoveController::finalize(Editor& editor, Shape& shape, const CanvasPointerEvent& e)
{
    Controller::finalize(editor, shape, e);
    targets_.clear();
}

void SelectionMoveController::draw(Editor& editor, Shape& shape)
{
    if (!dynamic_cast<Page*>(&shape))
        return;
    drawShapeOutline(editor.canvas, shape, editor.selection.getEnclosure(&editor.canvas));
    for (const ShapePtr& s : editor.selection.getShapes())
        drawShapeOutline(editor.canvas, *s, s->getEnclosure());
}

void SelectionMoveController::drawDragging(Editor& editor, Shape&, const CanvasPointerEvent& e)
{
    drawContainerHovering(editor, container, e);
    moveSnapper.draw(editor);
}

} // namespace brivo
