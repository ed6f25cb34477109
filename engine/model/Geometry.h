#pragma once

// Plane geometry of the engine. Names and argument orders are also what
// shape scripts call, so they stay exactly as they are. Angles are degrees,
// clockwise on screen (y grows downwards). Null results are std::nullopt.

#include "engine/model/core.h"

#include <optional>

namespace brivo::geometry {

using Segment = std::array<Point, 2>;
using Size = std::array<double, 2>;

// Points and angles
Point copy(const Point& p);
Point& assign(Point& p, const Point& q);
bool equals(const Point& p, const Point& q);
Point quantize(const Point& p); // floor(x + 0.5) on both coordinates
Point mid(const Point& p, const Point& q);
Point move(const Point& p, double dx, double dy);
Path movePoints(const Path& points, double dx, double dy);
bool isHorz(const Point& p, const Point& q);
bool isVert(const Point& p, const Point& q);
double distance(const Point& p, const Point& q);
Point rotate(const Point& p, double degrees, const Point& center = { 0, 0 });
// 0 when p is straight below q, 90 to its left, 180 above, 270 to its right.
double angle(const Point& p, const Point& q);
// One turn at most each way: -400 stays -40.
double normalizeAngle(double a);
double toRadian(double degrees);
double toDegree(double radians);
Point getPointAtDistance(const Point& a, const Point& b, double d);
Point getPointOnLine(const Point& a, const Point& b, double t);
double getPositionOnLine(const Point& a, const Point& b, const Point& p);

// Containment
bool inRect(const Point& p, const Rect& rect);
bool inSquare(const Point& p, const Point& c, double r);
bool inCircle(const Point& p, const Point& c, double r);
bool inPolygon(const Point& p, const Path& polygon); // even-odd

// Segments and paths
double distanceToLine(const Point& p, const Segment& segment);
double distanceToPath(const Point& p, const Path& path);
Point findNearestOnLine(const Point& p, const Segment& segment);
// The FIRST segment strictly nearer than tolerance, else -1.
int getNearSegment(const Point& p, const Path& path, double tolerance);
std::optional<Point> findNearestOnPath(const Point& p, const Path& path, double tolerance);
std::optional<Point> intersect(const Segment& segment1, const Segment& segment2, bool ext1Before = false,
    bool ext1After = false, bool ext2Before = false, bool ext2After = false);
bool lineOverlapRect(const Segment& segment, const Rect& rect);
Path pathCopy(const Path& path);
double pathLength(const Path& path);
bool equalsPath(const Path& a, const Path& b, double tolerance = 0);
Rect boundingRect(const Path& points); // empty: [[+inf, +inf], [-inf, -inf]]
Path boundingPath(const Path& path);
std::optional<Point> pathIntersect(const Path& path, const Segment& line, bool extBefore = true,
    bool extAfter = true, bool fromStart = true);
// A zero-width (zero-height) source keeps the points' offsets on that axis.
Path projectPoints(const Path& points, const Rect& fromRect, const Rect& toRect);
Path generatePath(const Point& p, const Point& q, bool rectilinear = false);
bool isRectilinear(const Path& path);
bool isClosed(const Path& path);
Point getPointOnPath(const Path& path, double t);
// Clamped to [0, 1], so getPointOnPath always accepts it.
double getPositionOnPath(const Path& path, const Point& p, double tolerance = 1);
Path reduceObliquePath(const Path& path, double toleranceDegrees);
Path reduceRectilinearPath(const Path& path, double tolerance);
Point centroidPolygon(const Path& points);

// Rectangles
Rect square(const Point& c, double r);
double width(const Rect& rect);
double height(const Rect& rect);
Rect copyRect(const Rect& rect);
bool equalRect(const Rect& a, const Rect& b);
Rect normalizeRect(const Rect& rect);
Point center(const Rect& rect);
Rect expandRect(const Rect& rect, double d);
Rect unionRect(const Rect& a, const Rect& b);
Rect scaleRect(const Rect& rect, double s);
bool overlapRect(const Rect& a, const Rect& b);
bool includeRect(const Rect& a, const Rect& b);
Path rectToPolygon(const Rect& rect, bool closed = true);
// [ceil(width s), ceil(height s), s]
std::array<double, 3> fitScaleTo(const Size& size, const Size& box, double maxScale = 1);

// Curves. curveToBezier is a Catmull-Rom chain whose end spans take the end
// point itself as the missing outer neighbour. pointsOnBezier subdivides each
// cubic at its middle until its control points lie within the tolerance of
// the chord (or 16 levels deep), then, with a positive distance, simplifies
// by Ramer-Douglas-Peucker.
Path curveToBezier(const Path& points, double tightness = 0);
Path pointsOnBezier(const Path& controlPoints, double tolerance = 0.15, double distance = 0);
Path curvePathPoints(const Path& path);
Path pointsOnEllipse(const Point& c, double rx, double ry, int n = 10);
Path pointsOnArc(const Point& c, double rx, double ry, double startDegrees, double sweepDegrees, int n = 100);

// Ramer-Douglas-Peucker simplification of an open polyline.
Path simplifyPoints(const Path& points, double distance);

} // namespace brivo::geometry
