/*
 * Moves one point of a path, starting each update from the copy made at the press, so the whole
 * drag is applied once and rounding can't add up. The point is found in initialize, snapped and
 * placed in update, and the path is then reduced and written within the action that the inherited
 * finalize ends. snapDirection and isEditablePathSelection also serve the midpoint controller.
 */
#include "engine/editor/manipulators/PathPointController.h"

#include "engine/editor/Editor.h"
#include "engine/editor/manipulators/ControlPoint.h"
#include "engine/editor/manipulators/Placement.h"
#include "engine/model/Constants.h"
#include "engine/model/Geometry.h"
#include "engine/model/Transaction.h"
#include "engine/model/operations/Operations.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Path.h"

#include <cmath>
#include <numbers>

namespace brivo {

Point snapDirection(const Point& base, const Point& q)
{
    const double d = geometry::distance(base, q);
    const double degrees = std::atan2(q[1] - base[1], q[0] - base[0]) * 180 / std::numbers::pi;
    // Rounds the angle to the nearest step and keeps the length. From (0, 0), the point (10, 4)
    // lies at about 21.8 degrees and 10.77 away; 21.8 / 15 rounds to 1, so it lands at 15 degrees,
    // about (10.40, 2.79). If q equals base the distance is 0 and base comes back.
    const double snapped
        = roundHalfUp(degrees / ROTATION_SNAP_ANGLE) * ROTATION_SNAP_ANGLE * std::numbers::pi / 180;
    return { base[0] + d * std::cos(snapped), base[1] + d * std::sin(snapped) };
}

bool isEditablePathSelection(Editor& editor, Shape& shape)
{
    const auto& selected = editor.selection.getShapes();
    if (selected.size() != 1 || selected[0].get() != &shape)
        return false;
    auto* path = dynamic_cast<PathShape*>(&shape);
    return path && path->pathEditable && !Controller::pointerDownUnselectedShape(editor)
        && !Controller::duplicatedDragging(editor);
}

PathPointController::PathPointController(Manipulator* manipulator, PathPointControllerOptions options)
    : Controller(manipulator)
    , options(options)
{
    hasHandle = true;
}

bool PathPointController::active(Editor& editor, Shape& shape)
{
    return isEditablePathSelection(editor, shape);
}

bool PathPointController::mouseIn(Editor& editor, Shape& shape, const CanvasPointerEvent& e)
{
    auto* path = dynamic_cast<PathShape*>(&shape);
    if (!path)
        return false;
    const int i = findPathPointHandle(editor.canvas, *path, shape.localCoordTransformRev(e.point, true));
    if (i < 0)
        return false;
    // With the end points excepted, a hit on the first or last index doesn't count, and the press
    // is left to another controller.
    return !options.exceptEndPoints || (i != 0 && i != int(path->path.size()) - 1);
}

std::optional<CursorRequest> PathPointController::mouseCursor(Editor&, Shape&, const CanvasPointerEvent&)
{
    return CursorRequest { std::string(Cursor::POINTER), 0 };
}

void PathPointController::initialize(Editor& editor, Shape& shape, const CanvasPointerEvent&)
{
    auto& path = dynamic_cast<PathShape&>(shape);
    // A miss gives -1, which becomes point 0, so the index can be turned into a size_t in update.
    controlPoint = std::max(0, findPathPointHandle(editor.canvas, path, dragStartPoint));
    controlPath = path.path;
    if (controlPoint < int(controlPath.size()))
        gridSnapper.setPointToSnap(editor, *this, shape.localCoordTransform(controlPath[controlPoint], true));
    editor.transform.startAction("repath");
}

void PathPointController::update(Editor& editor, Shape& shape, const CanvasPointerEvent& e)
{
    gridSnapper.snap(editor, shape, *this);
    // Also stops an empty path, for which size() - 1 below would wrap around.
    if (controlPoint >= int(controlPath.size()))
        return;
    Path next = controlPath;
    const size_t i = size_t(controlPoint), last = next.size() - 1;
    // The direction is measured from the previous point; point 0 has none and moves freely even
    // with Shift.
    if (e.shiftDown && i > 0) {
        next[i] = snapDirection(controlPath[i - 1], dragPoint);
    } else {
        next[i] = { controlPath[i][0] + dx, controlPath[i][1] + dy };
        // An end that comes near the other takes over its exact coordinates, so the two coincide.
        // The distance is in local units, and last > 0 keeps a single point from being compared
        // with itself.
        if (i == 0 && last > 0 && geometry::distance(next[0], next[last]) < SNAP_DISTANCE)
            next[0] = next[last];
        else if (i == last && last > 0 && geometry::distance(next[last], next[0]) < SNAP_DISTANCE)
            next[last] = next[0];
    }
    // Reducing may remove points and shift the indices. controlPoint stays valid because the next
    // update begins again with controlPath.
    next = geometry::reduceObliquePath(next, STRAIGHT_ANGLE_TOLERANCE);
    ObjPtr obj = shape.self();
    ObjPtr page = editor.getCurrentPagePtr();
    editor.transform.transact([&](Transaction& tx) {
        operations::setPath(tx, obj, next);
        if (page)
            editor.resolveConstraints(tx, page);
    });
}

void PathPointController::draw(Editor& editor, Shape& shape)
{
    auto* path = dynamic_cast<PathShape*>(&shape);
    // The same minimum as in findPathPointHandle, so no handle shows that can't be hit.
    if (!path || path->path.size() < 2)
        return;
    const size_t n = path->path.size();
    for (size_t i = 0; i < n; ++i) {
        if (options.exceptEndPoints && (i == 0 || i == n - 1))
            continue;
        drawControlPoint(
            editor.canvas, localToCanvas(editor.canvas, shape, path->path[i]), ControlPointType::CIRCLE);
    }
    // Drawn last to lie over the plain circles at the shared end.
    if (path->isClosed())
        drawControlPoint(editor.canvas, localToCanvas(editor.canvas, shape, path->path[0]),
            ControlPointType::FILLED_CIRCLE);
}

} // namespace brivo
