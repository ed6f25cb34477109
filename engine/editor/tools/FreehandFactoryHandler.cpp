/*
 * Records the pointer's path as a stroke that is on the page from the press on and grows with the
 * moves. draggingPoints holds the raw points, while the shape receives a copy whose end may be
 * pulled onto the start to close it. initialize opens an insert action, update replaces the whole
 * path, and finishStroke keeps or cancels the result on release or tool switch. pointerMove drives
 * the drag itself so as to avoid a second repaint.
 */
#include "engine/editor/tools/FreehandFactoryHandler.h"

#include "engine/editor/Editor.h"
#include "engine/model/ActionName.h"
#include "engine/model/Constants.h"
#include "engine/model/Geometry.h"
#include "engine/model/Transaction.h"
#include "engine/model/operations/Operations.h"
#include "engine/model/shapes/Freehand.h"
#include "engine/model/shapes/Page.h"

namespace brivo {

namespace {
const double MIN_STROKE_LENGTH = 2;
}

FreehandFactoryHandler::FreehandFactoryHandler()
    : FreehandFactoryHandler("Freehand", true)
{ }

FreehandFactoryHandler::FreehandFactoryHandler(std::string id, bool closable)
    : Handler(std::move(id), HandlerOptions { true })
    , closable_(closable)
{ }

void FreehandFactoryHandler::reset()
{
    Handler::reset();
    draggingPoints.clear();
    closed = false;
    shape.reset();
}

ShapePtr FreehandFactoryHandler::createStroke(Editor& editor, const Path& points)
{
    return editor.factory.createFreehand(points, false);
}

void FreehandFactoryHandler::onActivate(Editor& editor)
{
    editor.setCursor("crosshair");
}

void FreehandFactoryHandler::onDeactivate(Editor& editor)
{
    // A stroke cut short by a tool switch is kept or dropped like a released one.
    if (dragging)
        finishStroke(editor);
    // Comes after finishStroke, which still needs shape and draggingPoints; resetting first would
    // leave the insert action open.
    reset();
    editor.setCursor("default");
}

void FreehandFactoryHandler::initialize(Editor& editor, const CanvasPointerEvent&)
{
    auto page = editor.getCurrentPagePtr();
    if (!page)
        return;
    // Points are appended, so a new stroke relies on reset having emptied the list.
    draggingPoints.push_back(dragStartPoint);
    shape = createStroke(editor, draggingPoints);
    editor.transform.startAction(ActionName::INSERT);
    editor.transform.transact([&](Transaction& tx) { operations::addShape(tx, shape, page); });
}

void FreehandFactoryHandler::update(Editor& editor, const CanvasPointerEvent&)
{
    auto page = editor.getCurrentPagePtr();
    if (!page || !shape)
        return;
    draggingPoints.push_back(dragPoint);
    // Only the copy is closed. The raw points stay as drawn, so a stroke that passes near its
    // start opens again when the pointer moves on.
    Path path = draggingPoints;
    // Judged anew on each update from the first and last points alone, so the first short moves
    // after the press count as closed too.
    closed = closable_ && geometry::distance(path.back(), path.front()) <= SNAP_DISTANCE;
    if (closed)
        path.back() = path.front();
    editor.transform.transact([&](Transaction& tx) {
        operations::setPath(tx, shape, path);
        editor.resolveConstraints(tx, page);
    });
}

void FreehandFactoryHandler::finalize(Editor& editor, const CanvasPointerEvent&)
{
    finishStroke(editor);
}

void FreehandFactoryHandler::finishStroke(Editor& editor)
{
    if (!shape)
        return;
    ShapePtr made = shape;
    // Only shape is released here; draggingPoints must survive for the length test below.
    shape.reset();
    // Uses the raw points, so a click has length 0 and is cancelled, while a loop ending at its
    // start counts its full way round.
    if (geometry::pathLength(draggingPoints) < MIN_STROKE_LENGTH) {
        editor.transform.cancelAction();
        return;
    }
    if (editor.transform.action)
        editor.transform.endAction();
    editor.factory.triggerCreate(made);
}

void FreehandFactoryHandler::pointerMove(Editor& editor, const CanvasPointerEvent& e)
{
    if (dragging) {
        // The drag is followed first because update reads dragPoint.
        followDrag(editor, e);
        update(editor, e);
        // The stroke's transaction has repainted the canvas already.
        if (shape && editor.getCurrentPage())
            return;
    }
    // Reached when no drag is running, or when update returned early for want of a shape or page
    // and so painted nothing.
    editor.repaint();
}

} // namespace brivo
