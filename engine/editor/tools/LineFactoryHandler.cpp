/*
 * Builds a line inside one insert action that stays open from the first press to the end of entry.
 * points holds the fixed vertices, while update gives the shape those plus dragPoint as a floating
 * end. A release after movement finishes the line; one without movement switches to click-by-click
 * entry, where each left press adds a vertex or ends the line. finalize then keeps or cancels the
 * action.
 */
#include "engine/editor/tools/LineFactoryHandler.h"

#include "engine/editor/Editor.h"
#include "engine/model/ActionName.h"
#include "engine/model/Constants.h"
#include "engine/model/Geometry.h"
#include "engine/model/Transaction.h"
#include "engine/model/operations/Operations.h"
#include "engine/model/shapes/Line.h"
#include "engine/model/shapes/Page.h"

#include <cmath>
#include <numbers>

namespace brivo {

namespace {
const double MIN_LINE_LENGTH = 2;
const double ANGLE_STEP = std::numbers::pi / 12;
}

Point constrainAngle(const Point& origin, const Point& point)
{
    double dx = point[0] - origin[0];
    double dy = point[1] - origin[1];
    double length = std::hypot(dx, dy);
    // From (0, 0) to (10, 3) the angle is about 16.7 degrees, or 1.11 steps; it rounds to 1 step,
    // giving about (10.08, 2.70).
    double angle = std::round(std::atan2(dy, dx) / ANGLE_STEP) * ANGLE_STEP;
    return { origin[0] + length * std::cos(angle), origin[1] + length * std::sin(angle) };
}

LineFactoryHandler::LineFactoryHandler()
    : Handler("Line")
    , snapper(false, true)
{ }

void LineFactoryHandler::reset()
{
    // Settles no action, so one still open for shape has to be ended or cancelled before this.
    Handler::reset();
    points.clear();
    closed = false;
    draggingMoved = false;
    multiPointMode = false;
    shape.reset();
}

void LineFactoryHandler::onActivate(Editor& editor)
{
    reset();
    snapper.setReferences(editor);
    editor.setCursor("crosshair");
}

void LineFactoryHandler::onDeactivate(Editor& editor)
{
    // Entry cut short by a tool switch ends with the entered points, never
    // with a floating end or below the minimum length.
    if (shape && editor.transform.action) {
        editor.transform.transact([&](Transaction& tx) { operations::setPath(tx, shape, points); });
        finalize(editor, CanvasPointerEvent(0, 0, { 0, 0 }, {}));
    }
    reset();
    editor.setCursor("default");
}

void LineFactoryHandler::onActionPerformed(Editor& editor)
{
    snapper.setReferences(editor);
}

void LineFactoryHandler::updateHovering(Editor& editor, const CanvasPointerEvent& e)
{
    // The returned shift is ignored: hovering only prepares what drawHovering shows.
    snapper.snap(editor, e.point);
}

void LineFactoryHandler::initialize(Editor& editor, const CanvasPointerEvent&)
{
    if (auto shift = snapper.snap(editor, dragStartPoint))
        dragStartPoint = geometry::move(dragStartPoint, (*shift)[0], (*shift)[1]);
    // Without a page shape stays null, which update and finalize test before they touch the
    // action.
    auto page = editor.getCurrentPagePtr();
    if (!page)
        return;
    points = { dragStartPoint };
    shape = editor.factory.createLine(points, false);
    editor.transform.startAction(ActionName::INSERT);
    editor.transform.transact([&](Transaction& tx) { operations::addShape(tx, shape, page); });
}

void LineFactoryHandler::update(Editor& editor, const CanvasPointerEvent& e)
{
    if (auto shift = snapper.snap(editor, dragPoint)) {
        dragPoint = geometry::move(dragPoint, (*shift)[0], (*shift)[1]);
        snapper.guidePoints = geometry::rectToPolygon({ dragStartPoint, dragPoint }, false);
    }
    // Applied after snapping, so with Shift the angle wins. It is measured from the last fixed
    // vertex, not from the start of the line.
    if (e.shiftDown && !points.empty())
        dragPoint = constrainAngle(points.back(), dragPoint);
    auto page = editor.getCurrentPagePtr();
    if (!page || !shape)
        return;
    // The floating end goes into a copy, so each move replaces it instead of adding a vertex.
    Path path = points;
    path.push_back(dragPoint);
    editor.transform.transact([&](Transaction& tx) {
        operations::setPath(tx, shape, path);
        editor.resolveConstraints(tx, page);
    });
}

void LineFactoryHandler::finalize(Editor& editor, const CanvasPointerEvent&)
{
    if (!editor.getCurrentPage() || !shape)
        return;
    ShapePtr made = shape;
    // Cleared before the action is settled, so a deactivation that follows finds no shape and does
    // not finalize twice.
    shape.reset();
    auto* line = static_cast<Line*>(made.get());
    // Measures the path last written to the shape, not points. A length of exactly 2 is kept.
    if (geometry::pathLength(line->path) < MIN_LINE_LENGTH) {
        editor.transform.cancelAction();
        return;
    }
    if (editor.transform.action)
        editor.transform.endAction();
    editor.factory.triggerCreate(made);
}

void LineFactoryHandler::finish(Editor& editor)
{
    finalize(editor, CanvasPointerEvent(0, 0, { 0, 0 }, {}));
    reset();
    complete(editor);
}

void LineFactoryHandler::finishMultipointMode(Editor& editor)
{
    auto page = editor.getCurrentPagePtr();
    if (page && shape) {
        // Writing points alone removes the floating end before finalize measures the length.
        editor.transform.transact([&](Transaction& tx) {
            operations::setPath(tx, shape, points);
            editor.resolveConstraints(tx, page);
        });
    }
    finalize(editor, CanvasPointerEvent(0, 0, { 0, 0 }, {}));
    editor.repaint();
    reset();
    complete(editor);
}

void LineFactoryHandler::pointerDown(Editor& editor, const CanvasPointerEvent& e)
{
    if (e.button != Mouse::BUTTON1)
        return;
    if (multiPointMode) {
        // The path from the last update already holds the closing end, so it is kept as it is;
        // finishMultipointMode would write points back and lose that segment.
        if (closed) {
            finish(editor);
        } else {
            // With Shift held, another snap could pull the point off its constrained angle.
            if (!e.shiftDown) {
                if (auto shift = snapper.snap(editor, dragPoint))
                    dragPoint = geometry::move(dragPoint, (*shift)[0], (*shift)[1]);
            }
            // Ending needs two fixed vertices; with only one, a click on it is added as a vertex.
            if (points.size() >= 2 && geometry::distance(dragPoint, points.back()) <= SNAP_DISTANCE)
                finishMultipointMode(editor);
            else
                points.push_back(dragPoint);
        }
    } else {
        dragging = true;
        dragStartPoint = e.point;
        dragPoint = dragStartPoint;
        initialize(editor, e);
    }
    editor.repaint();
}

void LineFactoryHandler::pointerMove(Editor& editor, const CanvasPointerEvent& e)
{
    if (dragging) {
        draggingMoved = true;
        dragPoint = e.point;
        // Needs three fixed vertices, so a plain drag, which has only its start, never closes.
        closed = points.size() > 2 && geometry::distance(dragPoint, points.front()) <= SNAP_DISTANCE;
        if (closed)
            dragPoint = points.front();
        update(editor, e);
        editor.repaint();
        drawDragging(editor, e);
    } else {
        updateHovering(editor, e);
        editor.repaint();
        drawHovering(editor, e);
    }
}

void LineFactoryHandler::pointerUp(Editor& editor, const CanvasPointerEvent& e)
{
    if (!dragging || multiPointMode)
        return;
    if (e.button == Mouse::BUTTON1 && !draggingMoved) {
        // dragging stays true, so moves with no button held still reach update and carry the
        // floating end.
        multiPointMode = true;
        return;
    }
    // A drag, released here or where the canvas did not see it.
    if (e.button == Mouse::BUTTON1 || (e.button == Mouse::LOST_RELEASE && draggingMoved)) {
        points.push_back(dragPoint);
        finish(editor);
        editor.repaint();
    }
}

bool LineFactoryHandler::keyDown(Editor& editor, const KeyEvent& e)
{
    // Unlike the base, Escape keeps the fixed vertices. During a first drag only the start is
    // fixed, so the line is too short and finalize cancels it.
    if ((e.key == "Escape" || e.key == "Enter") && dragging)
        finishMultipointMode(editor);
    return false;
}

void LineFactoryHandler::drawHovering(Editor& editor, const CanvasPointerEvent&)
{
    snapper.draw(editor);
}

void LineFactoryHandler::drawDragging(Editor& editor, const CanvasPointerEvent&)
{
    snapper.draw(editor);
}

} // namespace brivo
