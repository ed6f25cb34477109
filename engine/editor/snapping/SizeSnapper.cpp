/*
 * Aligns the corners that a resize handle moves with other boxes, correcting the drag through the
 * controller. setSizeToSnap runs first: it stores the handle position, the starting corners, the
 * ratio and the corners to test. snap replays the drag on those corners with movePointsToSnap,
 * takes the first reference found for each axis, and passes the correction through the ratio rule
 * when the ratio is kept. makeGuidePoints then completes the outline for the guides that the base
 * class draws.
 */
#include "engine/editor/snapping/SizeSnapper.h"

#include "engine/editor/Editor.h"
#include "engine/editor/manipulators/Controller.h"
#include "engine/model/Constants.h"
#include "engine/model/Geometry.h"
#include "engine/model/shapes/Box.h"

#include <cmath>

namespace brivo {
namespace {

namespace CP = ControllerPosition;

// The values index initialEnclosure, so its order and this one must stay the same.
enum Corner { LT = 0, RT = 1, RB = 2, LB = 3 };

// The order of points matters, since movePointsToSnap and makeGuidePoints pick them by index.
// Where count is 2, the third corner only fills the array and is not read.
struct Row {
    std::string_view position;
    Corner points[3];
    int count;
};

// Points to snap, in order, by handle position.
constexpr Row rows[] = {
    { CP::TOP, { LT, RT, LT }, 2 },
    { CP::RIGHT, { RT, RB, RT }, 2 },
    { CP::BOTTOM, { RB, LB, RB }, 2 },
    { CP::LEFT, { LB, LT, LB }, 2 },
    { CP::LEFT_TOP, { LT, RT, LB }, 3 },
    { CP::RIGHT_TOP, { RT, RB, LT }, 3 },
    { CP::RIGHT_BOTTOM, { RB, LB, RT }, 3 },
    { CP::LEFT_BOTTOM, { LB, LT, RB }, 3 },
};

const Row* rowOf(std::string_view position)
{
    for (const Row& r : rows)
        if (r.position == position)
            return &r;
    return nullptr;
}

// Null when the controller is no SizingController; setSizeToSnap then uses the shape's own bounds
// and keeps no ratio.
const SizingController* sizingOf(const Controller& controller)
{
    return dynamic_cast<const SizingController*>(&controller);
}

} // namespace

Point SizeSnapper::keepRatio(std::string_view position, double r, double dx, double dy)
{
    // A ratio of 0 means none is kept, and it would divide by zero below.
    if (r == 0 || !std::isfinite(r))
        return { dx, dy };
    // On an edge handle one delta leads and the other follows. At r 0.5, pulling TOP by dy -10
    // gives dx 20: the height grows by 10 and the width by 20.
    if (position == CP::TOP)
        dx = -dy / r;
    else if (position == CP::BOTTOM)
        dx = dy / r;
    else if (position == CP::LEFT)
        dy = -dx * r;
    else if (position == CP::RIGHT)
        dy = dx * r;
    else if (position == CP::LEFT_TOP || position == CP::RIGHT_BOTTOM) {
        if (dx * r > dy / r)
            dy = dx * r;
        else
            dx = dy / r;
    } else if (position == CP::RIGHT_TOP || position == CP::LEFT_BOTTOM) {
        // At these corners the rect grows with opposite signs of dx and dy: RIGHT_TOP at r 0.5
        // with dx 10 and dy 0 gives dy -5.
        if (dx * r > dy / r)
            dy = -dx * r;
        else
            dx = -dy / r;
    }
    return { dx, dy };
}

Point SizeSnapper::adjustDelta(Controller&, double dx, double dy) const
{
    return keepRatio(position, sizingRatio, dx, dy);
}

void SizeSnapper::setSizeToSnap(Editor& editor, Shape& shape, Controller& controller)
{
    const SizingController* sizing = sizingOf(controller);
    position = sizing ? std::string(sizing->sizingPosition()) : std::string(CP::RIGHT_BOTTOM);
    const Rect r = sizing && sizing->sizesSelection() ? editor.selection.getBoundingRect(&editor.canvas)
                                                      : shape.getBoundingRect();
    const double w = r[1][0] - r[0][0], h = r[1][1] - r[0][1];
    // A zero width has no ratio to keep; the controller keeps that axis itself.
    sizingRatio = sizing && sizing->isKeepSizeRatio() && w != 0 && std::isfinite(h / w) ? h / w : 0;
    // The corners come straight from the bounding rect, without the shape's transform, so they
    // rely on snap turning rotated shapes away.
    initialEnclosure = { r[0], { r[1][0], r[0][1] }, r[1], { r[0][0], r[1][1] } };
    initialPointsToSnap.clear();
    // An unknown handle has no row; the list stays empty and snap then moves nothing.
    if (const Row* row = rowOf(position))
        for (int i = 0; i < row->count; ++i)
            initialPointsToSnap.push_back(initialEnclosure[row->points[i]]);
    pointsToSnap = initialPointsToSnap;
    snappedX.reset();
    snappedY.reset();
    guidePoints.clear();
}

Path SizeSnapper::movePointsToSnap(std::string_view pos, const Path& points, double dx, double dy) const
{
    Path out = points;
    if (out.size() < 2)
        return out;
    const bool ratio = sizingRatio != 0;
    auto move = [&](size_t i, double x, double y) {
        if (i < out.size())
            out[i] = { out[i][0] + x, out[i][1] + y };
    };
    if (pos == CP::TOP || pos == CP::BOTTOM) {
        // TOP: LT, RT; BOTTOM: RB, LB. The moving corner with the ratio is RT or RB.
        const size_t widening = pos == CP::TOP ? 1 : 0;
        // At r 0.5 a TOP drag of (20, -10) moves RT by (20, -10) but LT by (0, -10), so the added
        // width goes to the right.
        move(widening, ratio ? dx : 0, dy);
        move(1 - widening, 0, dy);
    } else if (pos == CP::RIGHT || pos == CP::LEFT) {
        // RIGHT: RT, RB; LEFT: LB, LT. The corner that follows the ratio is RB or LB.
        const size_t deepening = pos == CP::RIGHT ? 1 : 0;
        // In the same way the added height goes downwards, and the top corner keeps its y.
        move(deepening, dx, ratio ? dy : 0);
        move(1 - deepening, dx, 0);
    } else if (out.size() >= 3) {
        // The dragged corner moves; the neighbour sharing its y follows dy, the one sharing its x follows dx.
        const bool sameYSecond = pos == CP::LEFT_TOP || pos == CP::RIGHT_BOTTOM;
        move(0, dx, dy);
        move(1, sameYSecond ? 0 : dx, sameYSecond ? dy : 0);
        move(2, sameYSecond ? dx : 0, sameYSecond ? 0 : dy);
    }
    return out;
}

Path SizeSnapper::makeGuidePoints(std::string_view pos) const
{
    Path out = pointsToSnap;
    if (initialEnclosure.size() < 4 || out.size() < 2)
        return out;
    const Point& lt = initialEnclosure[LT];
    const Point& rt = initialEnclosure[RT];
    const Point& rb = initialEnclosure[RB];
    const Point& lb = initialEnclosure[LB];
    // The two moved corners are joined by the two of the opposite edge, one of them taking the new
    // width. For a rect from (0, 0) to (100, 50) with the ratio kept, TOP dragged by (20, -10)
    // adds (120, 50) and (0, 50).
    if (pos == CP::TOP) {
        out.push_back({ out[1][0], rb[1] });
        out.push_back(lb);
    } else if (pos == CP::RIGHT) {
        out.push_back(lt);
        out.push_back({ lt[0], out[1][1] });
    } else if (pos == CP::BOTTOM) {
        out.push_back(lt);
        out.push_back({ out[0][0], lt[1] });
    } else if (pos == CP::LEFT) {
        out.push_back(rt);
        out.push_back({ rt[0], out[0][1] });
    } else if (pos == CP::LEFT_TOP) {
        // A corner handle already brings three corners, so only the opposite one, which stays put,
        // is added.
        out.push_back(rb);
    } else if (pos == CP::RIGHT_TOP) {
        out.push_back(lb);
    } else if (pos == CP::RIGHT_BOTTOM) {
        out.push_back(lt);
    } else if (pos == CP::LEFT_BOTTOM) {
        out.push_back(rt);
    }
    return out;
}

void SizeSnapper::snap(Editor& editor, Shape& shape, Controller& controller)
{
    if (!editor.getSnapToObjects() || geometry::normalizeAngle(shape.rotate) != 0)
        return;
    if (auto* box = dynamic_cast<Box*>(&shape); box && box->anchored)
        return;
    const SizingController* sizing = sizingOf(controller);
    const bool keep = sizing && sizing->isKeepSizeRatio();
    Point d { controller.dxGCS, controller.dyGCS };
    if (d[0] == 0 && d[1] == 0)
        return;
    // Without this the corners would be tested at places the rect cannot reach while its ratio is
    // kept.
    if (keep)
        d = adjustDelta(controller, d[0], d[1]);
    pointsToSnap = movePointsToSnap(position, initialPointsToSnap, d[0], d[1]);
    sortReferencePoints(meanOfPointsToSnap());
    snappedX.reset();
    snappedY.reset();

    // Each correction comes on top of those before it, so it moves the current points, not the
    // initial ones. With the ratio kept, correcting one axis can move the other as well.
    auto apply = [&](double sx, double sy) {
        Point s = keep ? adjustDelta(controller, sx, sy) : Point { sx, sy };
        moveDragPointGCS(editor, shape, controller, s[0], s[1]);
        pointsToSnap = movePointsToSnap(position, pointsToSnap, s[0], s[1]);
    };
    // Each axis settles on the first point that finds a reference, so the row order decides, not
    // the smallest distance as in MoveSnapper.
    for (size_t i = 0; i < pointsToSnap.size(); ++i) {
        // A copy, because apply replaces pointsToSnap.
        const Point p = pointsToSnap[i];
        if (!snappedX) {
            if (auto rx = referencePoints.snapX(p)) {
                snappedX = rx;
                apply(*rx - p[0], 0);
            }
        }
        if (!snappedY) {
            if (auto ry = referencePoints.snapY(p)) {
                snappedY = ry;
                apply(0, *ry - p[1]);
            }
        }
        // Rebuilt in each round so that the guides include the corrections just applied.
        guidePoints = makeGuidePoints(position);
    }
}

} // namespace brivo
