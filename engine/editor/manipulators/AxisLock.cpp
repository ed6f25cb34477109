#include "engine/editor/manipulators/AxisLock.h"

#include "engine/editor/manipulators/Controller.h"

#include <cmath>

namespace brivo {

void decideAxisLock(std::string& shiftMove, const Controller& c, bool shiftDown)
{
    if (shiftDown && shiftMove == "none")
        shiftMove = std::abs(c.dxStepGCS) > std::abs(c.dyStepGCS) ? "horz" : "vert";
}

void applyAxisLock(const std::string& shiftMove, Controller& c, bool shiftDown)
{
    if (!shiftDown)
        return;
    if (shiftMove == "horz")
        c.dyStepGCS = c.dyGCS = c.dy = 0;
    else if (shiftMove == "vert")
        c.dxStepGCS = c.dxGCS = c.dx = 0;
}

} // namespace brivo
