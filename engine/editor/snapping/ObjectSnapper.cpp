/*
 * Turns the alignments found by derived snappers into crosses and guide lines, and holds the
 * helpers they share. setReferencePoints chooses the boxes to align with; a derived snap then
 * fills snappedX, snappedY and guidePoints, and draw reads them. Each guide gathers the guide
 * points and references lying on its line, and drawSnappingGuide paints them.
 */
#include "engine/editor/snapping/ObjectSnapper.h"

#include "engine/editor/Editor.h"
#include "engine/editor/manipulators/ControlPoint.h"
#include "engine/model/shapes/Shape.h"

#include <algorithm>
#include <unordered_set>

namespace brivo {

// Walks depth first with an explicit stack. A shape given twice, or given along with its ancestor,
// appears once in the result, and null entries are dropped.
std::vector<const Shape*> withDescendants(const std::vector<const Shape*>& shapes)
{
    std::vector<const Shape*> out;
    std::unordered_set<const Shape*> seen;
    std::vector<const Shape*> stack;
    for (const Shape* s : shapes) {
        stack.push_back(s);
        while (!stack.empty()) {
            const Shape* top = stack.back();
            stack.pop_back();
            if (!top || !seen.insert(top).second)
                continue;
            out.push_back(top);
            for (const ObjPtr& child : top->children)
                if (const Shape* c = asShape(child.get()))
                    stack.push_back(c);
        }
    }
    return out;
}

void drawSnappingGuide(Editor& editor, const Path& points, int axis, double at, bool crossAlone)
{
    // One point alone makes no line, so it is skipped unless the caller wants its cross.
    if (points.empty() || (points.size() < 2 && !crossAlone))
        return;
    Canvas& canvas = editor.canvas;
    const int other = 1 - axis;
    // Markers off screen cost drawing calls and show nothing.
    const Point size = editor.getSize();
    const double margin = 4 * canvas.px;
    double lo = points[0][other], hi = points[0][other];
    for (const Point& p : points) {
        const Point c = canvas.globalCoordTransform(p);
        if (c[0] > -margin && c[1] > -margin && c[0] < size[0] + margin && c[1] < size[1] + margin)
            drawControlPoint(canvas, c, ControlPointType::CROSS);
        // Points off screen get no cross but still stretch the line, so a guide runs on towards a
        // box out of view.
        lo = std::min(lo, p[other]);
        hi = std::max(hi, p[other]);
    }
    if (points.size() < 2)
        return;
    // With axis 0, at 40 and y values from 10 to 90, the line runs from (40, 10) to (40, 90).
    Point a, b;
    a[axis] = b[axis] = at;
    a[other] = lo;
    b[other] = hi;
    drawGuideLine(canvas, canvas.globalCoordTransform(a), canvas.globalCoordTransform(b));
}

void ObjectSnapper::setReferencePoints(Editor& editor, const std::vector<const Shape*>& excluded)
{
    referencePoints.useIndex(editor, excluded);
}

Point ObjectSnapper::meanOfPointsToSnap() const
{
    Point m { 0, 0 };
    // Also keeps the division below from running with a count of zero.
    if (pointsToSnap.empty())
        return m;
    for (const Point& p : pointsToSnap) {
        m[0] += p[0];
        m[1] += p[1];
    }
    return { m[0] / double(pointsToSnap.size()), m[1] / double(pointsToSnap.size()) };
}

void ObjectSnapper::draw(Editor& editor)
{
    // Guide points sharing a coordinate share its guide: each is drawn once.
    for (size_t i = 0; i < guidePoints.size(); ++i) {
        const Point& g = guidePoints[i];
        bool seenX = false, seenY = false;
        for (size_t j = 0; j < i; ++j) {
            seenX = seenX || isNearlyEqual(guidePoints[j][0], g[0]);
            seenY = seenY || isNearlyEqual(guidePoints[j][1], g[1]);
        }
        // For an unrotated moved rect this tries the left edge, the centre and the right edge. The
        // centre is a single guide point, so drawSnappingGuide drops its line when no reference
        // shares it.
        if (snappedX && !seenX)
            drawSnappingX(editor, g[0]);
        if (snappedY && !seenY)
            drawSnappingY(editor, g[1]);
    }
}

void ObjectSnapper::drawSnappingX(Editor& editor, double x)
{
    Path points;
    for (const Point& g : guidePoints)
        if (isNearlyEqual(g[0], x))
            points.push_back(g);
    for (const Point& r : referencePoints.nearlyAtX(x))
        points.push_back(r);
    drawSnappingGuide(editor, points, 0, x);
}

void ObjectSnapper::drawSnappingY(Editor& editor, double y)
{
    Path points;
    for (const Point& g : guidePoints)
        if (isNearlyEqual(g[1], y))
            points.push_back(g);
    for (const Point& r : referencePoints.nearlyAtY(y))
        points.push_back(r);
    drawSnappingGuide(editor, points, 1, y);
}

} // namespace brivo
