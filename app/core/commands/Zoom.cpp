/*
 * Finds the neighbouring zoom level for a scale that may lie on a level or between two.
 */
#include "app/core/commands/Zoom.h"

#include "app/core/Constants.h"

#include <algorithm>

namespace brivo::app {

namespace {
// The step's index when the scale is one, else the number of steps below it.
std::pair<int, bool> place(double scale)
{
    const int n = int(ZOOM_LEVELS.size());
    for (int i = 0; i < n; ++i) {
        if (ZOOM_LEVELS[i] == scale)
            return { i, true };
    }
    // Counting works as a position because the levels ascend. With levels 0.5, 1 and 2, a scale of
    // 1.5 gives 2.
    return { int(std::count_if(ZOOM_LEVELS.begin(), ZOOM_LEVELS.end(), [&](double l) { return l < scale; })),
        false };
}

double usable(double scale)
{
    // Zero and NaN fail both comparisons and become 1.
    return scale > 0 || scale < 0 ? scale : 1;
}
} // namespace

std::optional<double> zoomInStep(double scale)
{
    auto [count, exact] = place(usable(scale));
    // Between levels, count - 1 is the level just below, so i + 1 is the first one above.
    const int i = exact ? count : count - 1;
    if (i < int(ZOOM_LEVELS.size()) - 1)
        return ZOOM_LEVELS[i + 1];
    return std::nullopt;
}

std::optional<double> zoomOutStep(double scale)
{
    auto [i, exact] = place(usable(scale));
    (void)exact;
    if (i > 0)
        return ZOOM_LEVELS[i - 1];
    return std::nullopt;
}

} // namespace brivo::app
