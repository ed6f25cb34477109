/*
 * Drags the one selected shape, or the ancestor that moves in its place, and hands it to the
 * container under the pointer along the way. initialize finds what moves and opens the action,
 * each update snaps and restricts the step and applies it in a transaction, and finalize closes
 * the action. They share moved_: while it is null, update and finalize change nothing in the
 * document.
 */
#include "engine/editor/manipulators/BoxMoveController.h"

#include "engine/editor/Editor.h"
#include "engine/editor/manipulators/AxisLock.h"
#include "engine/editor/manipulators/ControlPoint.h"
#include "engine/editor/manipulators/Manipulator.h"
#include "engine/editor/manipulators/ManipulatorManager.h"
#include "engine/editor/manipulators/Placement.h"
#include "engine/model/Constants.h"
#include "engine/model/Transaction.h"
#include "engine/model/operations/Operations.h"
#include "engine/model/shapes/Box.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Path.h"
#include "engine/model/shapes/ShapeTables.h"

namespace brivo {

void drawContainerHovering(Editor& editor, const ShapePtr& container, const CanvasPointerEvent& e)
{
    // The page is the fallback target of a drag and gets no highlight.
    if (!container || dynamic_cast<Page*>(container.get()))
        return;
    if (Manipulator* m = ManipulatorManager::getInstance().get(container->type))
        m->drawHovering(editor, *container, e, 3);
}

BoxMoveController::BoxMoveController(Manipulator* manipulator)
    : Controller(manipulator)
{ }

void BoxMoveController::reset()
{
    Controller::reset();
    // drawDragging outlines this shape, so a leftover value would highlight the container of an
    // earlier drag.
    container = nullptr;
}

bool BoxMoveController::active(Editor& editor, Shape& shape)
{
    const auto& selected = editor.selection.getShapes();
    if (selected.size() != 1 || selected[0].get() != &shape || shape.movable == Movable::NONE)
        return false;
    const auto* box = dynamic_cast<const Box*>(&shape);
    // A box anchored on another shape is refused here, since its place follows from its anchor;
    // one whose parent is the page still moves by its body.
    return !box || !box->anchored || dynamic_cast<Page*>(shape.parent);
}

std::optional<CursorRequest> BoxMoveController::mouseCursor(Editor&, Shape&, const CanvasPointerEvent&)
{
    return CursorRequest { std::string(Cursor::MOVE), 0 };
}

void BoxMoveController::initialize(Editor& editor, Shape& shape, const CanvasPointerEvent&)
{
    Shape* moved = resolveMovableParent(shape);
    moved_ = moved && !dynamic_cast<Page*>(moved) ? std::static_pointer_cast<Shape>(moved->self()) : nullptr;
    if (!moved_)
        return;
    shiftMove = "none";
    // The grid works on the corner of the shape that really moves, while the object snapper below
    // gets the bounds of the shape that was pressed. The two differ when an ancestor moves
    // instead.
    gridSnapper.setPointToSnap(editor, *this, { moved_->left, moved_->top });
    moveSnapper.setRectToSnap(editor, shape, shape.getBoundingRect());
    moveSnapper.setReferencePoints(editor, withDescendants({ moved_.get() }));
    editor.transform.startAction("move");
}

void BoxMoveController::update(Editor& editor, Shape& shape, const CanvasPointerEvent& e)
{
    if (!moved_ || (dxStepGCS == 0 && dyStepGCS == 0))
        return;
    snapMoveStep(editor, shape, *this, gridSnapper, &moveSnapper, shiftMove, e.shiftDown);
    // This comes after snapping, because a snapper may put movement back on an axis the shape must
    // not use. A VERT shape with a step of 4 by 7 moves by 0 by 7.
    if (moved_->movable == Movable::VERT || moved_->movable == Movable::NONE)
        dxStepGCS = 0;
    if (moved_->movable == Movable::HORZ || moved_->movable == Movable::NONE)
        dyStepGCS = 0;

    container = findContainerAt(editor, dragPointGCS, { &shape });
    // The container has to accept the shape that moves, which may be an ancestor of the pressed
    // one. If it does not, the page becomes the target.
    if (container && !canContainShape(*container, *moved_))
        container = nullptr;
    ObjPtr page = editor.getCurrentPagePtr();
    if (!page)
        return;
    ObjPtr target = container ? ObjPtr(container) : page;
    const double stepX = dxStepGCS, stepY = dyStepGCS;
    editor.transform.transact([&](Transaction& tx) {
        // The step is applied, not the total since the press, because the shape already stands
        // where the previous step left it.
        operations::moveShapes(tx, page, { moved_ }, stepX, stepY, target);
        editor.resolveConstraints(tx, page);
    });
}

void BoxMoveController::finalize(Editor& editor, Shape&, const CanvasPointerEvent&)
{
    // With moved_ null, initialize opened no action, so one found open here would not belong to
    // this drag and is left alone.
    if (moved_ && editor.transform.action)
        editor.transform.endAction();
    moved_ = nullptr;
}

void BoxMoveController::draw(Editor& editor, Shape& shape)
{
    // A path of two points, or one whose points are being edited, gets no box outline.
    // BoxSizeController hides its handles under the same condition, so keep the two in step.
    if (auto* path = dynamic_cast<PathShape*>(&shape); path && (path->path.size() == 2 || path->pathEditable))
        return;
    drawShapeOutline(editor.canvas, shape, shape.getEnclosure());
}

void BoxMoveController::drawDragging(Editor& editor, Shape&, const CanvasPointerEvent& e)
{
    drawContainerHovering(editor, container, e);
    moveSnapper.draw(editor);
}

} // namespace brivo
