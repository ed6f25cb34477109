/*
 * Finds the reference coordinate closest to a point on one axis, and applies a correction to a
 * controller by setting a shifted drag point. snapX and snapY share one linear scan that differs
 * only in the axis index, so x and y may come from different references.
 */
#include "engine/editor/snapping/Snapper.h"

#include "engine/editor/manipulators/Controller.h"
#include "engine/model/Constants.h"

#include <cmath>

namespace brivo {
namespace {

std::optional<double> snapAxis(const Point& point, const Path& references, int axis)
{
    std::optional<double> found;
    double nearest = SNAP_DISTANCE;
    for (const Point& r : references) {
        const double d = std::abs(r[axis] - point[axis]);
        // The strict comparison, starting from the snap distance, leaves out a reference exactly
        // that far away; with no hit the result stays empty.
        if (d < nearest) {
            nearest = d;
            found = r[axis];
        }
    }
    return found;
}

} // namespace

Snapper::~Snapper() = default;

void Snapper::moveDragPointGCS(Editor& editor, Shape& shape, Controller& controller, double dx, double dy)
{
    controller.setDragPointGCS(
        editor, shape, { controller.dragPointGCS[0] + dx, controller.dragPointGCS[1] + dy });
}

std::optional<double> Snapper::snapX(const Point& point, const Path& references)
{
    return snapAxis(point, references, 0);
}

std::optional<double> Snapper::snapY(const Point& point, const Path& references)
{
    return snapAxis(point, references, 1);
}

} // namespace brivo
