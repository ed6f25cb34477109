/*
 * Draws the box as an ellipse, fill first so that the border and then the text lie over it, and
 * traces its outline as a closed polygon.
 */
#include "engine/model/shapes/Ellipse.h"

#include "engine/model/Geometry.h"

#include <algorithm>
#include <cmath>

namespace brivo {

Ellipse::Ellipse()
{
    type = atom<"Ellipse">();
    wordWrap = true;
}

void Ellipse::renderDefault(ShapeCanvas& canvas)
{
    if (fillStyle != "none")
        canvas.fillEllipse(left, top, right(), bottom(), getSeed());
    if (strokeWidth > 0) {
        Rect r = borderRect();
        canvas.strokeEllipse(r[0][0], r[0][1], r[1][0], r[1][1], getSeed());
    }
    renderText(canvas);
}

Path Ellipse::renderOutlineDefault(ShapeCanvas*)
{
    // One point for every 5 units of width plus height, and at least 30: 200 by 100 gives 60, 50
    // by 50 gives 30. An infinite or NaN size also ends up at 30, because converting it to int
    // would be undefined.
    double n = std::max(std::floor((width + height) / 5 + 0.5), 30.0);
    // A document may hold any size; keep the point count sane.
    int count = std::isfinite(n) ? int(std::min(n, 100000.0)) : 30;
    Path points = geometry::pointsOnEllipse(getCenter(), width / 2, height / 2, count);
    if (!points.empty() && points.front() != points.back())
        points.push_back(points.front());
    return points;
}

void Ellipse::renderShadow(ShapeCanvas& canvas)
{
    if (!shadow)
        return;
    canvas.storeState();
    canvas.setFillColor(shadowColor);
    canvas.setFillStyle("solid");
    double dx = shadowOffset[0], dy = shadowOffset[1];
    canvas.fillEllipse(left + dx, top + dy, right() + dx, bottom() + dy, getSeed());
    canvas.restoreState();
}

} // namespace brivo
