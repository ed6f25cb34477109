/*
 * Lets the user drag either end of the single selected connector. The press picks the end and
 * captures the path; each move rebuilds the path from that capture, looks for a shape under the
 * dragged point, and writes path, attachment and anchor together. The "reconnect" action opened at
 * the press stays open across the moves until the inherited finalize ends it. The drawing
 * functions read the connector itself, so they show what the last update wrote.
 */
#include "engine/editor/manipulators/ConnectorReconnectController.h"

#include "engine/editor/Editor.h"
#include "engine/editor/manipulators/ControlPoint.h"
#include "engine/editor/manipulators/Manipulator.h"
#include "engine/editor/manipulators/ManipulatorManager.h"
#include "engine/editor/manipulators/PathPointController.h"
#include "engine/editor/manipulators/Placement.h"
#include "engine/model/Constants.h"
#include "engine/model/Transaction.h"
#include "engine/model/operations/Operations.h"
#include "engine/model/shapes/Connector.h"
#include "engine/model/shapes/Page.h"

namespace brivo {

Path pathWithAnchorPoints(const Connector& c)
{
    Path p = c.path;
    // front() and back() are undefined on an empty path, so it is returned as it is.
    if (p.empty())
        return p;
    if (c.tailShape())
        p.front() = c.getTailAnchorPoint();
    if (c.headShape())
        p.back() = c.getHeadAnchorPoint();
    return p;
}

ConnectorReconnectController::ConnectorReconnectController(Manipulator* manipulator)
    : Controller(manipulator)
{
    hasHandle = true;
}

bool ConnectorReconnectController::active(Editor& editor, Shape& shape)
{
    const auto& selected = editor.selection.getShapes();
    return selected.size() == 1 && selected[0].get() == &shape && dynamic_cast<Connector*>(&shape)
        && !pointerDownUnselectedShape(editor) && !duplicatedDragging(editor);
}

// Replaces the base test of the shape's body: only a hit on one of the two end handles starts a
// drag. That is why initialize can take the head whenever the tail isn't hit.
bool ConnectorReconnectController::mouseIn(Editor& editor, Shape& shape, const CanvasPointerEvent& e)
{
    auto* c = dynamic_cast<Connector*>(&shape);
    if (!c || c->path.empty())
        return false;
    const Point p { e.x, e.y };
    return hitTestControlPoint(editor.canvas, p, editor.canvas.globalCoordTransform(c->getTailAnchorPoint()))
        || hitTestControlPoint(editor.canvas, p, editor.canvas.globalCoordTransform(c->getHeadAnchorPoint()));
}

std::optional<CursorRequest> ConnectorReconnectController::mouseCursor(
    Editor&, Shape&, const CanvasPointerEvent&)
{
    return CursorRequest { std::string(Cursor::POINTER), 0 };
}

void ConnectorReconnectController::initialize(Editor& editor, Shape& shape, const CanvasPointerEvent& e)
{
    auto& c = dynamic_cast<Connector&>(shape);
    const Point p { e.x, e.y };
    // The tail is tested first, so it wins where the two handles overlap.
    const bool tail
        = hitTestControlPoint(editor.canvas, p, editor.canvas.globalCoordTransform(c.getTailAnchorPoint()));
    controlPath = pathWithAnchorPoints(c);
    // On a path of four points this gives 0 for the tail and 3 for the head.
    controlPoint = tail ? 0 : int(controlPath.size()) - 1;
    gridSnapper.setPointToSnap(editor, *this, dragStartPointGCS);
    editor.transform.startAction("reconnect");
}

void ConnectorReconnectController::update(Editor& editor, Shape& shape, const CanvasPointerEvent& e)
{
    gridSnapper.snap(editor, shape, *this);
    auto& c = dynamic_cast<Connector&>(shape);
    // Two points are needed because the shift case reads the dragged end's neighbour; with fewer,
    // size() - 2 would index outside the path.
    if (controlPath.size() < 2 || controlPoint < 0)
        return;
    const bool head = controlPoint != 0;
    Point at = dragPoint;
    // With shift, the direction is taken from the point next to the dragged end: index 2 of four
    // points for the head, index 1 for the tail.
    if (e.shiftDown)
        at = snapDirection(head ? controlPath[controlPath.size() - 2] : controlPath[1], at);
    auto [target, anchor] = findConnectionTarget(editor, &shape, shape.localCoordTransform(at, true));
    // The two ends never hold the same shape.
    if (target && target.get() == (head ? c.tailShape() : c.headShape())) {
        // Without a target the end counts as free, so it follows the pointer below instead of
        // attaching.
        target = nullptr;
        anchor = { 0.5, 0.5 };
    }
    // Each move starts again from the path at the press, so earlier moves leave no trace. With a
    // target the dragged end keeps its captured point here, and the reference and anchor carry the
    // attachment.
    Path next = controlPath;
    if (!target)
        (head ? next.back() : next.front()) = at;
    ObjPtr obj = shape.self();
    ObjPtr page = editor.getCurrentPagePtr();
    editor.transform.transact([&, target = target, anchor = anchor](Transaction& tx) {
        operations::setPath(tx, obj, next);
        // An empty Ref detaches the end. The constraints are resolved last, once path, reference
        // and anchor are all written.
        tx.assignRef(obj, head ? "head" : "tail", target ? Ref(ObjPtr(target)) : Ref());
        tx.assign(obj, head ? "headAnchor" : "tailAnchor", Json::array({ anchor[0], anchor[1] }));
        if (page)
            editor.resolveConstraints(tx, page);
    });
}

void drawConnectorEnds(Canvas& canvas, const Connector& c)
{
    if (c.path.empty())
        return;
    const Point tail = canvas.globalCoordTransform(c.getTailAnchorPoint());
    const Point head = canvas.globalCoordTransform(c.getHeadAnchorPoint());
    // Lines go first so that the handles are painted over their ends.
    drawDashedGuideLine(canvas, tail, localToCanvas(canvas, c, c.path.front()));
    drawDashedGuideLine(canvas, head, localToCanvas(canvas, c, c.path.back()));
    drawControlPoint(
        canvas, tail, c.tailShape() ? ControlPointType::FILLED_CIRCLE : ControlPointType::CIRCLE);
    drawControlPoint(
        canvas, head, c.headShape() ? ControlPointType::FILLED_CIRCLE : ControlPointType::CIRCLE);
}

void ConnectorReconnectController::draw(Editor& editor, Shape& shape)
{
    if (auto* c = dynamic_cast<Connector*>(&shape))
        drawConnectorEnds(editor.canvas, *c);
}

void ConnectorReconnectController::drawDragging(Editor& editor, Shape& shape, const CanvasPointerEvent& e)
{
    draw(editor, shape);
    auto* c = dynamic_cast<Connector*>(&shape);
    // update has already run for this event, so this is the shape the end is attached to now, or
    // null while it is free.
    Shape* end = c ? (controlPoint == 0 ? c->tailShape() : c->headShape()) : nullptr;
    if (end && end->connectable)
        if (Manipulator* m = ManipulatorManager::getInstance().get(end->type))
            m->drawHovering(editor, *end, e);
}

} // namespace brivo
