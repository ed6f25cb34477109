/*
 * Drags out a connector that is on the page from the press on and may attach to a shape at either
 * end. initialize looks up the tail target, builds the connector and opens an insert action;
 * update looks up the head target again and writes path, head and anchor in one transaction;
 * finishConnector keeps or cancels the result. A release and a tool switch during a drag both end
 * in finishConnector, which needs shape still set, so reset has to come after it.
 */
#include "engine/editor/tools/ConnectorFactoryHandler.h"

#include "engine/editor/Editor.h"
#include "engine/editor/manipulators/ConnectorReconnectController.h"
#include "engine/editor/manipulators/ControlPoint.h"
#include "engine/editor/manipulators/Manipulator.h"
#include "engine/editor/manipulators/Placement.h"
#include "engine/editor/tools/LineFactoryHandler.h"
#include "engine/model/ActionName.h"
#include "engine/model/Geometry.h"
#include "engine/model/Transaction.h"
#include "engine/model/operations/Operations.h"
#include "engine/model/shapes/Connector.h"
#include "engine/model/shapes/Page.h"

namespace brivo {

namespace {
const double MIN_CONNECTOR_LENGTH = 2;
}

ConnectorFactoryHandler::ConnectorFactoryHandler()
    : Handler("Connector")
{ }

void ConnectorFactoryHandler::reset()
{
    Handler::reset();
    tailEnd.reset();
    tailAnchor = { 0.5, 0.5 };
    headEnd.reset();
    headAnchor = { 0.5, 0.5 };
    shape.reset();
}

void ConnectorFactoryHandler::onActivate(Editor& editor)
{
    snapper.setReferences(editor);
    editor.setCursor("crosshair");
}

void ConnectorFactoryHandler::onDeactivate(Editor& editor)
{
    // A connector cut short by a tool switch is kept or dropped like a released one.
    if (dragging)
        finishConnector(editor);
    reset();
    editor.setCursor("default");
}

void ConnectorFactoryHandler::onActionPerformed(Editor& editor)
{
    snapper.setReferences(editor);
}

void ConnectorFactoryHandler::updateHovering(Editor& editor, const CanvasPointerEvent& e)
{
    snapper.snap(editor, e.point);
}

void ConnectorFactoryHandler::initialize(Editor& editor, const CanvasPointerEvent&)
{
    if (auto shift = snapper.snap(editor, dragStartPoint))
        dragStartPoint = geometry::move(dragStartPoint, (*shift)[0], (*shift)[1]);
    auto page = editor.getCurrentPagePtr();
    // Leaving here keeps shape null, and update and finishConnector then return without touching a
    // transaction.
    if (!page)
        return;
    // The target is looked up after snapping, so the tail attaches to what lies under the
    // corrected press point.
    std::tie(tailEnd, tailAnchor) = findConnectionTarget(editor.canvas, *page, nullptr, dragStartPoint);
    shape = editor.factory.createConnector(
        tailEnd, tailAnchor, nullptr, { 0.5, 0.5 }, { dragStartPoint, dragPoint });
    editor.transform.startAction(ActionName::INSERT);
    editor.transform.transact([&](Transaction& tx) { operations::addShape(tx, shape, page); });
}

void ConnectorFactoryHandler::update(Editor& editor, const CanvasPointerEvent& e)
{
    if (auto shift = snapper.snap(editor, dragPoint)) {
        dragPoint = geometry::move(dragPoint, (*shift)[0], (*shift)[1]);
        snapper.guidePoints = geometry::rectToPolygon({ dragStartPoint, dragPoint }, false);
    }
    // The angle is constrained after snapping, so with Shift held it has the last word on
    // dragPoint, and the head target below is looked up at the turned point.
    if (e.shiftDown)
        dragPoint = constrainAngle(dragStartPoint, dragPoint);
    auto page = editor.getCurrentPagePtr();
    if (!page || !shape)
        return;
    std::tie(headEnd, headAnchor) = findConnectionTarget(editor.canvas, *page, shape.get(), dragPoint);
    auto* connector = static_cast<Connector*>(shape.get());
    // Works on a copy and hands it to setPath, so the connector's own path changes only inside the
    // transaction.
    Path path = connector->path;
    // Guarantees two separate ends before the last one is overwritten. An empty path becomes
    // start, start and then start, dragPoint; with a single point, writing to back() would move
    // the tail instead.
    if (path.size() < 2)
        path.resize(2, dragStartPoint);
    path.back() = dragPoint;
    editor.transform.transact([&](Transaction& tx) {
        operations::setPath(tx, shape, path);
        // The head is written on every update that gets this far: an empty Ref detaches it once
        // the pointer has left a shape it was over before.
        tx.assignRef(shape, "head", headEnd ? Ref(ObjPtr(headEnd)) : Ref());
        tx.assign(shape, "headAnchor", Json::array({ headAnchor[0], headAnchor[1] }));
        // Resolved last, so the constraints see the new path together with the new head and
        // anchor.
        editor.resolveConstraints(tx, page);
    });
}

void ConnectorFactoryHandler::finalize(Editor& editor, const CanvasPointerEvent&)
{
    finishConnector(editor);
}

void ConnectorFactoryHandler::finishConnector(Editor& editor)
{
    if (!shape)
        return;
    ShapePtr made = shape;
    shape.reset();
    // Measures along the route, not straight between the ends, so a route that winds back near its
    // start is still kept. A length of exactly 2 is kept too.
    if (geometry::pathLength(static_cast<Connector*>(made.get())->path) < MIN_CONNECTOR_LENGTH) {
        editor.transform.cancelAction();
        return;
    }
    if (editor.transform.action)
        editor.transform.endAction();
    editor.factory.triggerCreate(made);
}

void ConnectorFactoryHandler::drawHovering(Editor& editor, const CanvasPointerEvent& e)
{
    if (tailEnd && tailEnd->connectable)
        drawShapeHovering(editor, *tailEnd, e);
    snapper.draw(editor);
}

void ConnectorFactoryHandler::drawDragging(Editor& editor, const CanvasPointerEvent& e)
{
    if (tailEnd && tailEnd->connectable)
        drawShapeHovering(editor, *tailEnd, e);
    if (headEnd && headEnd->connectable)
        drawShapeHovering(editor, *headEnd, e);
    // The cast gives null for a null shape as well, so nothing is drawn at the ends before a
    // connector exists.
    if (auto* connector = dynamic_cast<Connector*>(shape.get()); connector && connector->path.size() >= 2)
        drawConnectorEnds(editor.canvas, *connector);
    snapper.draw(editor);
}

} // namespace brivo
