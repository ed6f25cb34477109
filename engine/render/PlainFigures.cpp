/*
 * Traces the outlines of the basic figures onto a context's current path; nothing here strokes or
 * fills, so the caller begins the path and paints it afterwards. Radii run clockwise from the top
 * left corner: top left, top right, bottom right, bottom left. The same round rectangle can also
 * be written as SVG text, for the hand-drawn generator.
 */
#include "engine/render/PlainFigures.h"

#include "engine/model/Geometry.h"
#include "engine/model/JsonWriter.h"
#include "engine/render/Context2D.h"

#include <charconv>
#include <cmath>
#include <numbers>

namespace brivo {

Box normalizeBox(double x1, double y1, double x2, double y2)
{
    // Corners (10, 20) and (4, 5) give left 4, top 5, width 6, height 15.
    return { std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1) };
}

namespace plain {

void rect(Context2D& c, double x, double y, double w, double h)
{
    c.rect(x, y, w, h);
}

void roundRect(Context2D& c, double x, double y, double w, double h, const Radii& r)
{
    // Radii are used as given, so the two on one side must fit within its length. With x 0, w 100
    // and radii of 8 the top edge runs from 8 to 92, and each arcTo rounds the corner to the next
    // edge.
    double right = x + w, bottom = y + h;
    c.moveTo(x + r[0], y);
    c.lineTo(right - r[1], y);
    c.arcTo(right, y, right, y + r[1], r[1]);
    c.lineTo(right, bottom - r[2]);
    c.arcTo(right, bottom, right - r[2], bottom, r[2]);
    c.lineTo(x + r[3], bottom);
    c.arcTo(x, bottom, x, bottom - r[3], r[3]);
    c.lineTo(x, y + r[0]);
    c.arcTo(x, y, x + r[0], y, r[0]);
    c.closePath();
}

void ellipse(Context2D& c, double x, double y, double w, double h)
{
    // The usual control point distance for drawing a quarter circle with one cubic Bézier: a width
    // of 200 puts the handles about 55.23 from the middle of each side.
    constexpr double kappa = 0.5522848;
    double cx = x + w / 2, cy = y + h / 2;
    double kx = w / 2 * kappa, ky = h / 2 * kappa;
    double right = x + w, bottom = y + h;
    c.moveTo(x, cy);
    c.bezierCurveTo(x, cy - ky, cx - kx, y, cx, y);
    c.bezierCurveTo(cx + kx, y, right, cy - ky, right, cy);
    c.bezierCurveTo(right, cy + ky, cx + kx, bottom, cx, bottom);
    c.bezierCurveTo(cx - kx, bottom, x, cy + ky, x, cy);
    c.closePath();
}

void polyline(Context2D& c, const Path& points)
{
    if (points.empty())
        return;
    c.moveTo(points[0][0], points[0][1]);
    for (size_t i = 1; i < points.size(); ++i)
        c.lineTo(points[i][0], points[i][1]);
}

void polygon(Context2D& c, const Path& points, bool close)
{
    // Checked here as well because the closing line reads points[0].
    if (points.empty())
        return;
    polyline(c, points);
    // A plain line back to the start, which adds a segment without marking the subpath as closed.
    if (close)
        c.lineTo(points[0][0], points[0][1]);
}

void curve(Context2D& c, const Path& points, bool closed)
{
    if (points.size() < 2)
        return;
    // Two points give a straight line, even when closed is set.
    if (points.size() == 2) {
        polyline(c, points);
        return;
    }
    Path through = points;
    if (closed)
        through.push_back(points[0]);
    polyline(c, geometry::curvePathPoints(through));
}

// Expects horizontal and vertical segments, and rounds each turn with a fixed radius of 8. A
// segment between two turns needs a length of at least 16 to hold both arcs.
void roundRectLine(Context2D& c, const Path& points)
{
    constexpr double radius = 8;
    if (points.empty())
        return;
    auto direction = [](const Point& from, const Point& to) -> Point {
        // Only the sign of the difference counts, so the result is a unit step along one axis; a
        // slanted segment is taken as horizontal.
        if (from[0] == to[0])
            return { 0, to[1] > from[1] ? 1.0 : -1.0 };
        return { to[0] > from[0] ? 1.0 : -1.0, 0 };
    };
    c.moveTo(points[0][0], points[0][1]);
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        const Point& p = points[i];
        Point in = direction(points[i - 1], p);
        Point out = direction(p, points[i + 1]);
        double cross = in[0] * out[1] - in[1] * out[0];
        if (cross == 0) {
            // Straight on or turning back: no corner to round.
            c.lineTo(p[0], p[1]);
            continue;
        }
        double ax = p[0] - in[0] * radius, ay = p[1] - in[1] * radius;
        c.lineTo(ax, ay);
        // For (0, 0), (50, 0), (50, 40) the line stops at (42, 0) and the centre is (42, 8). The
        // arc goes from -90 to 0 degrees and ends at (50, 8), on the next segment. cross is 1
        // there, a clockwise turn with y pointing down; a negative cross reverses the sweep.
        double cx = ax + out[0] * radius, cy = ay + out[1] * radius;
        double start = std::atan2(-out[1], -out[0]);
        double end = std::atan2(in[1], in[0]);
        c.arc(cx, cy, radius, start, end, cross < 0);
    }
    const Point& last = points.back();
    c.lineTo(last[0], last[1]);
}

void arc(Context2D& c, double cx, double cy, double r, double startRadians, double endRadians)
{
    c.arc(cx, cy, r, startRadians, endRadians, false);
}

std::string roundRectSvgPath(double x, double y, double w, double h, const Radii& r)
{
    // Only the generator reads this text: any digits that read back as the
    // same number do, and the shortest ones come cheapest.
    std::string out;
    out.reserve(192);
    auto n = [&](double v) {
        if (!std::isfinite(v)) {
            out += jsNumberText(v);
            return;
        }
        char buffer[32];
        // Negative zero is written as plain 0. The shortest form of a double takes at most 24
        // characters, so the buffer is large enough.
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, v == 0 ? 0.0 : v).ptr;
        out.append(buffer, end);
    };
    auto text = [&](const char* s) { out += s; };
    auto point = [&](double px, double py) {
        n(px);
        text(",");
        n(py);
    };
    // A corner of radius 0 ends where it starts, so its arc adds nothing
    // to the path and is left out.
    auto arc = [&](double radius, double endX, double endY) {
        if (radius == 0)
            return;
        text(" A ");
        point(radius, radius);
        // No rotation, the smaller arc, and a clockwise sweep to match the direction the sides are
        // written in.
        text(" 0 0 1 ");
        point(endX, endY);
    };
    // A box of 100 by 50 at the origin with radii of 8 starts "M 8,0 H 92 A 8,8 0 0 1 100,8 V 42".
    text("M ");
    point(x + r[0], y);
    text(" H ");
    n(x + w - r[1]);
    arc(r[1], x + w, y + r[1]);
    text(" V ");
    n(y + h - r[2]);
    arc(r[2], x + w - r[2], y + h);
    text(" H ");
    n(x + r[3]);
    arc(r[3], x, y + h - r[3]);
    text(" V ");
    n(y + r[0]);
    arc(r[0], x + r[0], y);
    text(" Z");
    return out;
}

} // namespace plain
} // namespace brivo
