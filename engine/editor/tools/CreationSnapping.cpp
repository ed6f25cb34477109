/*
 * Rounds a point to the nearest grid crossing and returns the shift that leads there, not the
 * snapped point itself. The two axes use their own grid steps.
 */
#include "engine/editor/tools/CreationSnapping.h"

#include "engine/editor/Editor.h"

#include <cmath>

namespace brivo {

CreationSnapping::CreationSnapping(bool allowSnapToObjects, bool allowSnapToGrid)
    : allowSnapToObjects_(allowSnapToObjects)
    , allowSnapToGrid_(allowSnapToGrid)
{ }

void CreationSnapping::collectReferences(Editor&) { }

std::optional<Point> CreationSnapping::snap(Editor& editor, const Point& point)
{
    if (!allowSnapToGrid_ || !editor.getSnapToGrid())
        return std::nullopt;
    Point grid = editor.getGridSize();
    // Also keeps the divisions below from dividing by zero.
    if (grid[0] <= 0 || grid[1] <= 0)
        return std::nullopt;
    // Halves round upwards, for negative values too: with a step of 10, 14 goes to 10 (shift -4),
    // 15 to 20 and -15 to -10.
    double x = std::floor(point[0] / grid[0] + 0.5) * grid[0];
    double y = std::floor(point[1] / grid[1] + 0.5) * grid[1];
    return Point { x - point[0], y - point[1] };
}

void CreationSnapping::setGuideRect(const Rect&) { }

void CreationSnapping::draw(Editor&) { }

} // namespace brivo
