/*
 * Computes distances, hits, intersections and reshaped copies for points, segments, paths and
 * rectangles, keeping no state between calls. The projection onto a segment is the base for
 * nearest points, distances, hit tests, curve flattening and path simplification. Smooth curves
 * take two steps: curveToBezier makes control points, then pointsOnBezier turns them into short
 * straight pieces. Several rectangle functions read corner 0 as the smaller x and y and corner 1
 * as the larger, so corners in another order need normalizeRect first.
 */
#include "engine/model/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace brivo::geometry {

namespace {

const char* const positionError = "position should be a value between 0 and 1";

Point lerp(const Point& a, const Point& b, double t)
{
    return { a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t };
}

// Gives how far along s the foot of the perpendicular from p lies, held to 0..1 so that it stays
// on the segment. For p (3, 4) and s from (0, 0) to (10, 0) it is 30 / 100 = 0.3. A segment of no
// length gives 0, its start, instead of dividing by zero.
double projectionParameter(const Point& p, const Segment& s)
{
    double dx = s[1][0] - s[0][0];
    double dy = s[1][1] - s[0][1];
    double len2 = dx * dx + dy * dy;
    if (len2 == 0)
        return 0;
    double t = ((p[0] - s[0][0]) * dx + (p[1] - s[0][1]) * dy) / len2;
    return std::clamp(t, 0.0, 1.0);
}

// u is a position along a segment, 0 at its start and 1 at its end. The flags let the segment run
// on past either end.
bool accepted(double u, bool before, bool after)
{
    return (u >= 0 && u <= 1) || (u < 0 && before) || (u > 1 && after);
}

// Halves the curve until both control points lie within tolerance of the chord p0-p3, or 16 levels
// are reached. It adds just the end point of each piece, so the caller must put the very first
// point in out.
void flattenCubic(const Point& p0, const Point& c1, const Point& c2, const Point& p3, double tolerance,
    int depth, Path& out)
{
    double flat = std::max(distanceToLine(c1, { p0, p3 }), distanceToLine(c2, { p0, p3 }));
    if (depth >= 16 || flat <= tolerance) {
        out.push_back(p3);
        return;
    }
    Point a = mid(p0, c1), b = mid(c1, c2), c = mid(c2, p3);
    Point ab = mid(a, b), bc = mid(b, c);
    Point m = mid(ab, bc);
    flattenCubic(p0, a, ab, m, tolerance, depth + 1, out);
    flattenCubic(m, bc, c, p3, tolerance, depth + 1, out);
}

} // namespace

Point copy(const Point& p)
{
    return p;
}

Point& assign(Point& p, const Point& q)
{
    p = q;
    return p;
}

bool equals(const Point& p, const Point& q)
{
    return p[0] == q[0] && p[1] == q[1];
}

// Halves round towards larger values: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3.
Point quantize(const Point& p)
{
    return { std::floor(p[0] + 0.5), std::floor(p[1] + 0.5) };
}

Point mid(const Point& p, const Point& q)
{
    return { (p[0] + q[0]) / 2, (p[1] + q[1]) / 2 };
}

Point move(const Point& p, double dx, double dy)
{
    return { p[0] + dx, p[1] + dy };
}

Path movePoints(const Path& points, double dx, double dy)
{
    Path out;
    out.reserve(points.size());
    for (const Point& p : points)
        out.push_back(move(p, dx, dy));
    return out;
}

// A tie is not horizontal, so isVert holds for exact diagonals and for two equal points.
bool isHorz(const Point& p, const Point& q)
{
    return std::abs(q[0] - p[0]) > std::abs(q[1] - p[1]);
}

bool isVert(const Point& p, const Point& q)
{
    return !isHorz(p, q);
}

double distance(const Point& p, const Point& q)
{
    return std::hypot(q[0] - p[0], q[1] - p[1]);
}

Point rotate(const Point& p, double degrees, const Point& c)
{
    double a = toRadian(degrees);
    double cosA = std::cos(a), sinA = std::sin(a);
    double x = p[0] - c[0], y = p[1] - c[1];
    return { c[0] + cosA * x - sinA * y, c[1] + sinA * x + cosA * y };
}

// Direction from p to q in degrees: 0 when q lies straight towards smaller y, 90 when it lies
// towards larger x. Before normalizing, the value is between -270 and 90, which a single added
// turn brings into range.
double angle(const Point& p, const Point& q)
{
    return normalizeAngle(toDegree(std::atan2(p[1] - q[1], p[0] - q[0])) - 90);
}

// Shifts by one turn at most, so the input must be at least -360 and below 720 to land in 0 up to
// 360. The difference of two normalized angles fits.
double normalizeAngle(double a)
{
    if (a < 0)
        a += 360;
    if (a >= 360)
        a -= 360;
    return a;
}

double toRadian(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

double toDegree(double radians)
{
    return radians * 180 / std::numbers::pi;
}

// d is a length, not a fraction, and is not limited to the segment: from (0, 0) towards (10, 0),
// 15 gives (15, 0) and a negative d goes backwards.
Point getPointAtDistance(const Point& a, const Point& b, double d)
{
    double len = distance(a, b);
    if (len == 0)
        return a;
    return { a[0] + d * (b[0] - a[0]) / len, a[1] + d * (b[1] - a[1]) / len };
}

Point getPointOnLine(const Point& a, const Point& b, double t)
{
    // Written as a negated test so that NaN, which fails every comparison, is refused too.
    if (!(t >= 0 && t <= 1))
        throw Error(positionError);
    return lerp(a, b, t);
}

double getPositionOnLine(const Point& a, const Point& b, const Point& p)
{
    double len = distance(a, b);
    // Keeps a segment of no length from giving 0 / 0: p equal to a then yields 0.
    if (len == 0)
        len = 1e-8;
    return distance(a, p) / len;
}

bool inRect(const Point& p, const Rect& rect)
{
    Rect r = normalizeRect(rect);
    return p[0] >= r[0][0] && p[0] <= r[1][0] && p[1] >= r[0][1] && p[1] <= r[1][1];
}

bool inSquare(const Point& p, const Point& c, double r)
{
    return inRect(p, square(c, r));
}

bool inCircle(const Point& p, const Point& c, double r)
{
    return distance(p, c) <= r;
}

// Even-odd rule: counts the edges crossed by a ray from p towards larger x, and an odd count means
// inside. j trails k and starts at the last point, so the ring is closed without repeating its
// first point. The first test skips horizontal edges, which keeps the divisor from being zero.
bool inPolygon(const Point& p, const Path& v)
{
    bool inside = false;
    size_t n = v.size();
    for (size_t k = 0, j = n - 1; k < n; j = k++) {
        if ((v[k][1] > p[1]) != (v[j][1] > p[1])
            && p[0] < (v[j][0] - v[k][0]) * (p[1] - v[k][1]) / (v[j][1] - v[k][1]) + v[k][0])
            inside = !inside;
    }
    return inside;
}

double distanceToLine(const Point& p, const Segment& segment)
{
    return distance(p, findNearestOnLine(p, segment));
}

double distanceToPath(const Point& p, const Path& path)
{
    // Also the result for a path with fewer than two points, which has no segment to measure.
    double best = 9007199254740991.0;
    for (size_t i = 0; i + 1 < path.size(); ++i)
        best = std::min(best, distanceToLine(p, { path[i], path[i + 1] }));
    return best;
}

Point findNearestOnLine(const Point& p, const Segment& segment)
{
    return lerp(segment[0], segment[1], projectionParameter(p, segment));
}

// Returns the first segment closer than tolerance, not the closest one, and findNearestOnPath and
// getPositionOnPath inherit that choice. The comparison is strict, so a tolerance of 0 finds
// nothing.
int getNearSegment(const Point& p, const Path& path, double tolerance)
{
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        if (distanceToLine(p, { path[i], path[i + 1] }) < tolerance)
            return static_cast<int>(i);
    }
    return -1;
}

std::optional<Point> findNearestOnPath(const Point& p, const Path& path, double tolerance)
{
    int i = getNearSegment(p, path, tolerance);
    if (i < 0)
        return std::nullopt;
    return findNearestOnLine(p, { path[i], path[i + 1] });
}

// Solves for u along s1 and v along s2. With s1 (0, 0)-(10, 0) and s2 (4, -5)-(4, 5), den is 100,
// u is 0.4 and v is 0.5, giving (4, 0). Parallel segments have den 0 and give no point, even when
// they overlap.
std::optional<Point> intersect(
    const Segment& s1, const Segment& s2, bool ext1Before, bool ext1After, bool ext2Before, bool ext2After)
{
    const Point &o = s1[0], &a = s1[1], &c = s2[0], &d = s2[1];
    double den = (d[1] - c[1]) * (a[0] - o[0]) - (d[0] - c[0]) * (a[1] - o[1]);
    if (den == 0)
        return std::nullopt;
    double u = ((d[0] - c[0]) * (o[1] - c[1]) - (d[1] - c[1]) * (o[0] - c[0])) / den;
    double v = ((a[0] - o[0]) * (o[1] - c[1]) - (a[1] - o[1]) * (o[0] - c[0])) / den;
    if (accepted(u, ext1Before, ext1After) && accepted(v, ext2Before, ext2After))
        return Point { o[0] + u * (a[0] - o[0]), o[1] + u * (a[1] - o[1]) };
    return std::nullopt;
}

bool lineOverlapRect(const Segment& segment, const Rect& rect)
{
    // A segment wholly inside may cross no edge, so the edge loop alone would miss it.
    if (inRect(segment[0], rect) && inRect(segment[1], rect))
        return true;
    Path edges = rectToPolygon(rect);
    for (size_t i = 0; i + 1 < edges.size(); ++i) {
        if (intersect(segment, { edges[i], edges[i + 1] }))
            return true;
    }
    return false;
}

Path pathCopy(const Path& path)
{
    return path;
}

double pathLength(const Path& path)
{
    double total = 0;
    for (size_t i = 0; i + 1 < path.size(); ++i)
        total += distance(path[i], path[i + 1]);
    return total;
}

bool equalsPath(const Path& a, const Path& b, double tolerance)
{
    if (a.size() != b.size())
        return false;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += distance(a[i], b[i]);
    return sum <= tolerance;
}

Rect boundingRect(const Path& points)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Starts inside out so that the first point sets every side. An empty path returns it
    // unchanged, and unionRect with a finite rectangle then gives that rectangle back.
    Rect r { { { inf, inf }, { -inf, -inf } } };
    for (const Point& p : points) {
        r[0][0] = std::min(r[0][0], p[0]);
        r[0][1] = std::min(r[0][1], p[1]);
        r[1][0] = std::max(r[1][0], p[0]);
        r[1][1] = std::max(r[1][1], p[1]);
    }
    return r;
}

Path boundingPath(const Path& path)
{
    return rectToPolygon(boundingRect(path), true);
}

// Of all crossings, keeps the one nearest the chosen end of line. The extension flags lengthen
// line alone; the path's own segments are never extended.
std::optional<Point> pathIntersect(
    const Path& path, const Segment& line, bool extBefore, bool extAfter, bool fromStart)
{
    std::optional<Point> best;
    double bestDistance = 0;
    const Point& origin = fromStart ? line[0] : line[1];
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        auto hit = intersect({ path[i], path[i + 1] }, line, false, false, extBefore, extAfter);
        if (!hit)
            continue;
        double d = distance(*hit, origin);
        if (!best || d < bestDistance) {
            best = hit;
            bestDistance = d;
        }
    }
    return best;
}

Path projectPoints(const Path& points, const Rect& from, const Rect& to)
{
    double fw = from[1][0] - from[0][0], fh = from[1][1] - from[0][1];
    // A source with no width or height has no ratio to use, so that axis is only shifted.
    // Otherwise x 5 in 0..10 mapped to 20..40 gives 20 + 5 * 2 = 30.
    double sx = fw == 0 ? 1 : (to[1][0] - to[0][0]) / fw;
    double sy = fh == 0 ? 1 : (to[1][1] - to[0][1]) / fh;
    Path out;
    out.reserve(points.size());
    for (const Point& p : points)
        out.push_back({ to[0][0] + (p[0] - from[0][0]) * sx, to[0][1] + (p[1] - from[0][1]) * sy });
    return out;
}

Path generatePath(const Point& p, const Point& q, bool rectilinear)
{
    if (!rectilinear)
        return { p, q };
    // Bends halfway along the longer axis: (0, 0) to (10, 4) goes through (5, 0) and (5, 4).
    Point m = mid(p, q);
    if (std::abs(q[0] - p[0]) > std::abs(q[1] - p[1]))
        return { p, { m[0], p[1] }, { m[0], q[1] }, q };
    return { p, { p[0], m[1] }, { q[0], m[1] }, q };
}

bool isRectilinear(const Path& path)
{
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        if (path[i][0] != path[i + 1][0] && path[i][1] != path[i + 1][1])
            return false;
    }
    return true;
}

bool isClosed(const Path& path)
{
    return path.size() > 3 && distance(path.front(), path.back()) < 1;
}

Point getPointOnPath(const Path& path, double t)
{
    if (!(t >= 0 && t <= 1))
        throw Error(positionError);
    // Walks the path, using up d segment by segment. For (0, 0), (10, 0), (10, 10) and t 0.75, d
    // is 15; the first segment takes 10 and the remaining 5 gives (10, 5).
    double d = pathLength(path) * t;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        double len = distance(path[i], path[i + 1]);
        if (d <= len)
            return len == 0 ? path[i] : getPointOnLine(path[i], path[i + 1], std::min(d / len, 1.0));
        d -= len;
    }
    if (path.empty())
        return { 0, 0 };
    return path.front();
}

// The inverse of getPointOnPath for points on the path. It also returns 0 when no segment is near,
// so a miss looks the same as the start.
double getPositionOnPath(const Path& path, const Point& p, double tolerance)
{
    double total = pathLength(path);
    int i = getNearSegment(p, path, tolerance);
    if (i < 0 || total == 0)
        return 0;
    double before = 0;
    for (int k = 0; k < i; ++k)
        before += distance(path[k], path[k + 1]);
    double len = distance(path[i], path[i + 1]);
    double t = (before + getPositionOnLine(path[i], path[i + 1], p) * len) / total;
    return std::clamp(t, 0.0, 1.0);
}

Path reduceObliquePath(const Path& path, double tol)
{
    Path out = path;
    size_t r = 0;
    // The size test comes first because the subtraction is unsigned and would wrap for shorter
    // paths. After an erase r stays put, so the new triple at that place is tested as well.
    while (out.size() >= 2 && r < out.size() - 2) {
        const Point &i = out[r], &s = out[r + 1], &o = out[r + 2];
        // The later angle test needs a direction from s to i, which equal points do not have.
        if (equals(i, s))
            out.erase(out.begin() + r);
        else if (std::abs(180 - normalizeAngle(angle(s, o) - angle(s, i))) < tol)
            out.erase(out.begin() + r + 1);
        else
            ++r;
    }
    return out;
}

// Removes a short middle segment and lines up its neighbours halfway. With tol 5, (0, 0), (0, 10),
// (2, 10), (2, 20) becomes (1, 0), (1, 20), so the path's end points can move.
Path reduceRectilinearPath(const Path& path, double tol)
{
    Path out = path;
    if (out.size() <= 3)
        return out;
    size_t r = 0;
    while (out.size() >= 3 && r < out.size() - 3) {
        Point &i = out[r], &a = out[r + 3];
        const Point &s = out[r + 1], &o = out[r + 2];
        if (distance(s, o) < tol) {
            if (isHorz(s, o)) {
                double x = (i[0] + a[0]) / 2;
                i[0] = x;
                a[0] = x;
            } else {
                double y = (i[1] + a[1]) / 2;
                i[1] = y;
                a[1] = y;
            }
            out.erase(out.begin() + r + 1, out.begin() + r + 3);
        }
        ++r;
    }
    return out;
}

// The plain mean of the points, not weighted by area, so a closed path counts its repeated point
// twice.
Point centroidPolygon(const Path& points)
{
    if (points.empty())
        return { 0, 0 };
    Point sum { 0, 0 };
    for (const Point& p : points) {
        sum[0] += p[0];
        sum[1] += p[1];
    }
    double n = static_cast<double>(points.size());
    return { sum[0] / n, sum[1] / n };
}

Rect square(const Point& c, double r)
{
    return { { { c[0] - r, c[1] - r }, { c[0] + r, c[1] + r } } };
}

double width(const Rect& rect)
{
    return std::abs(rect[1][0] - rect[0][0]);
}

double height(const Rect& rect)
{
    return std::abs(rect[1][1] - rect[0][1]);
}

Rect copyRect(const Rect& rect)
{
    return rect;
}

bool equalRect(const Rect& a, const Rect& b)
{
    return equals(a[0], b[0]) && equals(a[1], b[1]);
}

Rect normalizeRect(const Rect& r)
{
    return { { { std::min(r[0][0], r[1][0]), std::min(r[0][1], r[1][1]) },
        { std::max(r[0][0], r[1][0]), std::max(r[0][1], r[1][1]) } } };
}

Point center(const Rect& rect)
{
    return mid(rect[0], rect[1]);
}

Rect expandRect(const Rect& r, double d)
{
    return { { { r[0][0] - d, r[0][1] - d }, { r[1][0] + d, r[1][1] + d } } };
}

Rect unionRect(const Rect& a, const Rect& b)
{
    return { { { std::min(a[0][0], b[0][0]), std::min(a[0][1], b[0][1]) },
        { std::max(a[1][0], b[1][0]), std::max(a[1][1], b[1][1]) } } };
}

Rect scaleRect(const Rect& r, double s)
{
    return { { { r[0][0] * s, r[0][1] * s }, { r[1][0] * s, r[1][1] * s } } };
}

// Rectangles that merely touch count as overlapping.
bool overlapRect(const Rect& a, const Rect& b)
{
    return a[0][0] <= b[1][0] && a[1][0] >= b[0][0] && a[0][1] <= b[1][1] && a[1][1] >= b[0][1];
}

bool includeRect(const Rect& a, const Rect& b)
{
    return a[0][0] <= b[0][0] && a[0][1] <= b[0][1] && a[1][0] >= b[1][0] && a[1][1] >= b[1][1];
}

Path rectToPolygon(const Rect& r, bool closed)
{
    Path out { { r[0][0], r[0][1] }, { r[1][0], r[0][1] }, { r[1][0], r[1][1] }, { r[0][0], r[1][1] } };
    if (closed)
        out.push_back(out.front());
    return out;
}

std::array<double, 3> fitScaleTo(const Size& size, const Size& box, double maxScale)
{
    double s = std::min(box[0] / size[0], box[1] / size[1]);
    if (s > maxScale)
        s = maxScale;
    return { std::ceil(size[0] * s), std::ceil(size[1] * s), s };
}

// Each span's control points follow the direction between the neighbours of its ends, with the end
// points standing in for missing neighbours. For (0, 0), (6, 0), (12, 6) and tightness 0, the
// first span gets (1, 0) and (4, -1). Tightness 1 puts them on the ends, giving straight lines.
Path curveToBezier(const Path& points, double tightness)
{
    size_t n = points.size();
    if (n < 3)
        throw Error("A curve must have at least three points.");
    double s = 1 - tightness;
    Path out;
    out.reserve(1 + 3 * (n - 1));
    out.push_back(points[0]);
    for (size_t i = 0; i + 1 < n; ++i) {
        const Point& p0 = points[i == 0 ? 0 : i - 1];
        const Point& p1 = points[i];
        const Point& p2 = points[i + 1];
        const Point& p3 = points[std::min(i + 2, n - 1)];
        out.push_back({ p1[0] + s * (p2[0] - p0[0]) / 6, p1[1] + s * (p2[1] - p0[1]) / 6 });
        out.push_back({ p2[0] - s * (p3[0] - p1[0]) / 6, p2[1] - s * (p3[1] - p1[1]) / 6 });
        out.push_back(p2);
    }
    return out;
}

Path pointsOnBezier(const Path& controlPoints, double tolerance, double distance)
{
    Path out;
    if (controlPoints.empty())
        return out;
    out.push_back(controlPoints[0]);
    // Steps by 3 because the end point of one cubic is the start of the next.
    for (size_t i = 0; i + 3 < controlPoints.size(); i += 3) {
        flattenCubic(controlPoints[i], controlPoints[i + 1], controlPoints[i + 2], controlPoints[i + 3],
            tolerance, 0, out);
    }
    if (distance > 0)
        return simplifyPoints(out, distance);
    return out;
}

Path curvePathPoints(const Path& path)
{
    return pointsOnBezier(curveToBezier(path));
}

// Returns n + 1 points, the first repeated to close the outline, or none when n is not positive.
Path pointsOnEllipse(const Point& c, double rx, double ry, int n)
{
    Path out;
    for (int k = 0; k < n; ++k) {
        double a = 2 * std::numbers::pi * k / n;
        out.push_back({ c[0] + rx * std::cos(a), c[1] + ry * std::sin(a) });
    }
    if (!out.empty())
        out.push_back(out.front());
    return out;
}

Path pointsOnArc(const Point& c, double rx, double ry, double startDegrees, double sweepDegrees, int n)
{
    Path out;
    for (int k = 0; k <= n; ++k) {
        double a = toRadian(startDegrees + static_cast<double>(k) / n * sweepDegrees);
        out.push_back({ c[0] + rx * std::cos(a), c[1] + ry * std::sin(a) });
    }
    return out;
}

// Douglas-Peucker with a stack of spans instead of recursion. A span splits at its farthest point
// if that lies beyond epsilon; otherwise its inner points are dropped. Marking points in keep
// preserves their order whatever order the spans are handled in.
Path simplifyPoints(const Path& points, double epsilon)
{
    if (points.size() < 3)
        return points;
    std::vector<bool> keep(points.size(), false);
    keep.front() = keep.back() = true;
    std::vector<std::pair<size_t, size_t>> spans { { 0, points.size() - 1 } };
    while (!spans.empty()) {
        auto [first, last] = spans.back();
        spans.pop_back();
        double farthest = -1;
        size_t index = first;
        for (size_t i = first + 1; i < last; ++i) {
            double d = distanceToLine(points[i], { points[first], points[last] });
            if (d > farthest) {
                farthest = d;
                index = i;
            }
        }
        if (index != first && farthest > epsilon) {
            keep[index] = true;
            spans.push_back({ first, index });
            spans.push_back({ index, last });
        }
    }
    Path out;
    for (size_t i = 0; i < points.size(); ++i) {
        if (keep[i])
            out.push_back(points[i]);
    }
    return out;
}

} // namespace brivo::geometry
