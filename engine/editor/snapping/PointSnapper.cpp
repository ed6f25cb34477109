/*
 * Corrects a single point axis by axis, with objects taking precedence over the grid.
 * setReferences takes a snapshot of the page's reference points; snap resets its state, tries the
 * objects, lets the grid fill whichever axis is still free, and returns the offset without moving
 * anything. draw afterwards shows guides for the object matches only.
 */
#include "engine/editor/snapping/PointSnapper.h"

#include "engine/editor/Editor.h"
#include "engine/editor/snapping/GridSnapper.h"
#include "engine/editor/snapping/ObjectSnapper.h"

namespace brivo {

PointSnapper::PointSnapper(bool allowSnapToObjects, bool allowSnapToGrid)
    : allowSnapToObjects(allowSnapToObjects)
    , allowSnapToGrid(allowSnapToGrid)
{ }

void PointSnapper::setReferences(Editor& editor, const std::vector<const Shape*>& excluded)
{
    referencePoints.collect(editor, excluded);
}

void PointSnapper::snapToObjects(Editor& editor, const Point& point)
{
    if (!editor.getSnapToObjects() || !allowSnapToObjects)
        return;
    // Assigns and tests in one step: an empty result leaves snapDX at the 0 that snap has set.
    if ((snappedX = referencePoints.snapX(point))) {
        drawSnappedX = true;
        snapDX = *snappedX - point[0];
    }
    if ((snappedY = referencePoints.snapY(point))) {
        drawSnappedY = true;
        snapDY = *snappedY - point[1];
    }
}

void PointSnapper::snapToGrid(Editor& editor, const Point& point)
{
    if (!editor.getSnapToGrid() || !allowSnapToGrid)
        return;
    const Point grid = editor.getGridSize();
    // For a point (103, 47), a grid of 10 and a box aligned at x 105, x stays with the box, y goes
    // to 50, and snap returns (2, 3).
    if (!snappedX) {
        snappedX = snapToGridLine(point[0], grid[0]);
        snapDX = *snappedX - point[0];
    }
    if (!snappedY) {
        snappedY = snapToGridLine(point[1], grid[1]);
        snapDY = *snappedY - point[1];
    }
}

std::optional<Point> PointSnapper::snap(Editor& editor, const Point& point)
{
    snappedX.reset();
    snappedY.reset();
    // The steps below only ever set these flags, so a former match would otherwise still be drawn.
    drawSnappedX = drawSnappedY = false;
    snapDX = snapDY = 0;
    sortReferencePoints(point);
    snapToObjects(editor, point);
    snapToGrid(editor, point);
    // With the grid on and allowed both axes are filled, so a point already on the grid yields (0,
    // 0) rather than none.
    if (!snappedX && !snappedY)
        return std::nullopt;
    pointToSnap = { point[0] + snapDX, point[1] + snapDY };
    guidePoints = { pointToSnap };
    return Point { snapDX, snapDY };
}

void PointSnapper::draw(Editor& editor)
{
    for (int axis = 0; axis < 2; ++axis) {
        const bool drawn = axis == 0 ? drawSnappedX : drawSnappedY;
        const std::optional<double>& at = axis == 0 ? snappedX : snappedY;
        if (!drawn || !at)
            continue;
        Path points;
        for (const Point& g : guidePoints)
            if (isNearlyEqual(g[axis], *at))
                points.push_back(g);
        for (const Point& r : axis == 0 ? referencePoints.nearlyAtX(*at) : referencePoints.nearlyAtY(*at))
            points.push_back(r);
        // The guide points may have been replaced by others off this line; a lone reference still
        // gets its cross.
        drawSnappingGuide(editor, points, axis, *at, true);
    }
}

} // namespace brivo
