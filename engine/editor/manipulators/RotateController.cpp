/*
 * Turns a single selected shape by dragging a handle around the centre of its enclosure. Hit
 * testing and drawing map the same local handle point to the canvas, so the clickable spot and the
 * circle coincide. Each update measures the angle from the handle to the drag point, adds it to
 * the current rotation, rounds it and resolves the page's constraints in the same transaction.
 */
#include "engine/editor/manipulators/RotateController.h"

#include "engine/editor/Editor.h"
#include "engine/editor/manipulators/ControlPoint.h"
#include "engine/editor/manipulators/Placement.h"
#include "engine/model/Constants.h"
#include "engine/model/Geometry.h"
#include "engine/model/Transaction.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Path.h"

#include <cmath>

namespace brivo {
namespace {

namespace CP = ControllerPosition;

// Offsets are in degrees from the top handle, positive towards the right; the top and any unknown
// position give 0.
double cursorOffset(std::string_view position)
{
    if (position == CP::BOTTOM)
        return 180;
    if (position == CP::LEFT)
        return -90;
    if (position == CP::RIGHT)
        return 90;
    if (position == CP::LEFT_TOP)
        return -45;
    if (position == CP::RIGHT_TOP)
        return 45;
    if (position == CP::RIGHT_BOTTOM)
        return 135;
    if (position == CP::LEFT_BOTTOM)
        return -135;
    return 0;
}

} // namespace

double normalizeDegrees(double a)
{
    if (!std::isfinite(a))
        return 0;
    // fmod keeps the sign of its input, so -30 stays -30 and needs the added turn to become 330.
    double r = std::fmod(a, 360);
    if (r < 0)
        r += 360;
    // Adding 360 to a tiny negative remainder can round to exactly 360, which has to come out as
    // 0.
    return r >= 360 ? r - 360 : r;
}

double RotateController::roundRotation(double r, bool snap)
{
    // Rounding comes after normalizing, so 360 is a possible result. With snap, 352 gives 23
    // steps, or 345, while 353 gives 24 steps, or 360.
    double out = roundHalfUp(normalizeDegrees(r));
    if (snap)
        out = roundHalfUp(out / ROTATION_SNAP_ANGLE) * ROTATION_SNAP_ANGLE;
    return out;
}

RotateController::RotateController(Manipulator* manipulator, RotateControllerOptions options)
    : Controller(manipulator)
    , options(std::move(options))
{
    hasHandle = true;
}

Point RotateController::getControlPoint(const Canvas& canvas, const Shape& shape) const
{
    return getControlPointPosition(canvas, shape, options.position, options.distance);
}

bool RotateController::active(Editor& editor, Shape& shape)
{
    const auto& selected = editor.selection.getShapes();
    if (selected.size() != 1 || selected[0].get() != &shape)
        return false;
    if (!shape.rotatable || pointerDownUnselectedShape(editor) || duplicatedDragging(editor))
        return false;
    // A path of two points, or one whose points are editable, gets no rotate handle.
    if (auto* path = dynamic_cast<PathShape*>(&shape); path && (path->path.size() == 2 || path->pathEditable))
        return false;
    return true;
}

bool RotateController::mouseIn(Editor& editor, Shape& shape, const CanvasPointerEvent& e)
{
    const Point handle = localToCanvas(editor.canvas, shape, getControlPoint(editor.canvas, shape));
    return hitTestControlPoint(editor.canvas, { e.x, e.y }, handle, 0);
}

std::optional<CursorRequest> RotateController::mouseCursor(
    Editor& editor, Shape& shape, const CanvasPointerEvent&)
{
    // For a left top handle on a shape seen at 30 degrees this is 30 - 45 = -15, which normalizes
    // to 345.
    const double a = roundHalfUp(screenAngle(editor.canvas, shape)) + cursorOffset(options.position);
    return CursorRequest { std::string(Cursor::ROTATE), normalizeDegrees(a) };
}

void RotateController::initialize(Editor& editor, Shape&, const CanvasPointerEvent&)
{
    editor.transform.startAction("rotate");
}

void RotateController::update(Editor& editor, Shape& shape, const CanvasPointerEvent& e)
{
    const Path enclosure = shape.getEnclosure();
    // Corners 0 and 2 are opposite, so their midpoint is the centre of the enclosure.
    const Point c = geometry::mid(enclosure[0], enclosure[2]);
    const Point h = getControlPoint(editor.canvas, shape);
    // A backward sweep of 10 degrees becomes 350 here. That is harmless because the sum is
    // normalized again: 30 + 350 = 380 is stored as 20.
    const double swept = normalizeDegrees(geometry::angle(c, dragPoint) - geometry::angle(c, h));
    const double r = roundRotation(shape.rotate + swept, e.shiftDown);
    ObjPtr obj = shape.self();
    ObjPtr page = editor.getCurrentPagePtr();
    editor.transform.transact([&](Transaction& tx) {
        tx.assign(obj, "rotate", r);
        if (page)
            editor.resolveConstraints(tx, page);
    });
}

void RotateController::draw(Editor& editor, Shape& shape)
{
    const Point p = localToCanvas(editor.canvas, shape, getControlPoint(editor.canvas, shape));
    drawControlPoint(editor.canvas, p, ControlPointType::CIRCLE, 0);
}

void RotateController::drawDragging(Editor& editor, Shape& shape, const CanvasPointerEvent&)
{
    drawShapeOutline(editor.canvas, shape, shape.getEnclosure());
}

} // namespace brivo
