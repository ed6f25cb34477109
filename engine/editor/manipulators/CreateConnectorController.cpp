/*
 * A press on the handle puts a real connector into the page inside an open action, every later
 * step of the drag rewrites its path and head in a transaction of its own, and the release keeps
 * or cancels the whole action. The connector member carries the object from initialize to update
 * and drawDragging, which both skip it while it is null, so initialize has to come first. Hit test
 * and drawing take the handle's place from the same getControlPoint, so they can't drift apart.
 */
#include "engine/editor/manipulators/CreateConnectorController.h"

#include "engine/editor/Editor.h"
#include "engine/editor/manipulators/ConnectorReconnectController.h"
#include "engine/editor/manipulators/ControlPoint.h"
#include "engine/editor/manipulators/Placement.h"
#include "engine/model/ActionName.h"
#include "engine/model/Constants.h"
#include "engine/model/Transaction.h"
#include "engine/model/operations/Operations.h"
#include "engine/model/shapes/Connector.h"
#include "engine/model/shapes/Page.h"

namespace brivo {

CreateConnectorController::CreateConnectorController(
    Manipulator* manipulator, CreateConnectorControllerOptions options)
    : Controller(manipulator)
    , options(std::move(options))
{
    hasHandle = true;
}

void CreateConnectorController::reset()
{
    Controller::reset();
    // Drops this controller's hold on the last drawn connector, so that a later drag can't go on
    // editing it.
    connector.reset();
}

bool CreateConnectorController::active(Editor& editor, Shape& shape)
{
    const auto& selected = editor.selection.getShapes();
    // The handle belongs to a selection of exactly this one shape, and stays away during a press
    // on an unselected shape or a duplicating drag.
    return editor.options.showCreateConnectorController && selected.size() == 1 && selected[0].get() == &shape
        && shape.connectable && !pointerDownUnselectedShape(editor) && !duplicatedDragging(editor);
}

Point CreateConnectorController::getControlPoint(const Canvas& canvas, const Shape& shape) const
{
    return getControlPointPosition(canvas, shape, options.position, options.distance);
}

bool CreateConnectorController::mouseIn(Editor& editor, Shape& shape, const CanvasPointerEvent& e)
{
    // The handle's local point is carried to canvas pixels, because the pointer's x and y are
    // compared there.
    return hitTestControlPoint(editor.canvas, { e.x, e.y },
        localToCanvas(editor.canvas, shape, getControlPoint(editor.canvas, shape)));
}

std::optional<CursorRequest> CreateConnectorController::mouseCursor(
    Editor&, Shape&, const CanvasPointerEvent&)
{
    return CursorRequest { std::string(Cursor::POINTER), 0 };
}

void CreateConnectorController::initialize(Editor& editor, Shape& shape, const CanvasPointerEvent&)
{
    gridSnapper.setPointToSnap(editor, *this, dragStartPointGCS);
    ObjPtr page = editor.getCurrentPagePtr();
    if (!page)
        return;
    // The tail is bound to the middle of the shape by the anchor { 0.5, 0.5 }, while the head has
    // no target until update finds one.
    connector = editor.factory.createConnector(std::static_pointer_cast<Shape>(shape.self()), { 0.5, 0.5 },
        nullptr, { 0.5, 0.5 }, { dragStartPointGCS, dragPointGCS });
    // The action has to be open before the first transaction, so that the insertion belongs to it
    // and finalize can cancel it together with the later edits.
    editor.transform.startAction(ActionName::INSERT);
    editor.transform.transact([&](Transaction& tx) {
        operations::addShape(tx, connector, page);
        editor.resolveConstraints(tx, page);
    });
}

void CreateConnectorController::update(Editor& editor, Shape& shape, const CanvasPointerEvent&)
{
    // Snapping goes first because the target search and the path below read the drag point it may
    // move.
    gridSnapper.snap(editor, shape, *this);
    ObjPtr page = editor.getCurrentPagePtr();
    if (!connector || !page)
        return;
    // The connector itself is excluded, or its own end under the pointer could be found as the
    // target.
    const auto [target, anchor] = findConnectionTarget(editor, connector.get(), dragPointGCS);
    const Path path { dragStartPointGCS, dragPointGCS };
    editor.transform.transact([&, target = target, anchor = anchor](Transaction& tx) {
        operations::setPath(tx, connector, path);
        // An empty Ref lets the head go again when the pointer leaves a shape, and the anchor then
        // returns to { 0.5, 0.5 }.
        tx.assignRef(connector, "head", target ? Ref(ObjPtr(target)) : Ref());
        tx.assign(connector, "headAnchor", Json::array({ anchor[0], anchor[1] }));
        editor.resolveConstraints(tx, page);
    });
}

void CreateConnectorController::finalize(Editor& editor, Shape&, const CanvasPointerEvent&)
{
    // Without a current page initialize starts no action, and there is nothing to end here.
    if (!editor.transform.action)
        return;
    // A release where the press was draws nothing: no connector, no undo step.
    if (dx == 0 && dy == 0)
        editor.transform.cancelAction();
    else
        editor.transform.endAction();
}

void CreateConnectorController::draw(Editor& editor, Shape& shape)
{
    drawControlPoint(editor.canvas,
        localToCanvas(editor.canvas, shape, getControlPoint(editor.canvas, shape)),
        ControlPointType::FILLED_CIRCLE);
}

void CreateConnectorController::drawDragging(Editor& editor, Shape&, const CanvasPointerEvent&)
{
    if (connector)
        drawConnectorEnds(editor.canvas, *connector);
}

} // namespace brivo
