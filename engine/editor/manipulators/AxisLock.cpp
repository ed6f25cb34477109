/*
 * Keeps a body move on one axis while Shift is held. snapMoveStep chooses the axis from the raw
 * step, lets the snappers adjust the step and only then clears the locked axis. The caller owns
 * shiftMove and must set it to "none" before a drag, or the previous axis stays in force.
 */
#include "engine/editor/manipulators/AxisLock.h"

#include "engine/editor/manipulators/Controller.h"
#include "engine/editor/snapping/GridSnapper.h"
#include "engine/editor/snapping/MoveSnapper.h"

#include <cmath>

namespace brivo {

void decideAxisLock(std::string& shiftMove, const Controller& c, bool shiftDown)
{
    // A step of 5 by 3 gives "horz"; a tie such as 4 by 4 gives "vert".
    if (shiftDown && shiftMove == "none")
        shiftMove = std::abs(c.dxStepGCS) > std::abs(c.dyStepGCS) ? "horz" : "vert";
}

void applyAxisLock(const std::string& shiftMove, Controller& c, bool shiftDown)
{
    if (!shiftDown)
        return;
    // The totals are cleared along with the step, so a controller that works from the whole drag
    // distance obeys the lock too.
    if (shiftMove == "horz")
        c.dyStepGCS = c.dyGCS = c.dy = 0;
    else if (shiftMove == "vert")
        c.dxStepGCS = c.dxGCS = c.dx = 0;
}

void snapMoveStep(Editor& editor, Shape& shape, Controller& c, GridSnapper& grid, MoveSnapper* objects,
    std::string& shiftMove, bool shiftDown)
{
    decideAxisLock(shiftMove, c, shiftDown);
    grid.snap(editor, shape, c);
    if (objects)
        objects->snap(editor, shape, c, shiftMove != "vert", shiftMove != "horz");
    // The grid snapper is not told about the lock, so whatever it adds on the locked axis has to
    // be removed after it has run.
    applyAxisLock(shiftMove, c, shiftDown);
}

} // namespace brivo
