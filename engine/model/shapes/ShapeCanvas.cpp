/*
 * Fallback drawing for canvases that supply no figures of their own: each operation is reduced to
 * points or corner radii and handed to a primitive the canvas must implement, with the seed passed
 * on unchanged. Both arc operations share arcPoints.
 */
#include "engine/model/shapes/ShapeCanvas.h"

#include "engine/model/Geometry.h"

namespace brivo {

namespace {

Path arcPoints(double cx, double cy, double r, double startDegrees, double endDegrees)
{
    double sweep = endDegrees - startDegrees;
    // Adds whole turns until the sweep is no longer negative, so the arc runs clockwise: 350 to 10
    // gives -340, then 20.
    if (sweep < 0)
        sweep += 360 * std::ceil(-sweep / 360);
    return geometry::pointsOnArc({ cx, cy }, r, r, startDegrees, sweep, 64);
}

} // namespace

void ShapeCanvas::fillRect(double x1, double y1, double x2, double y2, double seed)
{
    fillRoundRect(x1, y1, x2, y2, { 0, 0, 0, 0 }, seed);
}

void ShapeCanvas::fillPath(const std::vector<ShapePathItem>& items, double seed)
{
    // Only the end points: a fallback for canvases that have no path fill.
    Path points;
    for (const ShapePathItem& item : items) {
        // M, L and A all end in x y, so the last two values are the end point.
        if (item.values.size() >= 2)
            points.push_back({ item.values[item.values.size() - 2], item.values.back() });
    }
    if (points.size() >= 3)
        fillPolygon(points, seed);
}

void ShapeCanvas::strokeArc(
    double cx, double cy, double r, double startDegrees, double endDegrees, double seed)
{
    polyline(arcPoints(cx, cy, r, startDegrees, endDegrees), seed);
}

void ShapeCanvas::fillArc(double cx, double cy, double r, double startDegrees, double endDegrees, double seed)
{
    Path points = arcPoints(cx, cy, r, startDegrees, endDegrees);
    points.insert(points.begin(), Point { cx, cy });
    fillPolygon(points, seed);
}

} // namespace brivo
