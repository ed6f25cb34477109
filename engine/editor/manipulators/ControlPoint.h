#pragma once

// Handles, guide lines and shape outlines drawn over the canvas after a
// repaint, and the hit test of a handle. Points are canvas pixels; sizes are
// screen pixels times the canvas px, so they look the same at every zoom and
// pixel ratio.

#include "engine/model/core.h"

#include <string_view>

namespace brivo {

class Canvas;
class Shape;

enum class ControlPointType {
    RECT = 0,
    CIRCLE = 1,
    RECT_WITH_PLUS = 2,
    CROSS = 3,
    CIRCLE_WITH_PLUS = 4,
    FILLED_CIRCLE = 5,
    FILLED_CIRCLE_WITH_OUTERLINE = 6,
};

// Hit half-size beyond the drawn half-size, in screen pixels.
inline constexpr double CONTROL_POINT_APOTHEM = 4;
inline constexpr double OVERLAY_STROKE_WIDTH = 1.5;

void drawControlPoint(Canvas& canvas, const Point& point, ControlPointType type, double angle = 0);
bool hitTestControlPoint(const Canvas& canvas, const Point& p, const Point& handlePoint, double angle = 0);

void drawGuideLine(Canvas& canvas, const Point& a, const Point& b);
void drawDashedGuideLine(Canvas& canvas, const Point& a, const Point& b);

// points are in the shape's local frame; lineType is "straight" or "curve".
void drawShapeOutline(Canvas& canvas, const Shape& shape, const Path& points,
    std::string_view lineType = "straight", bool filled = false);

} // namespace brivo
