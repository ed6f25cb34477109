/*
 * Lets the user drag an anchored box by changing its anchor's angle and length. anchoredOnShape
 * decides whether the controller applies, initialize prepares both snappers and starts the action,
 * and each update turns the pointer step into new anchor values inside a transaction. Drawing uses
 * anchorPointOf too, so the guide line ends at the same point that the drag measures from.
 */
#include "engine/editor/manipulators/AnchorMoveController.h"

#include "engine/editor/Editor.h"
#include "engine/editor/manipulators/AxisLock.h"
#include "engine/editor/manipulators/ControlPoint.h"
#include "engine/editor/manipulators/Placement.h"
#include "engine/model/ActionName.h"
#include "engine/model/Constants.h"
#include "engine/model/Geometry.h"
#include "engine/model/Transaction.h"
#include "engine/model/operations/Operations.h"
#include "engine/model/shapes/Box.h"
#include "engine/model/shapes/Group.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/ShapeTables.h"
#include "engine/render/Canvas.h"

namespace brivo {

// Returns the box only when it is the sole selected shape, is anchored and movable, and no
// duplicating drag is under way. A box directly on a page or in a group gives null, which leaves
// the controller inactive.
Box* anchoredOnShape(Editor& editor, Shape& shape)
{
    const auto& selected = editor.selection.getShapes();
    if (selected.size() != 1 || selected[0].get() != &shape || Controller::duplicatedDragging(editor))
        return nullptr;
    auto* box = dynamic_cast<Box*>(&shape);
    if (!box || !box->anchored || box->movable == Movable::NONE)
        return nullptr;
    const Shape* parent = box->parentShape();
    if (!parent || dynamic_cast<const Page*>(parent) || dynamic_cast<const Group*>(parent))
        return nullptr;
    return box;
}

std::optional<Point> anchorPointOf(const Box& box)
{
    const Shape* parent = box.parentShape();
    // An empty outline offers no path to place the anchor on; callers then skip the move or the
    // guide.
    if (!parent || parent->getOutline().empty())
        return std::nullopt;
    return geometry::getPointOnPath(parent->getOutline(), box.anchorPosition);
}

void drawAnchorGuide(Canvas& canvas, const Box& box, const Point& anchor)
{
    const Shape* parent = box.parentShape();
    if (!parent)
        return;
    // The box's left and top, and so its centre, are in its parent's frame.
    drawDashedGuideLine(
        canvas, localToCanvas(canvas, *parent, box.getCenter()), localToCanvas(canvas, *parent, anchor));
}

AnchorMoveController::AnchorMoveController(Manipulator* manipulator)
    : Controller(manipulator)
{ }

bool AnchorMoveController::active(Editor& editor, Shape& shape)
{
    return anchoredOnShape(editor, shape) != nullptr;
}

std::optional<CursorRequest> AnchorMoveController::mouseCursor(Editor&, Shape&, const CanvasPointerEvent&)
{
    return CursorRequest { std::string(Cursor::MOVE), 0 };
}

void AnchorMoveController::initialize(Editor& editor, Shape& shape, const CanvasPointerEvent&)
{
    // Drops any axis choice left from an earlier drag.
    shiftMove = "none";
    gridSnapper.setPointToSnap(editor, *this, { shape.left, shape.top });
    moveSnapper.setRectToSnap(editor, shape, shape.getBoundingRect());
    moveSnapper.setReferencePoints(editor, withDescendants({ &shape }));
    editor.transform.startAction(ActionName::MOVE_ANCHOR);
}

void AnchorMoveController::update(Editor& editor, Shape& shape, const CanvasPointerEvent& e)
{
    if (dxStepGCS == 0 && dyStepGCS == 0)
        return;
    // Runs before the steps are read below, so that a step it adjusts through *this is the one
    // applied.
    snapMoveStep(editor, shape, *this, gridSnapper, &moveSnapper, shiftMove, e.shiftDown);
    auto* box = dynamic_cast<Box*>(&shape);
    const auto a = box ? anchorPointOf(*box) : std::nullopt;
    ObjPtr page = editor.getCurrentPagePtr();
    if (!a || !page)
        return;
    // With the anchor at (100, 50), the centre at (100, 80) and a step of (30, 10), m is (130,
    // 90), which gives an anchor length of 50.
    const Point m = geometry::move(shape.getCenter(), dxStepGCS, dyStepGCS);
    ObjPtr obj = shape.self();
    editor.transform.transact([&](Transaction& tx) {
        operations::moveAnchor(tx, obj, geometry::angle(*a, m), geometry::distance(m, *a));
        // Resolved in the same transaction, so constraints can react to the new anchor as part of
        // this step.
        editor.resolveConstraints(tx, page);
    });
}

void AnchorMoveController::draw(Editor& editor, Shape& shape)
{
    drawShapeOutline(editor.canvas, shape, shape.getEnclosure());
    if (auto* box = dynamic_cast<Box*>(&shape))
        if (const auto a = anchorPointOf(*box))
            drawAnchorGuide(editor.canvas, *box, *a);
}

void AnchorMoveController::drawDragging(Editor& editor, Shape& shape, const CanvasPointerEvent&)
{
    draw(editor, shape);
    moveSnapper.draw(editor);
}

} // namespace brivo
