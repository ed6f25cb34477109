/*
 * Drags the handle that marks where an anchored box is attached to its parent's outline. Each
 * update brings the pointer into the parent's local frame, looks for the nearest outline point
 * within reach, writes the resulting position to the box and lets constraint resolution place the
 * box from it. anchorPosition, anchorPoint and outOfPath carry the result of the latest step over
 * to drawDragging, so initialize fills them before the first update.
 */
#include "engine/editor/manipulators/AnchorPositionController.h"

#include "engine/editor/Editor.h"
#include "engine/editor/manipulators/AnchorMoveController.h"
#include "engine/editor/manipulators/ControlPoint.h"
#include "engine/editor/manipulators/Placement.h"
#include "engine/model/ActionName.h"
#include "engine/model/Constants.h"
#include "engine/model/Geometry.h"
#include "engine/model/Transaction.h"
#include "engine/model/shapes/Box.h"
#include "engine/model/shapes/Page.h"

namespace brivo {

namespace {
// How far from the outline, in document units, the pointer still moves the anchor.
constexpr double OUTLINE_REACH = 6;

// The anchor handle in canvas pixels.
std::optional<Point> handleOf(const Canvas& canvas, const Box& box)
{
    // The anchor point is in the parent's local frame, so the conversion goes through the parent
    // and not through the box.
    const auto a = anchorPointOf(box);
    if (!a)
        return std::nullopt;
    return localToCanvas(canvas, *box.parentShape(), *a);
}
} // namespace

AnchorPositionController::AnchorPositionController(Manipulator* manipulator)
    : Controller(manipulator)
{
    hasHandle = true;
}

bool AnchorPositionController::active(Editor& editor, Shape& shape)
{
    return anchoredOnShape(editor, shape) != nullptr;
}

bool AnchorPositionController::mouseIn(Editor& editor, Shape& shape, const CanvasPointerEvent& e)
{
    auto* box = dynamic_cast<Box*>(&shape);
    const auto handle = box ? handleOf(editor.canvas, *box) : std::nullopt;
    return handle && hitTestControlPoint(editor.canvas, { e.x, e.y }, *handle);
}

std::optional<CursorRequest> AnchorPositionController::mouseCursor(Editor&, Shape&, const CanvasPointerEvent&)
{
    return CursorRequest { std::string(Cursor::POINTER), 0 };
}

void AnchorPositionController::initialize(Editor& editor, Shape& shape, const CanvasPointerEvent&)
{
    auto& box = dynamic_cast<Box&>(shape);
    anchorPosition = box.anchorPosition;
    anchorPoint = anchorPointOf(box).value_or(Point { -1, -1 });
    outOfPath = false;
    editor.transform.startAction(ActionName::MOVE_ANCHOR);
}

void AnchorPositionController::update(Editor& editor, Shape& shape, const CanvasPointerEvent&)
{
    auto& box = dynamic_cast<Box&>(shape);
    const Shape* parent = box.parentShape();
    ObjPtr page = editor.getCurrentPagePtr();
    if (!parent || !page)
        return;
    const Path& outline = parent->getOutline();
    // The outline is in the parent's local frame, so the pointer has to be brought there before
    // the two can be compared.
    const Point p = parent->localCoordTransformRev(dragPointGCS, true);
    const auto nearest = geometry::findNearestOnPath(p, outline, OUTLINE_REACH);
    // The distance is checked here as well, so a returned point beyond the reach is refused. With
    // a reach of 6, a pointer 4 units from the outline moves the anchor and one 9 units away does
    // not.
    if (nearest && geometry::distance(*nearest, p) <= OUTLINE_REACH) {
        anchorPosition = geometry::getPositionOnPath(outline, *nearest);
        anchorPoint = *nearest;
        outOfPath = false;
    } else {
        // The box already holds what the last step on the outline wrote, so the anchor stays at
        // that place and does not jump back to where the drag began.
        anchorPosition = box.anchorPosition;
        if (const auto a = anchorPointOf(box))
            anchorPoint = *a;
        outOfPath = true;
    }
    ObjPtr obj = shape.self();
    const double position = anchorPosition;
    editor.transform.transact([&](Transaction& tx) {
        // Only the position along the outline is written here; the box itself is placed by the
        // constraints, which therefore have to be resolved after the assignment.
        tx.assign(obj, "anchorPosition", position);
        editor.resolveConstraints(tx, page);
    });
}

void AnchorPositionController::draw(Editor& editor, Shape& shape)
{
    if (auto* box = dynamic_cast<Box*>(&shape))
        if (const auto handle = handleOf(editor.canvas, *box))
            drawControlPoint(editor.canvas, *handle, ControlPointType::FILLED_CIRCLE);
}

void AnchorPositionController::drawDragging(Editor& editor, Shape& shape, const CanvasPointerEvent&)
{
    drawShapeOutline(editor.canvas, shape, shape.getEnclosure());
    auto* box = dynamic_cast<Box*>(&shape);
    if (outOfPath || !box || !box->parentShape())
        return;
    drawAnchorGuide(editor.canvas, *box, anchorPoint);
    drawControlPoint(editor.canvas, localToCanvas(editor.canvas, *box->parentShape(), anchorPoint),
        ControlPointType::FILLED_CIRCLE);
}

} // namespace brivo
