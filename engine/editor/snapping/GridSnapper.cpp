/*
 * Shifts a drag so that one chosen point lands on the nearest grid lines, each axis by itself.
 * setPointToSnap must record the starting point first, because snap adds the controller's drag
 * distance to it.
 */
#include "engine/editor/snapping/GridSnapper.h"

#include "engine/editor/Editor.h"
#include "engine/editor/manipulators/Controller.h"

#include <cmath>

namespace brivo {

double snapToGridLine(double x, double cell)
{
    // Written as a negation so that a NaN cell is turned away too.
    if (!(cell > 0) || !std::isfinite(cell))
        return x;
    // With a cell of 10, 14 goes to 10 and 15 to 20.
    const double snapped = roundHalfUp(x / cell) * cell;
    // A huge x over a tiny cell can overflow; x is then kept.
    return std::isfinite(snapped) ? snapped : x;
}

void GridSnapper::setPointToSnap(Editor&, Controller&, const Point& point)
{
    initialPointToSnap = point;
    pointToSnap = point;
}

void GridSnapper::snap(Editor& editor, Shape& shape, Controller& controller)
{
    if (!editor.getSnapToGrid())
        return;
    // A press never makes the shape jump.
    if (controller.dxGCS == 0 && controller.dyGCS == 0)
        return;
    pointToSnap = { initialPointToSnap[0] + controller.dxGCS, initialPointToSnap[1] + controller.dyGCS };
    const Point grid = editor.getGridSize();
    const double ddx = snapToGridLine(pointToSnap[0], grid[0]) - pointToSnap[0];
    const double ddy = snapToGridLine(pointToSnap[1], grid[1]) - pointToSnap[1];
    pointToSnap = { pointToSnap[0] + ddx, pointToSnap[1] + ddy };
    moveDragPointGCS(editor, shape, controller, ddx, ddy);
}

} // namespace brivo
