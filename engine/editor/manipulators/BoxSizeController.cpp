/*
 * Resizes a single selected shape by one edge or corner handle. initialize records the enclosure
 * and a snapshot of the shape and its descendants, and each update computes the whole result again
 * from that record and the total drag, so errors of earlier steps do not add up. The new box is
 * worked out in the local frame as it was at the press, corrected for how the shape shows on the
 * canvas, and then written in one transaction together with the path, text and children that
 * follow it. The snappers run before any of this, since they work on the drag the box is computed
 * from.
 */
#include "engine/editor/manipulators/BoxSizeController.h"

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
#include "engine/model/shapes/ShapeTables.h"
#include "engine/model/shapes/Text.h"

#include <cmath>

namespace brivo {
namespace {

namespace CP = ControllerPosition;

// A side must be longer than this for its handle to be offered; exactly 16 is still too short.
constexpr double MIN_HANDLE_SIDE = 16;

bool isSide(std::string_view position)
{
    return position == CP::LEFT || position == CP::RIGHT;
}

} // namespace

// The right bottom corner ignores the size, so a tiny FREE or RATIO shape can still be enlarged. A
// FREE shape 10 wide and 40 high offers its left, right and right bottom handles: 10 is too narrow
// for top and bottom, and the other corners need both sides above 16.
bool boxHandleAllowed(std::string_view position, std::string_view sizable, double w, double h)
{
    const bool freeOrRatio = sizable == Sizable::FREE || sizable == Sizable::RATIO;
    if (position == CP::TOP || position == CP::BOTTOM)
        return sizable == Sizable::VERT || (sizable == Sizable::FREE && w > MIN_HANDLE_SIDE);
    if (position == CP::LEFT || position == CP::RIGHT)
        return sizable == Sizable::HORZ || (sizable == Sizable::FREE && h > MIN_HANDLE_SIDE);
    if (position == CP::LEFT_TOP || position == CP::RIGHT_TOP || position == CP::LEFT_BOTTOM)
        return w > MIN_HANDLE_SIDE && h > MIN_HANDLE_SIDE && freeOrRatio;
    if (position == CP::RIGHT_BOTTOM)
        return freeOrRatio;
    return false;
}

BoxSizeController::BoxSizeController(Manipulator* manipulator, BoxSizeControllerOptions options)
    : Controller(manipulator)
    , options(std::move(options))
{
    hasHandle = true;
}

bool BoxSizeController::active(Editor& editor, Shape& shape)
{
    const auto& selected = editor.selection.getShapes();
    if (selected.size() != 1 || selected[0].get() != &shape)
        return false;
    if (pointerDownUnselectedShape(editor) || duplicatedDragging(editor))
        return false;
    if (auto* path = dynamic_cast<PathShape*>(&shape); path && (path->path.size() == 2 || path->pathEditable))
        return false;
    return boxHandleAllowed(options.position, shape.sizable, shape.width, shape.height);
}

bool BoxSizeController::mouseIn(Editor& editor, Shape& shape, const CanvasPointerEvent& e)
{
    const Point handle = localToCanvas(
        editor.canvas, shape, getControlPointPosition(editor.canvas, shape, options.position));
    // The hit area is turned by the same angle as the square in draw, so the two coincide on a
    // rotated shape.
    return hitTestControlPoint(editor.canvas, { e.x, e.y }, handle, screenAngle(editor.canvas, shape));
}

std::optional<CursorRequest> BoxSizeController::mouseCursor(
    Editor& editor, Shape& shape, const CanvasPointerEvent&)
{
    return CursorRequest { std::string(Cursor::RESIZE),
        resizeCursorAngle(options.position, screenAngle(editor.canvas, shape)) };
}

void BoxSizeController::initialize(Editor& editor, Shape& shape, const CanvasPointerEvent& e)
{
    // Shift reverses the shape's own habit: a RATIO shape is freed and any other keeps its
    // proportions. The key is read at the press only, and options.doScale keeps the ratio whatever
    // is stored here.
    keepSizeRatio = e.shiftDown ? shape.sizable != Sizable::RATIO : shape.sizable == Sizable::RATIO;
    const Point handle = getControlPointPosition(editor.canvas, shape, options.position);
    gridSnapper.setPointToSnap(editor, *this, shape.localCoordTransform(handle, true));
    sizeSnapper.setSizeToSnap(editor, shape, *this);
    sizeSnapper.setReferencePoints(editor, { &shape });
    editor.transform.startAction("resize");
    initialEnclosure = shape.getEnclosure();
    initialSnapshot.clear();
    collectSnapshots(shape.self(), initialSnapshot);
}

void BoxSizeController::update(Editor& editor, Shape& shape, const CanvasPointerEvent&)
{
    gridSnapper.snap(editor, shape, *this);
    sizeSnapper.snap(editor, shape, *this);
    // Without a snapshot there is no press to compute from, and front() below needs at least one
    // entry.
    if (initialSnapshot.empty())
        return;
    const Json& pressed = initialSnapshot.front().second;
    const Rect r0 = geometry::boundingRect(initialEnclosure);
    const double w0 = geometry::width(r0);
    // Normalizing turns a box dragged past its opposite side into a flipped one with positive
    // size. A box from 0 to 100 whose right handle moves by -130 spans 0 to -30 and becomes left
    // -30, width 30.
    Rect next = geometry::normalizeRect(geometry::boundingRect(
        moveEnclosureHandle(initialEnclosure, options.position, dx, dy, isKeepSizeRatio())));
    double nl = next[0][0], nt = next[0][1];
    const double nw = geometry::width(next), nh = geometry::height(next);

    // Where the new corners must show: through the shape's frame at the press.
    Path wanted;
    {
        // localToCanvas converts through the shape's current frame, but next is expressed in the
        // frame of the press. The frame is swapped in for the conversion and restored right after,
        // so that the steps below, which read left, top and width, see the current values. Do not
        // leave this block early.
        const double now[4] = { shape.left, shape.top, shape.width, shape.height };
        shape.left = r0[0][0];
        shape.top = r0[0][1];
        shape.width = w0;
        shape.height = geometry::height(r0);
        for (const Point& p : geometry::rectToPolygon(next))
            wanted.push_back(localToCanvas(editor.canvas, shape, p));
        shape.left = now[0];
        shape.top = now[1];
        shape.width = now[2];
        shape.height = now[3];
    }
    // Only the position is corrected; the size stays as the handle gave it.
    const Point fix = fitBoxPosition(editor.canvas, shape, nl, nt, nw, nh, wanted);
    nl += fix[0];
    nt += fix[1];
    // The scale follows the width alone. A width of 100 dragged to 150 gives 1.5, and a shape that
    // had no width at the press uses 1, which leaves its text size unchanged.
    double ratio = w0 > 0 ? nw / w0 : 1;
    if (!std::isfinite(ratio))
        ratio = 1;

    ObjPtr obj = shape.self();
    ObjPtr page = editor.getCurrentPagePtr();
    if (!page)
        return;
    const Rect newRect { Point { nl, nt }, Point { nl + nw, nt + nh } };
    const Rect pressRect = snapshotRect(pressed, shape);
    editor.transform.transact([&](Transaction& tx) {
        // Dragging a left or right handle to another width turns wrapping on, while a corner
        // leaves it as it is. The comparison has to come before resizeShape, which changes the
        // width it reads.
        if (auto* text = dynamic_cast<Text*>(&shape);
            text && !text->wordWrap && isSide(options.position) && nw != text->width)
            tx.assign(obj, "wordWrap", true);
        operations::resizeShape(tx, obj, nw, nh);
        // The offset is taken from the current left and top once the resize is done, so the shape
        // ends at nl, nt whatever earlier steps did.
        operations::moveShapes(tx, page, { obj }, nl - shape.left, nt - shape.top);
        // The points are mapped from the snapshot and not from the current path, which earlier
        // steps have already stretched. If the width doubles from 100 to 200, a point 25 from the
        // left edge goes to 50.
        if (dynamic_cast<PathShape*>(&shape))
            operations::assignPath(
                tx, obj, "path", geometry::projectPoints(snapshotPath(pressed), pressRect, newRect));
        if (options.doScale)
            scaleTextFromSnapshot(tx, obj, pressed, ratio);
        if (options.doScaleChildren) {
            // Entry 0 is the shape itself, handled above, so the descendants start at 1.
            for (size_t i = 1; i < initialSnapshot.size(); ++i) {
                const auto& [child, snapshot] = initialSnapshot[i];
                projectFromSnapshot(tx, child, snapshot, pressRect, newRect);
                if (options.doScale)
                    scaleTextFromSnapshot(tx, child, snapshot, ratio);
            }
        }
        // Constraints come last, so they see the final boxes of the shape and its children.
        editor.resolveConstraints(tx, page);
    });
}

void BoxSizeController::finalize(Editor& editor, Shape& shape, const CanvasPointerEvent& e)
{
    Controller::finalize(editor, shape, e);
    // This releases the references to the shape and its descendants, and an update without a new
    // press returns early.
    initialSnapshot.clear();
}

void BoxSizeController::draw(Editor& editor, Shape& shape)
{
    const Point handle = localToCanvas(
        editor.canvas, shape, getControlPointPosition(editor.canvas, shape, options.position));
    drawControlPoint(editor.canvas, handle, ControlPointType::RECT, screenAngle(editor.canvas, shape));
}

void BoxSizeController::drawDragging(Editor& editor, Shape& shape, const CanvasPointerEvent&)
{
    drawShapeOutline(editor.canvas, shape, shape.getEnclosure());
    sizeSnapper.draw(editor);
}

} // namespace brivo
