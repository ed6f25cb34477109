/*
 * Draws a line in two parts, a marker at each end and then the body between them. Each marker call
 * returns the point where the body has to stop, so the markers come first and a copy of the path
 * is shortened to fit. Markers change colours, width and pattern on the canvas, so the shape's own
 * styles are assigned again before its body is drawn. The shadow takes the same route over shifted
 * points, inside a saved canvas state.
 */
#include "engine/model/shapes/Line.h"

#include "engine/model/Geometry.h"

#include <algorithm>
#include <cmath>

namespace brivo {

Line::Line()
{
    type = atom<"Line">();
}

const FieldTable& Line::fieldTable()
{
    static const FieldTable table(PathShape::fieldTable(),
        {
            field("lineType", &Line::lineType, "straight", enumReader(ShapeTables::lineType())),
            field("headEndType", &Line::headEndType, "flat", enumReader(ShapeTables::lineEndType())),
            field("tailEndType", &Line::tailEndType, "flat", enumReader(ShapeTables::lineEndType())),
        });
    return table;
}

Point Line::renderLineEnd(ShapeCanvas& canvas, const std::string& endType, bool isHead)
{
    return renderLineEnd(canvas, path, endType, isHead, strokeColor);
}

// Needs at least one point, since the end point is read without a check.
Point Line::renderLineEnd(ShapeCanvas& canvas, const brivo::Path& points, const std::string& endType,
    bool isHead, const std::string& color)
{
    size_t n = points.size();
    const Point e = isHead ? points[n - 1] : points[0];
    // A zero-length end segment takes its direction from the nearest distinct
    // point along the line, and points along the x axis when there is none.
    double dx = 0, dy = 0;
    for (size_t k = 1; k < n && dx == 0 && dy == 0; ++k) {
        const Point& q = isHead ? points[n - 1 - k] : points[k];
        dx = q[0] - e[0];
        dy = q[1] - e[1];
    }
    // atan covers only the right half plane, so half a turn is added when dx is negative: dx -10
    // and dy 10 give -45 + 180 = 135 degrees. A dx of 0 divides to an infinity, which atan turns
    // into a right angle with the sign of dy.
    double a = dx == 0 && dy == 0 ? 0 : std::atan(dy / dx) + (dx < 0 ? M_PI : 0);
    const Point u { std::cos(a), std::sin(a) };
    const Point v { -std::sin(a), std::cos(a) };
    // Goes d from the tip back along the line and s to the side. For a head at (100, 0) coming
    // from (0, 0), at(20, -8) is (80, 8).
    auto at = [&](double d, double s) -> Point {
        return { e[0] + d * u[0] + s * v[0], e[1] + d * u[1] + s * v[1] };
    };
    auto circle = [&](double d, double r) {
        Point c = at(d, 0);
        return std::array<double, 4> { c[0] - r, c[1] - r, c[0] + r, c[1] + r };
    };

    canvas.setStrokeColor(color);
    canvas.setStrokeWidth(strokeWidth);
    // Without a pattern, a dashed line still gets solid markers.
    canvas.setStrokePattern({});
    canvas.setFillColor(color);
    canvas.setFillStyle("solid");
    const double seed = getSeed();
    const std::string& t = endType;
    if (t == "arrow") {
        canvas.polyline({ at(20, -8), e, at(20, 8) }, seed);
    } else if (t == "solid-arrow") {
        canvas.polygon({ at(12, 0), at(12, -8), e, at(12, 8), at(12, 0) }, seed);
    } else if (t == "triangle" || t == "triangle-filled") {
        brivo::Path tri { at(28, 0), at(28, -12), e, at(28, 12), at(28, 0) };
        if (t == "triangle")
            canvas.strokePolygon(tri, seed);
        else
            canvas.polygon(tri, seed);
        // The body stops at the triangle's base, so it does not show through the hollow form.
        return at(28, 0);
    } else if (t == "diamond" || t == "diamond-filled") {
        brivo::Path diamond { e, at(12, -8), at(24, 0), at(12, 8), e };
        if (t == "diamond")
            canvas.strokePolygon(diamond, seed);
        else
            canvas.polygon(diamond, seed);
        return at(24, 0);
    } else if (t == "plus" || t == "crowfoot-one") {
        canvas.polyline({ at(8, -8), at(8, 8) }, seed);
    } else if (t == "circle" || t == "circle-plus" || t == "circle-filled") {
        auto c = circle(8, 8);
        if (t == "circle-filled")
            canvas.ellipse(c[0], c[1], c[2], c[3], seed);
        else
            canvas.strokeEllipse(c[0], c[1], c[2], c[3], seed);
        if (t == "circle-plus") {
            canvas.polyline({ at(8, -8), at(8, 8) }, seed);
            // The body runs on to the tip and so draws the other bar of the plus.
            return e;
        }
        return at(16, 0);
    } else if (t == "crowfoot-only-one") {
        canvas.polyline({ at(16, -8), at(16, 8) }, seed);
        canvas.polyline({ at(8, -8), at(8, 8) }, seed);
    } else if (t == "crowfoot-zero-one" || t == "crowfoot-zero-many") {
        if (t == "crowfoot-zero-one")
            canvas.polyline({ at(8, -8), at(8, 8) }, seed);
        else
            canvas.polyline({ at(0, -8), at(16, 0), at(0, 8) }, seed);
        // The body will stop at 32, the far side of a circle that spans 16 to 32, so the piece
        // between the tip and the circle has to be drawn here.
        canvas.polyline({ e, at(16, 0) }, seed);
        auto c = circle(24, 8);
        canvas.strokeEllipse(c[0], c[1], c[2], c[3], seed);
        return at(32, 0);
    } else if (t == "crowfoot-many") {
        canvas.polyline({ at(0, -8), at(16, 0), at(0, 8) }, seed);
    } else if (t == "crowfoot-one-many") {
        canvas.polyline({ at(16, -8), at(16, 8) }, seed);
        canvas.polyline({ at(0, -8), at(16, 0), at(0, 8) }, seed);
    } else if (t == "cross") {
        canvas.polyline({ at(4, -4), at(12, 4) }, seed);
        canvas.polyline({ at(12, -4), at(4, 4) }, seed);
    } else if (t == "dot") {
        auto c = circle(4, 4);
        canvas.ellipse(c[0], c[1], c[2], c[3], seed);
    } else if (t == "bar") {
        canvas.polyline({ at(0, -8), at(0, 8) }, seed);
    } else if (t == "square") {
        Point c = at(8, 0);
        canvas.strokeRect(c[0] - 8, c[1] - 8, c[0] + 8, c[1] + 8, seed);
        return at(16, 0);
    }
    // Markers that set no stopping point above, and end types without a branch such as "flat",
    // leave the body at full length.
    return e;
}

void Line::renderBody(ShapeCanvas& canvas, const brivo::Path& points, bool filled)
{
    bool curve = lineType == "curve";
    if (filled && fillStyle != "none") {
        if (curve)
            canvas.fillCurve(points, getSeed());
        else
            canvas.fillPolygon(points, getSeed());
    }
    if (strokeWidth > 0) {
        if (curve)
            canvas.strokeCurve(points, getSeed());
        else
            canvas.polyline(points, getSeed());
    }
}

void Line::renderDefault(ShapeCanvas& canvas)
{
    brivo::Path points = path;
    if (points.size() >= 2) {
        // Both markers read the uncut path, so shortening one end cannot turn the other. For (0,
        // 0) to (100, 0) with a triangle head, the body ends at (72, 0).
        Point head = renderLineEnd(canvas, path, headEndType, true, strokeColor);
        Point tail = renderLineEnd(canvas, path, tailEndType, false, strokeColor);
        points.back() = head;
        points.front() = tail;
    }
    assignStyles(canvas);
    // isClosed() asks the shape itself, because shortening may have parted the ends of the copy.
    renderBody(canvas, points, isClosed());
}

brivo::Path Line::renderOutlineDefault(ShapeCanvas*)
{
    if (lineType == "curve" && path.size() > 2)
        return geometry::curvePathPoints(path);
    return path;
}

std::optional<Rect> Line::renderViewportDefault(ShapeCanvas*)
{
    const auto bounds = outlineBoundsInDocument();
    if (!bounds)
        return std::nullopt;
    // The triangle marker reaches 12 to either side, so a thin line still needs that margin: a
    // width of 4 gives 12, a width of 40 gives 20.
    return geometry::expandRect(*bounds, std::max(strokeWidth / 2, 12.0));
}

void Line::renderShadow(ShapeCanvas& canvas)
{
    if (!shadow)
        return;
    canvas.storeState();
    brivo::Path moved = shadowPath();
    brivo::Path points = moved;
    if (moved.size() >= 2) {
        points.back() = renderLineEnd(canvas, moved, headEndType, true, shadowColor);
        points.front() = renderLineEnd(canvas, moved, tailEndType, false, shadowColor);
    } else {
        // With fewer than two points no marker is drawn, so the colours and pattern it would have
        // set are set here.
        canvas.setStrokeColor(shadowColor);
        canvas.setFillColor(shadowColor);
        canvas.setStrokePattern({});
    }
    renderBody(canvas, points, geometry::isClosed(points));
    canvas.restoreState();
}

} // namespace brivo
