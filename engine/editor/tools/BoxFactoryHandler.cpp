/*
 * Runs the press, move and release of a tool that drags out a box, with a real shape on the page
 * from the press on. initialize snaps the press point, asks the subclass for a shape and opens an
 * insert action; update rewrites the shape's bounds from the two drag points; finishCreation
 * closes or cancels that action. The member shape links these steps: while it is null, update and
 * finishCreation do nothing.
 */
#include "engine/editor/tools/BoxFactoryHandler.h"

#include "engine/editor/Editor.h"
#include "engine/model/ActionName.h"
#include "engine/model/Geometry.h"
#include "engine/model/Transaction.h"
#include "engine/model/operations/Operations.h"
#include "engine/model/shapes/Page.h"

#include <algorithm>
#include <cmath>

namespace brivo {

namespace {

const double MIN_SIZE = 2;

// The second corner moved out to the larger side, towards the pointer.
Point squared(const Point& a, const Point& b)
{
    // From (10, 10) to (40, -10) the spans are 30 and 20, so side is 30 and the corner becomes
    // (40, -20). An axis with no movement grows in the positive direction.
    double side = std::max(std::abs(b[0] - a[0]), std::abs(b[1] - a[1]));
    return { a[0] + (b[0] < a[0] ? -side : side), a[1] + (b[1] < a[1] ? -side : side) };
}

} // namespace

BoxFactoryHandler::BoxFactoryHandler(std::string id, bool squareWithShift)
    : Handler(std::move(id))
    , snapper(true, true)
    , squareWithShift_(squareWithShift)
{ }

void BoxFactoryHandler::reset()
{
    Handler::reset();
    shape.reset();
}

void BoxFactoryHandler::onActivate(Editor& editor)
{
    snapper.setReferences(editor);
    editor.setCursor("crosshair");
}

void BoxFactoryHandler::onDeactivate(Editor& editor)
{
    // A creation cut short by a tool switch is settled, never left half made.
    if (dragging && shape)
        finishCreation(editor);
    reset();
    editor.setCursor("default");
}

void BoxFactoryHandler::onActionPerformed(Editor& editor)
{
    snapper.setReferences(editor);
}

void BoxFactoryHandler::updateHovering(Editor& editor, const CanvasPointerEvent& e)
{
    // The returned shift is dropped, since hovering moves nothing; drawHovering then draws the
    // snapper.
    snapper.snap(editor, e.point);
}

void BoxFactoryHandler::initialize(Editor& editor, const CanvasPointerEvent&)
{
    if (auto shift = snapper.snap(editor, dragStartPoint))
        dragStartPoint = geometry::move(dragStartPoint, (*shift)[0], (*shift)[1]);
    auto page = editor.getCurrentPagePtr();
    // Without a page no action is opened and shape stays null, which the later steps check.
    if (!page)
        return;
    shape = createShape(editor, geometry::normalizeRect({ dragStartPoint, dragPoint }));
    // The action stays open across the moves, so adding, resizing and adopting all belong to it.
    editor.transform.startAction(ActionName::INSERT);
    editor.transform.transact([&](Transaction& tx) { operations::addShape(tx, shape, page); });
}

void BoxFactoryHandler::update(Editor& editor, const CanvasPointerEvent& e)
{
    if (auto shift = snapper.snap(editor, dragPoint)) {
        dragPoint = geometry::move(dragPoint, (*shift)[0], (*shift)[1]);
        snapper.guidePoints = geometry::rectToPolygon({ dragStartPoint, dragPoint }, false);
    }
    auto page = editor.getCurrentPagePtr();
    if (!page || !shape)
        return;
    // The squared corner is kept local; dragPoint itself stays at the snapped pointer position.
    Point corner = squareWithShift_ && e.shiftDown ? squared(dragStartPoint, dragPoint) : dragPoint;
    Rect r = geometry::normalizeRect({ dragStartPoint, corner });
    editor.transform.transact([&](Transaction& tx) {
        tx.assign(shape, "left", r[0][0]);
        tx.assign(shape, "top", r[0][1]);
        tx.assign(shape, "width", r[1][0] - r[0][0]);
        tx.assign(shape, "height", r[1][1] - r[0][1]);
        // Constraints are resolved after the four assignments, so they work on the complete new
        // bounds.
        editor.resolveConstraints(tx, page);
    });
}

void BoxFactoryHandler::finalize(Editor& editor, const CanvasPointerEvent&)
{
    finishCreation(editor);
}

void BoxFactoryHandler::finishCreation(Editor& editor)
{
    if (!shape)
        return;
    ShapePtr made = shape;
    // Both sides must be below the minimum to drop the shape: 1 x 50 is kept, 1 x 1 is cancelled.
    if (made->width < MIN_SIZE && made->height < MIN_SIZE) {
        shape.reset();
        editor.transform.cancelAction();
        return;
    }
    editor.transform.transact([&](Transaction& tx) { adopt(editor, tx); });
    // Cleared only after the transaction, because an adopt override may read shape, as the frame
    // tool's does. The local made keeps the shape for triggerCreate.
    shape.reset();
    if (editor.transform.action)
        editor.transform.endAction();
    editor.factory.triggerCreate(made);
}

void BoxFactoryHandler::drawHovering(Editor& editor, const CanvasPointerEvent&)
{
    snapper.draw(editor);
}

void BoxFactoryHandler::drawDragging(Editor& editor, const CanvasPointerEvent&)
{
    snapper.draw(editor);
}

} // namespace brivo
