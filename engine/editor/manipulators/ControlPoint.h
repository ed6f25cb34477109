#pragma once

// Handles, guide lines and shape outlines drawn over the canvas after a
// repaint, and the hit test of a handle. Points are canvas pixels; sizes are
// screen pixels times the canvas px, so they look the same at every zoom and
// pixel ratio.

#include "engine/model/core.h"

#include <memory>
#include <string_view>

class QImage;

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

// Whether the outline of the shape's enclosure, stroked as drawShapeOutline strokes it, can
// touch the pixels of a canvas of this size: one far beside them is not worth mapping.
bool enclosureOutlineShown(const Canvas& canvas, const Shape& shape, const Point& size);
// Off, every enclosure counts as shown and each is mapped (for comparisons).
void setEnclosureCulling(bool on);

// The outline of a shape under the pointer, `width` screen pixels wide; points as above.
void drawHoveringOutline(Canvas& canvas, const Shape& shape, const Path& points, double width);

// While one is open on a canvas, a plain outline (straight, not filled) that a shape had
// drawn on it already, or that falls beside its pixels, is not stroked again: a selection of
// thousands strokes each shown outline once.
//
// Given the pixels the canvas paints on, small unturned rectangles are written into them
// directly, their coverage worked out from the stroke's exact area rather than by the
// painter's stroker: thousands of them cost what their pixels cost. The painter gives each
// edge pixel within a few levels of the same coverage.
class OutlineScope {
public:
    // size: the canvas's pixels; outlines beyond them are left out. pixels: what the canvas
    // paints on, untransformed and unclipped, or null to stroke every outline.
    OutlineScope(Canvas& canvas, const Point& size, QImage* pixels = nullptr);
    ~OutlineScope();
    OutlineScope(const OutlineScope&) = delete;
    OutlineScope& operator=(const OutlineScope&) = delete;

    // Off, every outline is stroked by the painter (for comparisons).
    static void setDirectPixels(bool on);
    // The longest side, in device pixels, of a rectangle written directly.
    static constexpr double DIRECT_EXTENT = 24;

    struct Gathered;

private:
    std::unique_ptr<Gathered> gathered_;
};

} // namespace brivo
