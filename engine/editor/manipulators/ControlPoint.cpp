#include "engine/editor/manipulators/ControlPoint.h"

#include "engine/model/Constants.h"
#include "engine/model/Geometry.h"
#include "engine/model/shapes/Shape.h"
#include "engine/render/Canvas.h"
#include "engine/render/CanvasStyle.h"
#include "engine/render/QPainterContext2D.h"

#include <QImage>
#include <QRectF>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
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

namespace {

bool directOutlinePixels = true;

// Area of {a <= u <= b, c <= v <= d, u^2 + v^2 <= r^2} for 0 <= a, 0 <= c.
double quarterDiskArea(double a, double b, double c, double d, double r)
{
    b = std::min(b, r);
    d = std::min(d, r);
    if (!(a < b) || !(c < d))
        return 0;
    const double r2 = r * r;
    // Wholly inside or beside the disk: no arc crosses the box.
    if (b * b + d * d <= r2)
        return (b - a) * (d - c);
    if (a * a + c * c >= r2)
        return 0;
    // Below ud the arc runs above the box; beyond uc below it.
    const double ud = std::sqrt(std::max(0.0, r2 - d * d));
    const double uc = std::sqrt(std::max(0.0, r2 - c * c));
    const auto integral = [&](double u) {
        return 0.5
            * (u * std::sqrt(std::max(0.0, r2 - u * u)) + r2 * std::asin(std::clamp(u / r, -1.0, 1.0)));
    };
    double area = 0;
    const double full = std::min(b, ud);
    if (full > a)
        area += (full - a) * (d - c);
    const double from = std::max(a, ud), to = std::min(b, uc);
    if (to > from)
        area += integral(to) - integral(from) - c * (to - from);
    return area;
}

double spanOverlap(double a0, double a1, double b0, double b1)
{
    return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
}

// The painter's blend of a solid premultiplied colour at a coverage, bit for bit.
inline uint32_t byteMul(uint32_t x, uint32_t a)
{
    uint32_t t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080);
    x &= 0xff00ff00;
    return x | t;
}

// The device rectangle an outline of four axis-parallel sides traces, if it is one.
std::optional<QRectF> axisRectangle(const Path& mapped)
{
    if (mapped.size() != 5 || mapped[4] != mapped[0])
        return std::nullopt;
    for (size_t i = 0; i < 4; ++i) {
        const Point& a = mapped[i];
        const Point& b = mapped[i + 1];
        if (a[0] != b[0] && a[1] != b[1])
            return std::nullopt;
    }
    double x0 = mapped[0][0], x1 = x0, y0 = mapped[0][1], y1 = y0;
    for (const Point& p : mapped) {
        x0 = std::min(x0, p[0]);
        x1 = std::max(x1, p[0]);
        y0 = std::min(y0, p[1]);
        y1 = std::max(y1, p[1]);
    }
    // Each corner of the rectangle is one of the points: four sides, no spur back along one.
    for (const double x : { x0, x1 })
        for (const double y : { y0, y1 })
            if (std::find(mapped.begin(), mapped.end(), Point { x, y }) == mapped.end())
                return std::nullopt;
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

} // namespace

struct OutlineScope::Gathered {
    Canvas& canvas;
    QRectF shown;
    QImage* pixels = nullptr;
    // An outline a shape had drawn, with its width; short ones kept in place.
    struct Drawn {
        double width = 0;
        size_t size = 0;
        std::array<Point, 5> few {};
        Path many;
        Drawn(double width, const Path& outline)
            : width(width)
            , size(outline.size())
        {
            if (size <= few.size())
                std::copy(outline.begin(), outline.end(), few.begin());
            else
                many = outline;
        }
        bool is(double w, const Path& outline) const
        {
            if (w != width || outline.size() != size)
                return false;
            return size <= few.size() ? std::equal(outline.begin(), outline.end(), few.begin()) : outline == many;
        }
    };
    std::unordered_multimap<const Shape*, Drawn> drawn;
    Gathered* outer = nullptr;
    // The overlay colour, premultiplied, once it is known.
    std::optional<uint32_t> color;
    // Device pixels written directly, for the painter's record of what changed.
    QRect written;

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
        const auto [from, to] = drawn.equal_range(&shape);
        for (auto it = from; it != to; ++it)
            if (it->second.is(width, mapped))
                return true;
        drawn.emplace(&shape, Drawn(width, mapped));
        return false;
    }

    // Writes the outline into the pixels when it is a small rectangle the painter would stroke
    // plainly in the overlay colour; false when the painter is to stroke it.
    bool writes(const Canvas& on, const Path& mapped, double width)
    {
        if (!directOutlinePixels || !pixels || &on != &canvas || !(width > 1) || !on.context)
            return false;
        const Context2DState& state = on.context->state();
        if (!state.transform.isIdentity())
            return false;
        const std::optional<QRectF> box = axisRectangle(mapped);
        // Sides shorter than the stroke is wide fold the stroker's joins onto each other.
        // A pixel holds at most one end of each side, and the few pixels fit on the stack.
        if (!box || box->width() > DIRECT_EXTENT || box->height() > DIRECT_EXTENT
            || box->width() < std::max(1.0, width / 2) || box->height() < std::max(1.0, width / 2) || width > 16)
            return false;
        if (!color) {
            Context2D& context = *canvas.context;
            context.save();
            context.setStrokeStyle(canvas.resolveColor(std::string(Color::SELECTION)));
            const QColor c = context.state().strokeColor;
            context.restore();
            color = qPremultiply(c.rgba());
        }
        fill(*box, width / 2);
        return true;
    }

    // The pixels of the rectangle's sides widened by r on each hand, their corners round.
    void fill(const QRectF& box, double r)
    {
        const double x0 = box.left(), x1 = box.right(), y0 = box.top(), y1 = box.bottom();
        const int w = pixels->width(), h = pixels->height();
        const int i0 = std::max(0, int(std::floor(x0 - r))), i1 = std::min(w - 1, int(std::floor(x1 + r)));
        const int j0 = std::max(0, int(std::floor(y0 - r))), j1 = std::min(h - 1, int(std::floor(y1 + r)));
        if (i0 > i1 || j0 > j1)
            return;
        const bool hollow = x1 - x0 > 2 * r && y1 - y0 > 2 * r;
        const uint32_t source = *color;
        uchar* bits = pixels->bits();
        const qsizetype stride = pixels->bytesPerLine();
        // The sides' area is a product of spans across and down; only the corners need more.
        constexpr int most = int(DIRECT_EXTENT) + 20;
        struct Span {
            double outer = 0, inner = 0;
            // The pixel's extent beyond the nearer end, in the corner's own frame, if it reaches past it.
            double a = 0, b = 0;
            bool beyond = false;
        };
        const auto spanOf = [&](double p0, double p1, double lo, double hi) {
            Span s;
            s.outer = spanOverlap(p0, p1, lo - r, hi + r);
            s.inner = hollow ? spanOverlap(p0, p1, lo + r, hi - r) : 0;
            // Before lo: the frame runs away from lo; after hi: away from hi.
            if (p0 < lo) {
                s.a = std::max(0.0, lo - p1);
                s.b = std::min(r, lo - p0);
                s.beyond = s.a < s.b;
            } else if (p1 > hi) {
                s.a = std::max(0.0, p0 - hi);
                s.b = std::min(r, p1 - hi);
                s.beyond = s.a < s.b;
            }
            return s;
        };
        std::array<Span, most> across;
        for (int i = i0; i <= i1; ++i)
            across[i - i0] = spanOf(i, i + 1.0, x0, x1);
        for (int j = j0; j <= j1; ++j) {
            const Span down = spanOf(j, j + 1.0, y0, y1);
            auto* row = reinterpret_cast<uint32_t*>(bits + stride * j);
            for (int i = i0; i <= i1; ++i) {
                const Span& side = across[i - i0];
                double area = side.outer * down.outer - side.inner * down.inner;
                // Beyond a corner in both directions only the quarter disk around it is covered.
                if (side.beyond && down.beyond)
                    area -= (side.b - side.a) * (down.b - down.a) - quarterDiskArea(side.a, side.b, down.a, down.b, r);
                const int coverage = std::min(255, int(area * 256));
                if (coverage <= 0)
                    continue;
                const uint32_t c = coverage == 255 ? source : byteMul(source, uint32_t(coverage));
                row[i] = c + byteMul(row[i], 255 - (c >> 24));
            }
        }
        written |= QRect(QPoint(i0, j0), QPoint(i1, j1));
    }

    // Tells the painter which pixels changed, by a blit of nothing over them.
    void noteWritten()
    {
        auto* context = dynamic_cast<QPainterContext2D*>(canvas.context);
        if (written.isEmpty() || !context)
            return;
        static thread_local QImage clear;
        if (clear.width() < written.width() || clear.height() < written.height()) {
            clear = QImage(std::max(clear.width(), written.width()),
                std::max(clear.height(), written.height()), QImage::Format_ARGB32_Premultiplied);
            clear.fill(Qt::transparent);
        }
        const QImage view(clear.constBits(), written.width(), written.height(), clear.bytesPerLine(),
            QImage::Format_ARGB32_Premultiplied);
        context->blit(view, written.topLeft());
    }
};

OutlineScope::OutlineScope(Canvas& canvas, const Point& size, QImage* pixels)
    : gathered_(std::make_unique<Gathered>(
        Gathered { canvas, QRectF(0, 0, size[0], size[1]), nullptr, {}, openScope, std::nullopt, QRect() }))
{
    // Written only while the painter cannot be holding a copy of them elsewhere.
    if (pixels && !pixels->isNull() && pixels->format() == QImage::Format_ARGB32_Premultiplied
        && pixels->isDetached())
        gathered_->pixels = pixels;
    openScope = gathered_.get();
}

OutlineScope::~OutlineScope()
{
    gathered_->noteWritten();
    openScope = gathered_->outer;
}

void OutlineScope::setDirectPixels(bool on)
{
    directOutlinePixels = on;
}

namespace {

bool enclosureCulling = true;

} // namespace

void setEnclosureCulling(bool on)
{
    enclosureCulling = on;
}

bool enclosureOutlineShown(const Canvas& canvas, const Shape& shape, const Point& size)
{
    if (!enclosureCulling)
        return true;
    const double l = shape.left, t = shape.top, r = shape.right(), b = shape.bottom();
    const bool turns = turned(shape);
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool first = true;
    // Unturned, the view maps each axis on its own: two opposite corners bound all four.
    const std::array<Point, 4> corners { Point { l, t }, Point { r, b }, Point { r, t }, Point { l, b } };
    for (size_t i = 0; i < (turns ? 4 : 2); ++i) {
        const Point& corner = corners[i];
        const Point p = canvas.globalCoordTransform(turns ? shape.localCoordTransform(corner, true) : corner);
        x0 = first ? p[0] : std::min(x0, p[0]);
        x1 = first ? p[0] : std::max(x1, p[0]);
        y0 = first ? p[1] : std::min(y0, p[1]);
        y1 = first ? p[1] : std::max(y1, p[1]);
        first = false;
    }
    // Twice the stroke: wider than what an open scope lets through, so nothing it would stroke is left out.
    const double m = 2 * OVERLAY_STROKE_WIDTH * canvas.px;
    return x1 + m >= 0 && x0 - m <= size[0] && y1 + m >= 0 && y0 - m <= size[1];
}

void drawShapeOutline(
    Canvas& canvas, const Shape& shape, const Path& points, std::string_view lineType, bool filled)
{
    const bool curve = lineType == "curve";
    const Path mapped = mappedOutline(canvas, shape, points);
    const double width = OVERLAY_STROKE_WIDTH * canvas.px;
    if (openScope && !curve && !filled) {
        if (openScope->skips(canvas, shape, mapped, width) || openScope->writes(canvas, mapped, width))
            return;
    }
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
    if (openScope
        && (openScope->skips(canvas, shape, outline, canvas.px * width)
            || openScope->writes(canvas, outline, canvas.px * width)))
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
