/*
 * Fades shapes hit by the pointer during a stroke and deletes them together at the release.
 * initialize opens a delete action, addToDeletingShapes fades and records at most one new shape
 * per pointer position, and finalize deletes the recorded list and closes the action. Fading and
 * deletion share that action, so cancelling it on a tool switch covers the fades made so far.
 */
#include "engine/editor/tools/EraserHandler.h"

#include "engine/editor/Editor.h"
#include "engine/model/Constants.h"
#include "engine/model/Transaction.h"
#include "engine/model/operations/Operations.h"
#include "engine/model/shapes/Page.h"

#include <algorithm>

namespace brivo {

EraserHandler::EraserHandler()
    : Handler("Eraser", HandlerOptions { true })
{ }

void EraserHandler::reset()
{
    Handler::reset();
    dx = 0;
    dy = 0;
    deletingShapes.clear();
}

void EraserHandler::onActivate(Editor& editor)
{
    editor.setCursor(Cursor::CROSSHAIR);
}

void EraserHandler::onDeactivate(Editor& editor)
{
    // A stroke left unfinished must not leave shapes faded.
    if (dragging && editor.transform.action)
        editor.transform.cancelAction();
    reset();
    editor.setCursor(Cursor::DEFAULT);
}

void EraserHandler::addToDeletingShapes(Editor& editor, const Point& point)
{
    ObjPtr page = editor.getCurrentPagePtr();
    if (!page)
        return;
    ShapePtr shape = editor.getShapeAt(point);
    // A shape already recorded is skipped; otherwise a second hit would fade it again, from 0.15
    // to 0.0225 for one that began at 1.
    if (!shape || std::find(deletingShapes.begin(), deletingShapes.end(), shape) != deletingShapes.end())
        return;
    // Scales the shape's own opacity, so 0.8 becomes 0.12 and translucent shapes stay fainter than
    // opaque ones.
    const double faded = shape->opacity * 0.15;
    editor.transform.transact([&](Transaction& tx) {
        tx.assign(shape, "opacity", faded);
        editor.resolveConstraints(tx, page);
    });
    deletingShapes.push_back(shape);
}

void EraserHandler::initialize(Editor& editor, const CanvasPointerEvent&)
{
    // Must come before the first hit test, whose fade belongs inside the action.
    editor.transform.startAction("delete");
    addToDeletingShapes(editor, dragStartPoint);
}

void EraserHandler::update(Editor& editor, const CanvasPointerEvent&)
{
    dx = dragPoint[0] - dragStartPoint[0];
    dy = dragPoint[1] - dragStartPoint[1];
    addToDeletingShapes(editor, dragPoint);
}

void EraserHandler::finalize(Editor& editor, const CanvasPointerEvent&)
{
    ObjPtr page = editor.getCurrentPagePtr();
    if (page && !deletingShapes.empty()) {
        const std::vector<ObjPtr> shapes(deletingShapes.begin(), deletingShapes.end());
        editor.transform.transact([&](Transaction& tx) {
            operations::deleteShapes(tx, editor.store.root, page, shapes);
            editor.resolveConstraints(tx, page);
        });
    }
    // Stands outside the test above, so a stroke that hit nothing closes its action too.
    if (editor.transform.action)
        editor.transform.endAction();
}

} // namespace brivo
