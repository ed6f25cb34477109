/*
 * Drags a multi-selection as one body. A press collects the shapes to move and prepares the
 * snappers with the selection's bounding rect; each step then snaps the movement, looks for a
 * container and moves the whole set in one transaction. The lists built at the press are reused by
 * every step and emptied when the drag is finalized, so initialize has to run before update.
 */
#include "engine/editor/manipulators/SelectionMoveController.h"

#include "engine/editor/Editor.h"
#include "engine/editor/manipulators/AxisLock.h"
#include "engine/editor/manipulators/BoxMoveController.h"
#include "engine/editor/manipulators/ControlPoint.h"
#include "engine/editor/manipulators/Placement.h"
#include "engine/model/Constants.h"
#include "engine/model/Geometry.h"
#include "engine/model/Transaction.h"
#include "engine/model/operations/Operations.h"
#include "engine/model/shapes/Page.h"

#include <algorithm>
#include <unordered_set>

namespace brivo {

SelectionMoveController::SelectionMoveController(Manipulator* manipulator)
    : Controller(manipulator)
{ }

void SelectionMoveController::reset()
{
    // The container outlives finalize and is released here, so a later drag does not start with
    // the old one.
    Controller::reset();
    container = nullptr;
}

bool SelectionMoveController::active(Editor& editor, Shape&)
{
    return editor.selection.size() > 1;
}

bool SelectionMoveController::mouseIn(Editor& editor, Shape& shape, const CanvasPointerEvent& e)
{
    // Only the page answers for the selection, although active ignores which shape it is asked
    // about.
    if (!dynamic_cast<Page*>(&shape))
        return false;
    for (const ShapePtr& s : editor.selection.getShapes())
        if (s->visible && s->enable && s->containsPoint(editor.canvas.px, e.point))
            return true;
    return false;
}

std::optional<CursorRequest> SelectionMoveController::mouseCursor(Editor&, Shape&, const CanvasPointerEvent&)
{
    return CursorRequest { std::string(Cursor::MOVE), 0 };
}

std::vector<ShapePtr> SelectionMoveController::getTargetShapes(Editor& editor) const
{
    std::vector<ShapePtr> out;
    // A set of what is in: asking the list for each of a large selection cost its size squared.
    std::unordered_set<const Shape*> in;
    in.reserve(editor.selection.size());
    for (const ShapePtr& s : editor.selection.getShapes()) {
        // Several selected shapes can resolve to the same movable parent. The set lets that parent
        // in once, so a step does not move it twice, and the list keeps the order of first
        // appearance.
        Shape* moved = resolveMovableParent(*s);
        // The page is nothing to move.
        if (!moved || dynamic_cast<Page*>(moved))
            continue;
        if (in.insert(moved).second)
            out.push_back(std::static_pointer_cast<Shape>(moved->self()));
    }
    return out;
}

void SelectionMoveController::initialize(Editor& editor, Shape& shape, const CanvasPointerEvent&)
{
    const Rect r = editor.selection.getBoundingRect(&editor.canvas);
    // The target list comes first because the other two are built from it. excluded_ holds raw
    // pointers, kept valid by the shared pointers in targets_, so the lists must be filled and
    // cleared together.
    targets_ = getTargetShapes(editor);
    moved_.assign(targets_.begin(), targets_.end());
    excluded_.clear();
    excluded_.reserve(targets_.size());
    for (const ShapePtr& t : targets_)
        excluded_.push_back(t.get());
    shiftMove = "none";
    gridSnapper.setPointToSnap(editor, *this, r[0]);
    moveSnapper.setRectToSnap(editor, shape, r);
    // The moved shapes are handed over together with their descendants, since those travel along
    // with them.
    moveSnapper.setReferencePoints(editor, withDescendants(excluded_));
    editor.transform.startAction("move");
}

void SelectionMoveController::update(Editor& editor, Shape& shape, const CanvasPointerEvent& e)
{
    // Without movement nothing is recomputed, and container keeps the value of the last real step.
    if (dxStepGCS == 0 && dyStepGCS == 0)
        return;
    snapMoveStep(editor, shape, *this, gridSnapper, &moveSnapper, shiftMove, e.shiftDown);

    container = findContainerAt(editor, dragPointGCS, excluded_);
    // The container must accept every target. If one of three shapes is refused, container becomes
    // null, the remaining checks are short-circuited and all three go to the page.
    for (const ShapePtr& t : targets_)
        if (container && !canContainShape(*container, *t))
            container = nullptr;
    ObjPtr page = editor.getCurrentPagePtr();
    if (!page)
        return;
    ObjPtr target = container ? ObjPtr(container) : page;
    // The steps are read only after snapMoveStep, which is given this controller and so can adjust
    // them.
    const double stepX = dxStepGCS, stepY = dyStepGCS;
    editor.transform.transact([&](Transaction& tx) {
        // Constraints are resolved after the move and inside the same transaction, so they work on
        // the new positions.
        operations::moveShapes(tx, page, moved_, stepX, stepY, target);
        editor.resolveConstraints(tx, page);
    });
}

void SelectionMoveController::finalize(Editor& editor, Shape& shape, const CanvasPointerEvent& e)
{
    Controller::finalize(editor, shape, e);
    targets_.clear();
    moved_.clear();
    excluded_.clear();
}

void SelectionMoveController::draw(Editor& editor, Shape& shape)
{
    // Drawing for the page alone keeps the common frame and the outlines from being repeated for
    // other shapes.
    if (!dynamic_cast<Page*>(&shape))
        return;
    drawShapeOutline(editor.canvas, shape, editor.selection.getEnclosure(&editor.canvas));
    // A big selection mostly lies beside the view: its outlines there are not even mapped.
    const Point size = editor.getSize();
    for (const ShapePtr& s : editor.selection.getShapes())
        if (enclosureOutlineShown(editor.canvas, *s, size))
            drawShapeOutline(editor.canvas, *s, s->getEnclosure());
}

void SelectionMoveController::drawDragging(Editor& editor, Shape&, const CanvasPointerEvent& e)
{
    // The container shown is the one the latest moving step settled on, or null when the page is
    // the target.
    drawContainerHovering(editor, container, e);
    moveSnapper.draw(editor);
}

} // namespace brivo
