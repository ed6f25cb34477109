/*
 * Drags a whole connector by its line. initialize remembers the shapes at both ends and the path
 * at the press; each update shifts that path by the total drag, checks whether each end still
 * lands on its remembered shape, and writes path, ends, anchors and parent in one transaction. An
 * end that leaves its shape is detached, and is attached again if the same drag brings it back,
 * because the remembered shapes are kept until finalize.
 */
#include "engine/editor/manipulators/ConnectorMoveController.h"

#include "engine/editor/Editor.h"
#include "engine/editor/manipulators/AxisLock.h"
#include "engine/editor/manipulators/BoxMoveController.h"
#include "engine/editor/manipulators/ConnectorReconnectController.h"
#include "engine/editor/manipulators/Placement.h"
#include "engine/model/Constants.h"
#include "engine/model/Geometry.h"
#include "engine/model/Transaction.h"
#include "engine/model/operations/Operations.h"
#include "engine/model/shapes/Connector.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/ShapeTables.h"

namespace brivo {
namespace {

ShapePtr ptrOf(Shape* s)
{
    // The shared pointer keeps the end shape alive for the length of the drag; null stands for an
    // end attached to nothing.
    return s ? std::static_pointer_cast<Shape>(s->self()) : nullptr;
}

} // namespace

ConnectorMoveController::ConnectorMoveController(Manipulator* manipulator)
    : Controller(manipulator)
{ }

void ConnectorMoveController::reset()
{
    Controller::reset();
    container = nullptr;
}

bool ConnectorMoveController::active(Editor& editor, Shape& shape)
{
    const auto& selected = editor.selection.getShapes();
    return selected.size() == 1 && selected[0].get() == &shape && dynamic_cast<Connector*>(&shape)
        && shape.movable != Movable::NONE;
}

std::optional<CursorRequest> ConnectorMoveController::mouseCursor(Editor&, Shape&, const CanvasPointerEvent&)
{
    return CursorRequest { std::string(Cursor::MOVE), 0 };
}

void ConnectorMoveController::initialize(Editor& editor, Shape& shape, const CanvasPointerEvent&)
{
    auto& c = dynamic_cast<Connector&>(shape);
    shiftMove = "none";
    initialHead = ptrOf(c.headShape());
    initialTail = ptrOf(c.tailShape());
    gridSnapper.setPointToSnap(editor, *this, { shape.left, shape.top });
    // Snapping to other shapes is used only when at least one end is free; a connector attached at
    // both ends snaps to the grid alone.
    snaps_ = !initialHead || !initialTail;
    if (snaps_) {
        moveSnapper.setRectToSnap(editor, shape, shape.getBoundingRect());
        moveSnapper.setReferencePoints(editor, withDescendants({ &shape }));
    }
    // This path is the fixed base of the drag. Updates read it without changing it, so each one
    // can apply the full distance again.
    controlPath = pathWithAnchorPoints(c);
    editor.transform.startAction("repath");
}

void ConnectorMoveController::update(Editor& editor, Shape& shape, const CanvasPointerEvent& e)
{
    if (dxStepGCS == 0 && dyStepGCS == 0)
        return;
    snapMoveStep(editor, shape, *this, gridSnapper, snaps_ ? &moveSnapper : nullptr, shiftMove, e.shiftDown);
    // The total since the press is used, not the step, because it is added to the path of the
    // press. After steps of 3 and 4 the path is shifted by 7 once.
    double mx = dx, my = dy;
    if (shape.movable == Movable::VERT)
        mx = 0;
    if (shape.movable == Movable::HORZ)
        my = 0;

    container = findContainerAt(editor, dragPointGCS, { &shape });
    if (container && !canContainShape(*container, shape))
        container = nullptr;
    // The ends are read with front() and back() below, which need a path with points.
    if (controlPath.empty() || (mx == 0 && my == 0))
        return;
    const Path next = geometry::movePoints(controlPath, mx, my);
    // Only the shape that held this end at the press is accepted, so a move does not connect the
    // line to some other shape it passes over. Any other result leaves the end free, with its
    // anchor at the middle value 0.5, 0.5.
    auto end = [&](const Point& local, const ShapePtr& initial) -> std::pair<ShapePtr, Point> {
        auto [target, anchor] = findConnectionTarget(editor, &shape, shape.localCoordTransform(local, true));
        if (initial && target == initial)
            return { target, anchor };
        return { nullptr, { 0.5, 0.5 } };
    };
    // The head is the last point of the path and the tail the first; swapping them would test each
    // end against the wrong shape.
    const auto [head, headAnchor] = end(next.back(), initialHead);
    const auto [tail, tailAnchor] = end(next.front(), initialTail);
    ObjPtr obj = shape.self();
    ObjPtr page = editor.getCurrentPagePtr();
    if (!page)
        return;
    ObjPtr into = container ? ObjPtr(container) : page;
    editor.transform.transact(
        [&, head = head, tail = tail, headAnchor = headAnchor, tailAnchor = tailAnchor](Transaction& tx) {
            operations::setPath(tx, obj, next);
            tx.assignRef(obj, "head", head ? Ref(ObjPtr(head)) : Ref());
            tx.assignRef(obj, "tail", tail ? Ref(ObjPtr(tail)) : Ref());
            tx.assign(obj, "headAnchor", Json::array({ headAnchor[0], headAnchor[1] }));
            tx.assign(obj, "tailAnchor", Json::array({ tailAnchor[0], tailAnchor[1] }));
            // The parent is changed only when it differs, so steps inside the same container do
            // not reparent the connector again.
            if (shape.parent != into.get())
                operations::changeParent(tx, obj, into);
            // The constraints are resolved once path, ends and parent are all written, so they do
            // not work from a half-updated connector.
            editor.resolveConstraints(tx, page);
        });
}

void ConnectorMoveController::finalize(Editor& editor, Shape& shape, const CanvasPointerEvent& e)
{
    Controller::finalize(editor, shape, e);
    // Letting go of the end shapes here stops the drag from keeping them alive after it has ended.
    initialHead = initialTail = nullptr;
}

void ConnectorMoveController::drawDragging(Editor& editor, Shape&, const CanvasPointerEvent& e)
{
    drawContainerHovering(editor, container, e);
    if (snaps_)
        moveSnapper.draw(editor);
}

} // namespace brivo
