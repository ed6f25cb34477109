#pragma once

// Where handles sit, which handle or shape is under the pointer, where a
// dragged shape may go, and how a resized or re-pathed shape is shifted so
// that its fixed points stay put on screen.

#include "engine/model/core.h"
#include "engine/model/shapes/Shape.h"

#include <string_view>
#include <utility>

namespace brivo {

class Canvas;
class Editor;
class PathShape;

// The shape's own rotation and its ancestors', then the view: local point to
// canvas pixels and back.
Point localToCanvas(const Canvas& canvas, const Shape& shape, const Point& p);
Point canvasToLocal(const Canvas& canvas, const Shape& shape, const Point& p);
// The shape's rotation as seen on the canvas, in degrees.
double screenAngle(const Canvas& canvas, const Shape& shape);

// A handle on the shape's enclosure (local), pushed outward by distance
// screen pixels; [-1, -1] for an unknown position or an empty enclosure.
Point getControlPointPosition(
    const Canvas& canvas, const Shape& shape, std::string_view position, double distance = 0);
Point getRectControlPointPosition(const Rect& rect, std::string_view position);

// Index of the path point (or segment, for midpoints) whose handle square
// holds the local point, or -1.
int findPathPointHandle(const Canvas& canvas, const PathShape& shape, const Point& point);
int findPathMidpointHandle(
    const Canvas& canvas, const PathShape& shape, const Point& point, bool outline = true);
// The midpoint handles of every segment, local, as findPathMidpointHandle places them.
Path pathMidpointHandles(const PathShape& shape, bool outline = true);

// The shape a connector end at the document point would attach to, and its
// anchor; [null, [0.5, 0.5]] when none.
std::pair<ShapePtr, Point> findConnectionTarget(
    const Canvas& canvas, Shape& page, const Shape* excluded, const Point& point);

// The same through the editor's spatial index.
std::pair<ShapePtr, Point> findConnectionTarget(Editor& editor, const Shape* excluded, const Point& point);

bool canContainShape(const Shape& container, const Shape& moved);
// The deepest containable, enabled, visible shape at the document point on
// the current page, found through the editor's spatial index.
ShapePtr findContainerAt(Editor& editor, const Point& point, const std::vector<const Shape*>& exclude);
Shape* resolveMovableParent(Shape& shape);

// The translation that, once the shape has the given box (or path), puts its
// enclosure corners (or path points) nearest to the wanted canvas points.
// The shape is left exactly as it was.
Point fitBoxPosition(const Canvas& canvas, Shape& shape, double left, double top, double width, double height,
    const Path& wanted);
Point fitPathPosition(const Canvas& canvas, PathShape& shape, const Path& newPath, const Path& wanted);

} // namespace brivo
