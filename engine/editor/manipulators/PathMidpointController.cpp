/*
 * The press picks a segment and copies the path, and each update rebuilds the path from that copy
 * with one point inserted, so repeated moves never pile up points. The result is reduced, shifted
 * so that it stays in place on screen, and written in a transaction. initialize opens the action
 * that the inherited finalize ends.
 */
#include "engine/editor/manipulators/PathMidpointController.h"

#include "engine/editor/Editor.h"
#include "engine/editor/manipulators/ControlPoint.h"
#include "engine/editor/manipulators/PathPointController.h"
#include "engine/editor/manipulators/Placement.h"
#include "engine/model/Constants.h"
#include "engine/model/Geometry.h"
#include "engine/model/Transaction.h"
#include "engine/model/operations/Operations.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Path.h"

namespace brivo {

PathMidpointController::PathMidpointController(Manipulator* manipulator)
    : Controller(manipulator)
{
    hasHandle = true;
}

bool PathMidpointController::active(Editor& editor, Shape& shape)
{
    return isEditablePathSelection(editor, shape);
}

bool PathMidpointController::mouseIn(Editor& editor, Shape& shape, const CanvasPointerEvent& e)
{
    auto* path = dynamic_cast<PathShape*>(&shape);
    // The event's document point is turned into the shape's local frame, which the handle search
    // expects.
    return path
        && findPathMidpointHandle(editor.canvas, *path, shape.localCoordTransformRev(e.point, true)) >= 0;
}

std::optional<CursorRequest> PathMidpointController::mouseCursor(Editor&, Shape&, const CanvasPointerEvent&)
{
    return CursorRequest { std::string(Cursor::POINTER), 0 };
}

void PathMidpointController::initialize(Editor& editor, Shape& shape, const CanvasPointerEvent&)
{
    auto& path = dynamic_cast<PathShape&>(shape);
    controlPath = path.path;
    // This is -1 when no handle is hit, and update then changes nothing.
    controlPoint = findPathMidpointHandle(editor.canvas, path, dragStartPoint);
    if (controlPoint >= 0 && controlPoint + 1 < int(controlPath.size())) {
        const Point m = geometry::mid(controlPath[controlPoint], controlPath[controlPoint + 1]);
        // What snaps is the middle of the segment, in document coordinates, and not the spot where
        // the pointer went down.
        gridSnapper.setPointToSnap(editor, *this, shape.localCoordTransform(m, true));
    }
    editor.transform.startAction("repath");
}

void PathMidpointController::update(Editor& editor, Shape& shape, const CanvasPointerEvent& e)
{
    gridSnapper.snap(editor, shape, *this);
    if (controlPoint < 0 || controlPoint + 1 >= int(controlPath.size()))
        return;
    auto& path = dynamic_cast<PathShape&>(shape);
    const size_t i = size_t(controlPoint);
    Path next = controlPath;
    const Point m = geometry::mid(controlPath[i], controlPath[i + 1]);
    // With Shift the new point lies in a snapped direction from the segment's start; otherwise it
    // is the middle plus the whole drag. For a segment from (0, 0) to (100, 0) and a drag of (10,
    // 30) it is (60, 30).
    const Point inserted
        = e.shiftDown ? snapDirection(controlPath[i], dragPoint) : Point { m[0] + dx, m[1] + dy };
    next.insert(next.begin() + long(i) + 1, inserted);
    // At the press both deltas are 0 and the point lies on the segment, so it drops out here and
    // the path keeps its form.
    next = geometry::reduceObliquePath(next, STRAIGHT_ANGLE_TOLERANCE);
    // The points stay where they show now, although the rotation centre follows the new box.
    Path wanted;
    // Taken with the shape's present box, before fitPathPosition tries out the new one.
    for (const Point& p : next)
        wanted.push_back(localToCanvas(editor.canvas, shape, p));
    const Point fix = fitPathPosition(editor.canvas, path, next, wanted);
    // The same shift for every point keeps the form of the path.
    next = geometry::movePoints(next, fix[0], fix[1]);
    ObjPtr obj = shape.self();
    ObjPtr page = editor.getCurrentPagePtr();
    editor.transform.transact([&](Transaction& tx) {
        operations::setPath(tx, obj, next);
        if (page)
            editor.resolveConstraints(tx, page);
    });
}

void PathMidpointController::draw(Editor& editor, Shape& shape)
{
    auto* path = dynamic_cast<PathShape*>(&shape);
    if (!path)
        return;
    // Turns the plus signs along with the shape.
    const double angle = screenAngle(editor.canvas, shape);
    for (const Point& p : pathMidpointHandles(*path))
        drawControlPoint(
            editor.canvas, localToCanvas(editor.canvas, shape, p), ControlPointType::CIRCLE_WITH_PLUS, angle);
}

} // namespace brivo
