#pragma once

// Handles, guide lines and shape outlines drawn over the canvas after a
// repaint, and the hit test of a handle. Points are canvas pixels; sizes are
// screen pixels times the canvas px, so they look the same at every zoom and
// pixel ratio.

#include "engine/model/core.h"

#include <memory>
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

// The outline of a shape under the pointer, `width` screen pixels wide; points as above.
void drawHoveringOutline(Canvas& canvas, const Shape& shape, const Path& points, double width);

// While one is open on a canvas, a plain outline (straight, not filled) that a shape had
// drawn on it already, or that falls beside its pixels, is not stroked again: a selection of
// thousands strokes each shown outline once.
class OutlineScope {
public:
    // size: the canvas's pixels; outlines beyond them are left out.
    OutlineScope(Canvas& canvas, const Point& size);
    ~OutlineScope();
    OutlineScope(const OutlineScope&) = delete;
    OutlineScope& operator=(const OutlineScope&) = delete;

    struct Gathered;

private:
    std::unique_ptr<Gathered> gathered_;
};

} // namespace brivo
