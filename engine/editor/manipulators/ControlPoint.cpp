#include "engine/editor/manipulators/ControlPoint.h"

#include "engine/model/Constants.h"
#include "engine/model/Geometry.h"
#include "engine/model/shapes/Shape.h"
#include "engine/render/Canvas.h"
#include "engine/render/CanvasStyle.h"

#include <QRectF>
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace brivo {
namespace {

void setOverlayStyle(Canvas& canvas)
{
    std::string color(Color::SELECTION);
    canvas.setStrokeColor(color)
        .setFillColor(color)
        .setStrokeWidth(OVERLAY_STROKE_WIDTH * canvas.px)
        .setStrokePattern({})
        .setRoughness(0)
        .setAlpha(1);
}

void drawPlus(Canvas& canvas, const Point& p, double h)
{
    // The 3 is canvas pixels on purpose: the plus shrinks a little at ratio 1.
    double r = h - 3;
    canvas.line(p[0], p[1] - r, p[0], p[1] + r);
    canvas.line(p[0] - r, p[1], p[0] + r, p[1]);
}

} // namespace

void drawControlPoint(Canvas& canvas, const Point& point, ControlPointType type, double angle)
{
    const double px = canvas.px;
    canvas.setFillColor(std::string(Color::BACKGROUND))
        .setFillStyle(FillStyle::SOLID)
        .setStrokeColor(std::string(Color::SELECTION))
        .setStrokeWidth(OVERLAY_STROKE_WIDTH * px)
        .setStrokePattern({})
        .setRoughness(0)
        .setAlpha(1);
    const double h = CONTROL_POINT_HALF_SIZE * px;
    const double x1 = point[0] - h, y1 = point[1] - h, x2 = point[0] + h, y2 = point[1] + h;

    canvas.save();
    canvas.translateTransform(point[0], point[1]);
    canvas.rotateTransform(angle);
    canvas.translateTransform(-point[0], -point[1]);
    switch (type) {
    case ControlPointType::RECT:
        canvas.rect(x1, y1, x2, y2);
        break;
    case ControlPointType::CIRCLE:
        canvas.ellipse(x1, y1, x2, y2);
        break;
    case ControlPointType::RECT_WITH_PLUS:
        canvas.rect(x1, y1, x2, y2);
        drawPlus(canvas, point, h);
        break;
    case ControlPointType::CROSS: {
        const double d = 3 * px;
        canvas.line(point[0] - d, point[1] - d, point[0] + d, point[1] + d);
        canvas.line(point[0] + d, point[1] - d, point[0] - d, point[1] + d);
        break;
    }
    case ControlPointType::CIRCLE_WITH_PLUS:
        canvas.ellipse(x1, y1, x2, y2);
        drawPlus(canvas, point, h);
        break;
    case ControlPointType::FILLED_CIRCLE:
        canvas.setFillColor(canvas.strokeColor);
        canvas.fillEllipse(x1, y1, x2, y2);
        break;
    case ControlPointType::FILLED_CIRCLE_WITH_OUTERLINE: {
        canvas.setFillColor(canvas.strokeColor);
        canvas.fillEllipse(x1, y1, x2, y2);
        const double g = 2 * px;
        canvas.strokeEllipse(x1 - g, y1 - g, x2 + g, y2 + g);
        break;
    }
    }
    canvas.restore();
}

bool hitTestControlPoint(const Canvas& canvas, const Point& p, const Point& handlePoint, double angle)
{
    const double h = (CONTROL_POINT_HALF_SIZE + CONTROL_POINT_APOTHEM) * canvas.px;
    Path square = geometry::rectToPolygon({ Point { handlePoint[0] - h, handlePoint[1] - h },
        Point { handlePoint[0] + h, handlePoint[1] + h } });
    if (angle != 0) {
        for (Point& corner : square)
            corner = geometry::rotate(corner, angle, handlePoint);
    }
    return geometry::inPolygon(p, square);
}

void drawGuideLine(Canvas& canvas, const Point& a, const Point& b)
{
    canvas.storeState();
    setOverlayStyle(canvas);
    canvas.line(a[0], a[1], b[0], b[1]);
    canvas.restoreState();
}

void drawDashedGuideLine(Canvas& canvas, const Point& a, const Point& b)
{
    canvas.storeState();
    setOverlayStyle(canvas);
    // Entries are in stroke widths, so the dashes keep their screen size.
    canvas.setStrokePattern({ 2, 2 });
    canvas.line(a[0], a[1], b[0], b[1]);
    canvas.restoreState();
}

namespace {

// The open scope of the thread that paints; overlays are painted on one thread at a time.
thread_local OutlineScope::Gathered* openScope = nullptr;

// Whether the shape or one above it turns: otherwise its local points are the document's.
bool turned(const Shape& shape)
{
    for (const Shape* s = &shape; s; s = s->parentShape())
        if (s->rotate != 0)
            return true;
    return false;
}

Path mappedOutline(const Canvas& canvas, const Shape& shape, const Path& points)
{
    Path mapped;
    mapped.reserve(points.size());
    const bool turns = turned(shape);
    for (const Point& p : points)
        mapped.push_back(canvas.globalCoordTransform(turns ? shape.localCoordTransform(p, true) : p));
    return mapped;
}

} // namespace

struct OutlineScope::Gathered {
    Canvas& canvas;
    QRectF shown;
    // The outlines each shape had drawn, with their widths.
    std::unordered_map<const Shape*, std::vector<std::pair<double, Path>>> drawn;
    Gathered* outer = nullptr;

    // True when the outline needs no stroke: it was drawn already or falls beside the canvas.
    bool skips(const Canvas& on, const Shape& shape, const Path& mapped, double width)
    {
        if (&on != &canvas)
            return false;
        if (mapped.empty())
            return true;
        double x0 = mapped[0][0], x1 = x0, y0 = mapped[0][1], y1 = y0;
        for (const Point& p : mapped) {
            x0 = std::min(x0, p[0]);
            x1 = std::max(x1, p[0]);
            y0 = std::min(y0, p[1]);
            y1 = std::max(y1, p[1]);
        }
        const double m = width;
        if (!(x1 + m >= shown.left() && x0 - m <= shown.right() && y1 + m >= shown.top()
                && y0 - m <= shown.bottom()))
            return true;
        auto& mine = drawn[&shape];
        for (const auto& [w, outline] : mine)
            if (w == width && outline == mapped)
                return true;
        mine.emplace_back(width, mapped);
        return false;
    }
};

OutlineScope::OutlineScope(Canvas& canvas, const Point& size)
    : gathered_(std::make_unique<Gathered>(Gathered { canvas, QRectF(0, 0, size[0], size[1]), {}, openScope }))
{
    openScope = gathered_.get();
}

OutlineScope::~OutlineScope()
{
    openScope = gathered_->outer;
}

void drawShapeOutline(
    Canvas& canvas, const Shape& shape, const Path& points, std::string_view lineType, bool filled)
{
    const bool curve = lineType == "curve";
    const Path mapped = mappedOutline(canvas, shape, points);
    if (openScope && !curve && !filled && openScope->skips(canvas, shape, mapped, OVERLAY_STROKE_WIDTH * canvas.px))
        return;
    canvas.storeState();
    setOverlayStyle(canvas);
    if (filled) {
        canvas.setAlpha(0.5);
        if (curve)
            canvas.fillCurve(mapped);
        else
            canvas.fillPolygon(mapped);
    }
    canvas.setAlpha(1);
    if (curve)
        canvas.strokeCurve(mapped);
    else
        canvas.polyline(mapped);
    canvas.restoreState();
}

void drawHoveringOutline(Canvas& canvas, const Shape& shape, const Path& points, double width)
{
    const Path outline = mappedOutline(canvas, shape, points);
    if (openScope && openScope->skips(canvas, shape, outline, canvas.px * width))
        return;
    canvas.storeState();
    canvas.setStrokeColor(std::string(Color::SELECTION))
        .setStrokeWidth(canvas.px * width)
        .setStrokePattern({})
        .setRoughness(0)
        .setAlpha(1);
    canvas.polyline(outline);
    canvas.restoreState();
}

} // namespace brivo
