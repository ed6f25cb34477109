/*
 * Pulls a moved shape onto the alignments of other boxes by shifting the drag point, at most once
 * per axis. setRectToSnap must run first to store the five starting points; snap then rebuilds the
 * moved points from them and asks referencePoints for the closest match. The points it ends with
 * become guidePoints, which the base class draws.
 */
#include "engine/editor/snapping/MoveSnapper.h"

#include "engine/editor/Editor.h"
#include "engine/editor/manipulators/Controller.h"
#include "engine/model/Geometry.h"
#include "engine/model/shapes/Shape.h"
#include "engine/model/shapes/ShapeTables.h"

#include <cmath>

namespace brivo {

void MoveSnapper::setRectToSnap(Editor&, Shape& shape, const Rect& rect)
{
    const Point local[5] = { geometry::center(rect), rect[0], { rect[1][0], rect[0][1] }, rect[1],
        { rect[0][0], rect[1][1] } };
    initialPointsToSnap.clear();
    for (const Point& p : local)
        initialPointsToSnap.push_back(shape.localCoordTransform(p, true));
    pointsToSnap = initialPointsToSnap;
    snappedX.reset();
    snappedY.reset();
    guidePoints.clear();
}

void MoveSnapper::snap(Editor& editor, Shape& shape, Controller& controller, bool snapX, bool snapY)
{
    if (!editor.getSnapToObjects())
        return;
    if (shape.movable == Movable::HORZ)
        snapY = false;
    else if (shape.movable == Movable::VERT)
        snapX = false;
    else if (shape.movable == Movable::NONE)
        snapX = snapY = false;
    const double dx = snapX ? controller.dxGCS : 0;
    const double dy = snapY ? controller.dyGCS : 0;
    // A locked axis counts as no drag, so pulling a VERT shape purely sideways ends at this point.
    if (dx == 0 && dy == 0)
        return;
    // Starting from the initial points keeps earlier corrections from adding up.
    pointsToSnap = geometry::movePoints(initialPointsToSnap, dx, dy);
    sortReferencePoints(meanOfPointsToSnap());

    for (int axis = 0; axis < 2; ++axis) {
        std::optional<double>& snapped = axis == 0 ? snappedX : snappedY;
        snapped.reset();
        if (!(axis == 0 ? snapX : snapY))
            continue;
        std::optional<double> best;
        double bestDistance = 0;
        double bestFrom = 0;
        for (const Point& p : pointsToSnap) {
            std::optional<double> r = axis == 0 ? referencePoints.snapX(p) : referencePoints.snapY(p);
            if (!r)
                continue;
            const double d = std::abs(*r - p[axis]);
            // Only a strictly nearer match replaces the best, so on a tie the earlier point stays,
            // the centre before the corners. With the centre 2 short of its reference and a corner
            // 3 short, the whole rect shifts by 2.
            if (!best || d < bestDistance) {
                best = r;
                bestDistance = d;
                bestFrom = p[axis];
            }
        }
        if (!best)
            continue;
        snapped = *best;
        const double shift = *best - bestFrom;
        if (axis == 0)
            moveDragPointGCS(editor, shape, controller, shift, 0);
        else
            moveDragPointGCS(editor, shape, controller, 0, shift);
        // The points follow the shift so that the y pass and the guides see the corrected x.
        for (Point& p : pointsToSnap)
            p[axis] += shift;
    }
    guidePoints = pointsToSnap;
}

} // namespace brivo
