/*
 * Holds the geometry the controllers share: points go from a shape's local frame through document
 * coordinates to the canvas and back, handles are placed and hit, and a point is resolved to a
 * connection target, a container or the shape that really moves. The two fit functions find the
 * shift that keeps a shape where it showed after its box changes. To measure it they write trial
 * geometry into the shape itself and restore it before they return, so nothing else may read the
 * shape meanwhile.
 */
#include "engine/editor/manipulators/Placement.h"

#include "engine/editor/Editor.h"
#include "engine/editor/manipulators/ControlPoint.h"
#include "engine/model/Constants.h"
#include "engine/model/Geometry.h"
#include "engine/model/shapes/Mirror.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Path.h"
#include "engine/model/shapes/ShapeTables.h"
#include "engine/render/Canvas.h"

#include <algorithm>
#include <cmath>

namespace brivo {
namespace {

namespace CP = ControllerPosition;

// An anchor fraction of a zero extent is the middle, never a division by zero.
double fraction(double value, double origin, double extent)
{
    if (!(extent != 0) || !std::isfinite(extent))
        return 0.5;
    // With origin 10 and extent 40, the value 20 gives 0.25, and 70 gives 1.5, which is clamped to
    // 1.
    double f = (value - origin) / extent;
    return std::isfinite(f) ? std::clamp(f, 0.0, 1.0) : 0.5;
}

Path toCanvas(const Canvas& canvas, const Shape& shape, const Path& points)
{
    Path out;
    out.reserve(points.size());
    for (const Point& p : points)
        out.push_back(localToCanvas(canvas, shape, p));
    return out;
}

// The translation t that minimises the sum of |base_i + J t - wanted_i|^2,
// where J's columns are the canvas moves of a unit shift in x and in y.
Point leastSquaresShift(const Path& base, const Point& jx, const Point& jy, const Path& wanted)
{
    // Points are compared pairwise, and surplus ones in the longer path are ignored.
    const size_t n = std::min(base.size(), wanted.size());
    if (n == 0)
        return { 0, 0 };
    // A shift moves all points alike, so only the mean offset between wanted and base matters.
    double mx = 0, my = 0;
    for (size_t i = 0; i < n; ++i) {
        mx += wanted[i][0] - base[i][0];
        my += wanted[i][1] - base[i][1];
    }
    mx /= double(n);
    my /= double(n);
    // Normal equations (J^T J) t = J^T m; the cost is quadratic, so this is the minimum.
    const double a = jx[0] * jx[0] + jx[1] * jx[1];
    const double b = jx[0] * jy[0] + jx[1] * jy[1];
    const double d = jy[0] * jy[0] + jy[1] * jy[1];
    const double ex = jx[0] * mx + jx[1] * my;
    const double ey = jy[0] * mx + jy[1] * my;
    const double det = a * d - b * b;
    // The determinant vanishes when the two unit moves are parallel or zero, as on a canvas of
    // scale 0. The negated test also catches NaN, and the answer is then no shift.
    if (!(std::abs(det) > 1e-300))
        return { 0, 0 };
    // At scale 2 without rotation jx is (2, 0) and jy is (0, 2). A mean offset of (6, -4) gives a
    // = d = 4, b = 0, ex = 12, ey = -8 and det = 16, so t is (3, -2).
    Point t { (d * ex - b * ey) / det, (a * ey - b * ex) / det };
    if (!std::isfinite(t[0]) || !std::isfinite(t[1]))
        return { 0, 0 };
    return t;
}

Point difference(const Point& a, const Point& b)
{
    return { a[0] - b[0], a[1] - b[1] };
}

} // namespace

Point localToCanvas(const Canvas& canvas, const Shape& shape, const Point& p)
{
    return canvas.globalCoordTransform(shape.localCoordTransform(p, true));
}

Point canvasToLocal(const Canvas& canvas, const Shape& shape, const Point& p)
{
    // Undoes localToCanvas in reverse order: the canvas first, then the shape's frames.
    return shape.localCoordTransformRev(canvas.globalCoordTransformRev(p), true);
}

double screenAngle(const Canvas& canvas, const Shape& shape)
{
    // The box is widened by 10 because the two corners of a flat one, such as that of a horizontal
    // line, would coincide and give no direction.
    Path box = geometry::rectToPolygon(geometry::expandRect(shape.getBoundingRect(), 10));
    return geometry::angle(localToCanvas(canvas, shape, box[2]), localToCanvas(canvas, shape, box[1]));
}

Point getControlPointPosition(
    const Canvas& canvas, const Shape& shape, std::string_view position, double distance)
{
    const Path e = shape.getEnclosure();
    // The point (-1, -1) stands for no position, here and for an unknown position name at the end.
    if (e.size() < 4)
        return { -1, -1 };
    // The distance is given in screen pixels and divided by the scale to become local: 16 pixels
    // at scale 2 are 8 units. A scale of 0 puts the handle on the enclosure itself.
    const double d = canvas.scale != 0 ? distance / canvas.scale : 0;
    // The corners run from left top over right top and right bottom to left bottom. The offsets
    // below are local too, so a handle turns with its shape.
    const Point &p0 = e[0], &p1 = e[1], &p2 = e[2], &p3 = e[3];
    if (position == CP::TOP)
        return geometry::move(geometry::mid(p0, p1), 0, -d);
    if (position == CP::RIGHT)
        return geometry::move(geometry::mid(p1, p2), d, 0);
    if (position == CP::BOTTOM)
        return geometry::move(geometry::mid(p3, p2), 0, d);
    if (position == CP::LEFT)
        return geometry::move(geometry::mid(p0, p3), -d, 0);
    if (position == CP::LEFT_TOP)
        return geometry::move(p0, -d, -d);
    if (position == CP::RIGHT_TOP)
        return geometry::move(p1, d, -d);
    if (position == CP::RIGHT_BOTTOM)
        return geometry::move(p2, d, d);
    if (position == CP::LEFT_BOTTOM)
        return geometry::move(p3, -d, d);
    return { -1, -1 };
}

Point getRectControlPointPosition(const Rect& rect, std::string_view position)
{
    // Works on the bare rectangle, with no gap and no canvas; rect[0] is the left top corner and
    // rect[1] the right bottom one.
    const double x1 = rect[0][0], y1 = rect[0][1], x2 = rect[1][0], y2 = rect[1][1];
    if (position == CP::TOP)
        return { (x1 + x2) / 2, y1 };
    if (position == CP::RIGHT)
        return { x2, (y1 + y2) / 2 };
    if (position == CP::BOTTOM)
        return { (x1 + x2) / 2, y2 };
    if (position == CP::LEFT)
        return { x1, (y1 + y2) / 2 };
    if (position == CP::LEFT_TOP)
        return { x1, y1 };
    if (position == CP::RIGHT_TOP)
        return { x2, y1 };
    if (position == CP::RIGHT_BOTTOM)
        return { x2, y2 };
    if (position == CP::LEFT_BOTTOM)
        return { x1, y2 };
    return { -1, -1 };
}

int findPathPointHandle(const Canvas& canvas, const PathShape& shape, const Point& point)
{
    if (shape.path.size() < 2)
        return -1;
    const double angle = screenAngle(canvas, shape);
    const Point p = localToCanvas(canvas, shape, point);
    // The lowest index wins where handles overlap, so the shared end of a closed path is found as
    // point 0.
    for (size_t i = 0; i < shape.path.size(); ++i) {
        if (hitTestControlPoint(canvas, p, localToCanvas(canvas, shape, shape.path[i]), angle))
            return int(i);
    }
    return -1;
}

Path pathMidpointHandles(const PathShape& shape, bool outline)
{
    const Path& path = shape.path;
    Path out;
    if (path.size() < 2)
        return out;
    const Path& line = outline && shape.getOutline().size() >= 2 ? shape.getOutline() : path;
    const size_t last = path.size() - 2;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        // The two ends are set to 0 and 1 and not looked up, because in a closed path they are the
        // same place and would get the same position. On a closed square the last segment runs
        // from 0.75 to 1, so its handle sits at 0.875; with the corner found at 0 it would land at
        // 0.375.
        const double a = i == 0 ? 0 : geometry::getPositionOnPath(line, path[i], 1);
        const double b = i == last ? 1 : geometry::getPositionOnPath(line, path[i + 1], 1);
        // One handle is added per segment, so its index is also that of the segment's first point,
        // which PathMidpointController relies on.
        out.push_back(geometry::getPointOnPath(line, (a + b) / 2));
    }
    return out;
}

int findPathMidpointHandle(const Canvas& canvas, const PathShape& shape, const Point& point, bool outline)
{
    const Path handles = pathMidpointHandles(shape, outline);
    if (handles.empty())
        return -1;
    const double angle = screenAngle(canvas, shape);
    const Point p = localToCanvas(canvas, shape, point);
    for (size_t i = 0; i < handles.size(); ++i) {
        if (hitTestControlPoint(canvas, p, localToCanvas(canvas, shape, handles[i]), angle))
            return int(i);
    }
    return -1;
}

namespace {

std::pair<ShapePtr, Point> connectionTo(ShapePtr target, const Point& point);

} // namespace

std::pair<ShapePtr, Point> findConnectionTarget(
    const Canvas& canvas, Shape& page, const Shape* excluded, const Point& point)
{
    std::vector<const Shape*> exclude;
    if (excluded)
        exclude.push_back(excluded);
    // This overload searches the given page, while the one below asks the editor; both share the
    // same anchor rules.
    return connectionTo(page.getShapeAt(canvas.px, point, exclude), point);
}

std::pair<ShapePtr, Point> findConnectionTarget(Editor& editor, const Shape* excluded, const Point& point)
{
    std::vector<const Shape*> exclude;
    if (excluded)
        exclude.push_back(excluded);
    return connectionTo(editor.getShapeAt(point, exclude), point);
}

namespace {

std::pair<ShapePtr, Point> connectionTo(ShapePtr target, const Point& point)
{
    Point anchor { 0.5, 0.5 };
    // A shape that can't be connected counts as no target, and whatever lies beneath it isn't
    // tried.
    if (target && !target->connectable)
        target = nullptr;
    if (!target)
        return { nullptr, anchor };
    if (auto* path = dynamic_cast<PathShape*>(target.get()); path && !path->isClosed()) {
        const Path points = path->localCoordTransformPath(path->path, true);
        // An open path is caught only near its line, within twice the handle's half size, measured
        // in document coordinates. Farther off there is no connection, even though the search
        // returned the path.
        auto nearest = geometry::findNearestOnPath(point, points, 2 * CONTROL_POINT_HALF_SIZE);
        if (!nearest)
            return { nullptr, anchor };
        const double t = geometry::getPositionOnPath(points, *nearest);
        // On an open path the anchor is a position along the line and not a fraction of the box: a
        // quarter of the way gives { 0.25, 0.75 }.
        anchor = { std::clamp(t, 0.0, 1.0), std::clamp(1 - t, 0.0, 1.0) };
        return { target, anchor };
    }
    // The anchor is kept in the target's frame, where its frames' turns are undone.
    const Shape* parent = target->parentShape();
    // The bounding rectangle lies in the parent's frame, so the document point is brought there
    // before the two are compared.
    const Point at = parent ? parent->localCoordTransformRev(point, true) : point;
    const Rect r = target->getBoundingRect();
    // In a box from x 100 to 300, a point at 150 gets the horizontal anchor 0.25.
    anchor = { fraction(at[0], r[0][0], r[1][0] - r[0][0]), fraction(at[1], r[0][1], r[1][1] - r[0][1]) };
    return { target, anchor };
}

} // namespace

bool canContainShape(const Shape& container, const Shape& moved)
{
    // Searches the moved shape's tree for the container, since a shape can't go into its own
    // content. A mirror in that tree also refuses when its subject is the container, because it
    // would then lie inside what it shows. The const_cast only serves the call of find; the
    // predicate just reads.
    auto refused = const_cast<Shape&>(moved).find([&](const Obj& obj) {
        if (obj.id == container.id)
            return true;
        if (auto* mirror = dynamic_cast<const Mirror*>(&obj)) {
            const Shape* subject = mirror->subjectShape();
            if (subject && (subject == &container || subject->isDescendant(container)))
                return true;
        }
        return false;
    });
    if (refused)
        return false;
    // The container's own rule is asked last, once no cycle stands in the way.
    return container.canContain(moved);
}

ShapePtr findContainerAt(Editor& editor, const Point& point, const std::vector<const Shape*>& exclude)
{
    // A rectangle without extent picks the shapes at this one point.
    const Rect probe { point, point };
    const std::vector<ShapePtr> candidates = editor.getShapesInRect(probe);
    // Candidates are tried from the last to the first, and one that yields no container passes the
    // search on. The result is checked against exclude again, although the list was already handed
    // to getContainerAt.
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        ShapePtr found = (*it)->getContainerAt(editor.canvas.px, point, exclude);
        if (found && std::find(exclude.begin(), exclude.end(), found.get()) == exclude.end())
            return found;
    }
    return nullptr;
}

Shape* resolveMovableParent(Shape& shape)
{
    Shape* parent = shape.parentShape();
    // The shape moves by itself unless it defers to a parent that is not a page.
    if (shape.movable != Movable::PARENT || !parent || dynamic_cast<Page*>(parent))
        return &shape;
    // The filter is tested against the direct parent only, and one that doesn't parse to a query
    // restricts nothing.
    if (auto query = Shape::parseQueryString(shape.movableParentFilter); query && !parent->match(*query))
        return &shape;
    Shape* s = parent;
    // Climbs while the ancestor defers as well. If A and its parent B both defer and B's parent C
    // doesn't, dragging A moves C.
    while (s->movable == Movable::PARENT && !dynamic_cast<Page*>(s)) {
        Shape* next = s->parentShape();
        if (!next)
            break;
        s = next;
    }
    return s;
}

Point fitBoxPosition(const Canvas& canvas, Shape& shape, double left, double top, double width, double height,
    const Path& wanted)
{
    // Everything changed below is restored from here, so a new early return in between would leave
    // the shape with trial values.
    const double saved[4] = { shape.left, shape.top, shape.width, shape.height };
    shape.left = left;
    shape.top = top;
    shape.width = width;
    shape.height = height;
    const Path base = toCanvas(canvas, shape, shape.getEnclosure());
    // Moving the box by one unit and watching its first corner gives the canvas effect of a step
    // in x, with every frame's rotation and the scale included. The enclosure must have at least
    // one point.
    shape.left = left + 1;
    const Point jx = difference(localToCanvas(canvas, shape, shape.getEnclosure()[0]), base[0]);
    shape.left = left;
    // left is already back, so this measures the step in y alone.
    shape.top = top + 1;
    const Point jy = difference(localToCanvas(canvas, shape, shape.getEnclosure()[0]), base[0]);
    shape.left = saved[0];
    shape.top = saved[1];
    shape.width = saved[2];
    shape.height = saved[3];
    // The result is what the caller adds to left and top.
    return leastSquaresShift(base, jx, jy, wanted);
}

Point fitPathPosition(const Canvas& canvas, PathShape& shape, const Path& newPath, const Path& wanted)
{
    // The measurement below reads the first point, so an empty path ends here.
    if (newPath.empty())
        return { 0, 0 };
    const Path savedPath = shape.path;
    const double saved[4] = { shape.left, shape.top, shape.width, shape.height };
    // The trial box is the bounding rectangle of the new points, because the shape's transform
    // depends on its box as well as on its path.
    const Rect r = geometry::boundingRect(newPath);
    shape.path = newPath;
    shape.left = r[0][0];
    shape.top = r[0][1];
    shape.width = r[1][0] - r[0][0];
    shape.height = r[1][1] - r[0][1];
    const Path base = toCanvas(canvas, shape, shape.path);
    auto shifted = [&](double dx, double dy) {
        // Points and box move together, and both start from the unshifted values, so the second
        // call doesn't build on the first.
        shape.path = geometry::movePoints(newPath, dx, dy);
        shape.left = r[0][0] + dx;
        shape.top = r[0][1] + dy;
        Point moved = localToCanvas(canvas, shape, shape.path[0]);
        return difference(moved, base[0]);
    };
    const Point jx = shifted(1, 0);
    const Point jy = shifted(0, 1);
    // Restored before the solving, which needs only the measured points.
    shape.path = savedPath;
    shape.left = saved[0];
    shape.top = saved[1];
    shape.width = saved[2];
    shape.height = saved[3];
    return leastSquaresShift(base, jx, jy, wanted);
}

} // namespace brivo
