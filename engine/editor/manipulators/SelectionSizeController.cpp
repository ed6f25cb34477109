/*
 * Scales several selected shapes together by dragging one handle of their common bounding rect. A
 * press goes to initialize, which records that rect and a snapshot of the shapes; each later
 * update moves the handle on the recorded rect and projects the snapshots into the result, so
 * initialize has to run first. Hit testing and drawing share one handle point and the page's
 * angle, so the handle is grabbed where it is seen.
 */
#include "engine/editor/manipulators/SelectionSizeController.h"

#include "engine/editor/Editor.h"
#include "engine/editor/manipulators/ControlPoint.h"
#include "engine/editor/manipulators/Placement.h"
#include "engine/editor/manipulators/Resizing.h"
#include "engine/editor/manipulators/RotateController.h"
#include "engine/model/Constants.h"
#include "engine/model/Geometry.h"
#include "engine/model/Transaction.h"
#include "engine/model/operations/Operations.h"
#include "engine/model/shapes/Box.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Path.h"

#include <cmath>

namespace brivo {
namespace {

namespace CP = ControllerPosition;

// The page is the frame of a multi-selection; its own rotation is its screen angle.
double pageAngle(const Editor& editor)
{
    const Page* page = editor.getCurrentPage();
    return page ? normalizeDegrees(page->rotate) : 0;
}

} // namespace

SelectionSizeController::SelectionSizeController(
    Manipulator* manipulator, SelectionSizeControllerOptions options)
    : Controller(manipulator)
    , options(std::move(options))
{
    hasHandle = true;
}

void SelectionSizeController::reset()
{
    Controller::reset();
}

bool SelectionSizeController::active(Editor& editor, Shape&)
{
    // Needs at least two selected shapes; with one or none this handle stays out of the way.
    return editor.selection.size() > 1 && !pointerDownUnselectedShape(editor) && !duplicatedDragging(editor);
}

Point SelectionSizeController::handlePoint(Editor& editor) const
{
    // Taken from the live selection on each call, so the handle follows the shapes as they are
    // resized.
    const Rect r = editor.selection.getBoundingRect(&editor.canvas);
    return editor.canvas.globalCoordTransform(getRectControlPointPosition(r, options.position));
}

bool SelectionSizeController::mouseIn(Editor& editor, Shape&, const CanvasPointerEvent& e)
{
    return hitTestControlPoint(editor.canvas, { e.x, e.y }, handlePoint(editor), pageAngle(editor));
}

std::optional<CursorRequest> SelectionSizeController::mouseCursor(
    Editor& editor, Shape&, const CanvasPointerEvent&)
{
    return CursorRequest { std::string(Cursor::RESIZE),
        resizeCursorAngle(options.position, pageAngle(editor)) };
}

void SelectionSizeController::initialize(Editor& editor, Shape& shape, const CanvasPointerEvent& e)
{
    // Read once here: update ignores its event, so pressing or releasing Shift during the drag
    // changes nothing.
    keepSizeRatio = !e.shiftDown;
    const Rect r = editor.selection.getBoundingRect(&editor.canvas);
    // The snap point stays in document coordinates, without the canvas transform that handlePoint
    // applies.
    gridSnapper.setPointToSnap(editor, *this, getRectControlPointPosition(r, options.position));
    sizeSnapper.setSizeToSnap(editor, shape, *this);
    std::vector<const Shape*> selected;
    for (const ShapePtr& s : editor.selection.getShapes())
        selected.push_back(s.get());
    sizeSnapper.setReferencePoints(editor, selected);
    editor.transform.startAction("resize");
    initialEnclosure = geometry::rectToPolygon(r);
    // reset() leaves the last drag's entries in place, so they are dropped here before new ones
    // are gathered.
    initialSnapshot.clear();
    const std::vector<ObjPtr> shapes(
        editor.selection.getShapes().begin(), editor.selection.getShapes().end());
    for (const ObjPtr& top : filterTopLevel(shapes))
        collectSnapshots(top, initialSnapshot);
}

void SelectionSizeController::update(Editor& editor, Shape& shape, const CanvasPointerEvent&)
{
    gridSnapper.snap(editor, shape, *this);
    sizeSnapper.snap(editor, shape, *this);
    const Rect r0 = geometry::boundingRect(initialEnclosure);
    const double w0 = geometry::width(r0);
    // dx and dy are applied to the enclosure of the press, so they count as the whole offset since
    // then, not one step. They are read after both snappers have run.
    const Rect r1 = geometry::normalizeRect(geometry::boundingRect(
        moveEnclosureHandle(initialEnclosure, options.position, dx, dy, keepSizeRatio)));
    // Text scale comes from width alone: 200 wide dragged to 300 gives 1.5. A selection of zero
    // width, such as a vertical line, gives 1 instead of dividing by zero.
    double k = w0 > 0 ? geometry::width(r1) / w0 : 1;
    if (!std::isfinite(k))
        k = 1;
    ObjPtr page = editor.getCurrentPagePtr();
    editor.transform.transact([&](Transaction& tx) {
        for (const auto& [obj, snapshot] : initialSnapshot) {
            projectFromSnapshot(tx, obj, snapshot, r0, r1);
            if (keepSizeRatio)
                scaleTextFromSnapshot(tx, obj, snapshot, k);
        }
        // Runs once all shapes are projected, in the same transaction, so constraints are resolved
        // against final sizes rather than a half-resized selection.
        if (page)
            editor.resolveConstraints(tx, page);
    });
}

void SelectionSizeController::draw(Editor& editor, Shape&)
{
    drawControlPoint(editor.canvas, handlePoint(editor), ControlPointType::RECT, pageAngle(editor));
}

void SelectionSizeController::drawDragging(Editor& editor, Shape& shape, const CanvasPointerEvent&)
{
    // Outlines the selection's current bounds, not the enclosure recorded at the press.
    drawShapeOutline(
        editor.canvas, shape, geometry::rectToPolygon(editor.selection.getBoundingRect(&editor.canvas)));
    sizeSnapper.draw(editor);
}

} // namespace brivo
