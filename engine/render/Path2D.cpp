/*
 * Parses SVG path text into a Qt path and nudges the ends of open subpaths that meet their start.
 */
#include "engine/render/Path2D.h"

#include "engine/render/SvgPath.h"

#include <algorithm>
#include <cmath>

namespace brivo {

Path2D::Path2D(std::string_view svgPathData)
    : pathData(svgPathData)
{
    path = parseSvgPath(svgPathData, &closedSubpaths);
}

bool parkOpenEnds(QPainterPath& path, const std::vector<int>& closed)
{
    bool moved = false;
    int subpath = -1, start = 0;
    // The loop runs one past the last element, so the final subpath, which no later move ends, is
    // examined too.
    const int count = path.elementCount();
    for (int i = 0; i <= count; ++i) {
        if (i < count && !path.elementAt(i).isMoveTo())
            continue;
        const int last = i - 1;
        if (subpath >= 0 && last > start && !std::binary_search(closed.begin(), closed.end(), subpath)) {
            const QPainterPath::Element a = path.elementAt(start), b = path.elementAt(last);
            // Qt takes ends within its fuzzy compare as one point.
            if ((a.x == b.x || qFuzzyCompare(a.x, b.x)) && (a.y == b.y || qFuzzyCompare(a.y, b.y))) {
                // For an end at (100, 50) this is 151 * 2^-30, about 1.4e-7, still far above the
                // relative 1e-12 of Qt's fuzzy compare. The added 1 keeps the step above zero at
                // the origin.
                const double step = (std::abs(b.x) + std::abs(b.y) + 1) * 0x1p-30;
                path.setElementPositionAt(last, b.x + step, b.y);
                moved = true;
            }
        }
        ++subpath;
        start = i;
    }
    return moved;
}

} // namespace brivo
