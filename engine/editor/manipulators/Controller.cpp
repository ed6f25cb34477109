/*
 * Runs the life of a drag for the controllers derived from it. A press records the start point in
 * shape, document and canvas coordinates, then calls initialize and a first update; moves refresh
 * the points and deltas and call update; a release calls finalize, and Escape cancels the action
 * instead. Drag overlays are drawn after the repaint, which would otherwise cover them.
 */
#include "engine/editor/manipulators/Controller.h"

#include "engine/editor/Editor.h"
#include "engine/editor/tools/Handler.h"
#include "engine/model/Constants.h"
#include "engine/model/shapes/Shape.h"

namespace brivo {

Controller::Controller(Manipulator* manipulator)
    : manipulator(manipulator)
{
    // A virtual call made here could not reach a derived override, so only the base fields are
    // reset.
    Controller::reset();
}

Controller::~Controller() = default;

void Controller::reset()
{
    dragging = false;
    for (Point* p : { &dragStartPoint, &dragStartPointGCS, &dragStartPointCCS, &dragPrevPoint,
             &dragPrevPointGCS, &dragPrevPointCCS, &dragPoint, &dragPointGCS, &dragPointCCS })
        *p = { -1, -1 };
    dx = dy = dxStep = dyStep = 0;
    dxGCS = dyGCS = dxStepGCS = dyStepGCS = 0;
}

bool Controller::active(Editor&, Shape&)
{
    return true;
}

void Controller::finalize(Editor& editor, Shape&, const CanvasPointerEvent&)
{
    // A controller may have opened no action, so there may be nothing to end.
    if (editor.transform.action)
        editor.transform.endAction();
}

SelectionPress Controller::selectionPress(const Editor& editor)
{
    const Handler* tool = editor.getActiveHandler();
    return tool ? tool->selectionPress() : SelectionPress {};
}

bool Controller::pointerDownUnselectedShape(const Editor& editor)
{
    return selectionPress(editor).pointerDownUnselectedShape;
}

bool Controller::duplicatedDragging(const Editor& editor)
{
    return selectionPress(editor).duplicatedDragging;
}

bool Controller::mouseIn(Editor& editor, Shape& shape, const CanvasPointerEvent& e)
{
    return shape.visible && shape.enable && shape.containsPoint(editor.canvas.px, e.point);
}

std::optional<CursorRequest> Controller::mouseCursor(Editor&, Shape&, const CanvasPointerEvent&)
{
    return std::nullopt;
}

bool Controller::pointerDown(Editor& editor, Shape& shape, const CanvasPointerEvent& e)
{
    if (e.button != Mouse::BUTTON1 || !mouseIn(editor, shape, e))
        return false;
    // State left from an earlier drag is cleared first, and all the points are filled in before
    // initialize, which may read them.
    reset();
    dragging = true;
    dragStartPointCCS = { e.x, e.y };
    dragStartPointGCS = e.point;
    dragStartPoint = shape.localCoordTransformRev(dragStartPointGCS, true);
    dragPrevPoint = dragPoint = dragStartPoint;
    dragPrevPointGCS = dragPointGCS = dragStartPointGCS;
    dragPrevPointCCS = dragPointCCS = dragStartPointCCS;
    initialize(editor, shape, e);
    // Runs with zero deltas, so even a press without movement gets one update.
    update(editor, shape, e);
    editor.repaint();
    drawDragging(editor, shape, e);
    editor.onDragStart.emit({ this, dragStartPoint });
    return true;
}

// Derives every drag field from one document point. The previous points are left alone, so a
// second call during the same move replaces the deltas rather than adding to them. With the start
// at x 10, the previous point at 14 and the new one at 17, dxGCS is 7 and dxStepGCS is 3.
void Controller::setDragPointGCS(Editor& editor, Shape& shape, const Point& gcs)
{
    dragPointGCS = gcs;
    dragPointCCS = editor.canvas.globalCoordTransform(gcs);
    dragPoint = shape.localCoordTransformRev(gcs, true);
    dx = dragPoint[0] - dragStartPoint[0];
    dy = dragPoint[1] - dragStartPoint[1];
    dxStep = dragPoint[0] - dragPrevPoint[0];
    dyStep = dragPoint[1] - dragPrevPoint[1];
    dxGCS = dragPointGCS[0] - dragStartPointGCS[0];
    dyGCS = dragPointGCS[1] - dragStartPointGCS[1];
    dxStepGCS = dragPointGCS[0] - dragPrevPointGCS[0];
    dyStepGCS = dragPointGCS[1] - dragPrevPointGCS[1];
}

bool Controller::pointerMove(Editor& editor, Shape& shape, const CanvasPointerEvent& e)
{
    if (!dragging)
        return false;
    // Saved before the current points are overwritten, or each step would be zero.
    dragPrevPoint = dragPoint;
    dragPrevPointGCS = dragPointGCS;
    dragPrevPointCCS = dragPointCCS;
    setDragPointGCS(editor, shape, e.point);
    dragPointCCS = { e.x, e.y };
    update(editor, shape, e);
    editor.repaint();
    drawDragging(editor, shape, e);
    editor.onDrag.emit({ this, dragPoint });
    return true;
}

bool Controller::pointerUp(Editor& editor, Shape& shape, const CanvasPointerEvent& e)
{
    // A lost release ends the drag as well; releasing another button leaves it running.
    if (!dragging || (e.button != Mouse::BUTTON1 && e.button != Mouse::LOST_RELEASE))
        return false;
    finalize(editor, shape, e);
    // reset() sets dragPoint to (-1, -1), so the signal needs this copy.
    const Point last = dragPoint;
    reset();
    editor.repaint();
    editor.onDragEnd.emit({ this, last });
    return true;
}

bool Controller::keyDown(Editor& editor, Shape&, const KeyEvent& e)
{
    if (e.key != "Escape" || !dragging)
        return false;
    // With dragging cleared, the button release that follows is ignored: neither finalize nor
    // onDragEnd runs for a cancelled drag.
    reset();
    editor.transform.cancelAction();
    editor.repaint();
    return true;
}

} // namespace brivo
