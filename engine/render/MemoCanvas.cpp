#include "engine/render/MemoCanvas.h"

#include "engine/model/Constants.h"
#include "engine/model/Geometry.h"
#include "engine/render/Canvas.h"
#include "engine/render/Context2D.h"
#include "engine/render/Coords.h"
#include "engine/render/CssColor.h"
#include "engine/render/FreehandStroke.h"
#include "engine/render/PlainFigures.h"
#include "engine/render/RoughDraw.h"

#include <cmath>
#include <numbers>

namespace brivo {
namespace {

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

std::array<double, 4> radiiOf(const Radii& r)
{
    return { r[0], r[1], r[2], r[3] };
}

template <class... F> struct Overloaded : F... {
    using F::operator()...;
};
template <class... F> Overloaded(F...) -> Overloaded<F...>;

enum class FillMode { Plain, Invisible, Rough };

} // namespace

const char* drawOpType(const DrawOp& op)
{
    static const char* names[] = { "line", "strokeRect", "fillRect", "strokeRoundRect", "fillRoundRect",
        "strokeEllipse", "fillEllipse", "polyline", "strokeCurve", "fillCurve", "strokePolygon",
        "fillPolygon", "strokeArc", "fillArc", "strokePath", "fillPath", "strokeFreehand", "fillText",
        "drawImage", "rough" };
    return names[op.index()];
}

double drawOpAlpha(const DrawOp& op)
{
    return std::visit([](const auto& o) { return o.alpha; }, op);
}

void MemoCanvas::storeState()
{
    stateStack.push_back(static_cast<const CanvasStyle&>(*this));
}

void MemoCanvas::restoreState()
{
    if (!stateStack.empty()) {
        static_cast<CanvasStyle&>(*this) = std::move(stateStack.back());
        stateStack.pop_back();
    }
}

void MemoCanvas::clear()
{
    ops.clear();
    figureKeys_.clear();
}

void MemoCanvas::compact()
{
    ops.shrink_to_fit();
    figureKeys_.shrink_to_fit();
    stateStack = {};
    kept_ = {};
    nextKept_ = 0;
}

void MemoCanvas::keepFiguresForRecolor()
{
    kept_.clear();
    nextKept_ = 0;
    size_t at = 0;
    for (const DrawOp& d : ops) {
        if (const auto* rough = std::get_if<op::Rough>(&d)) {
            if (at < figureKeys_.size())
                kept_.push_back({ figureKeys_[at], rough->figure });
            ++at;
        }
    }
    if (at != figureKeys_.size())
        kept_.clear();
}

namespace {

// Whether a colour paints: the generator leaves out outlines that do not.
bool paints(const std::string& color)
{
    if (color == "none")
        return false;
    const auto parsed = parseCssColor(color);
    return !parsed || parsed->alpha() > 0;
}

std::uint64_t figureKey(const RoughOptions& o)
{
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&](const void* data, size_t n) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ bytes[i]) * 1099511628211ull;
    };
    auto number = [&](double v) { mix(&v, sizeof v); };
    auto numbers = [&](const std::optional<std::vector<double>>& v) {
        number(v ? double(v->size()) : -1.0);
        if (v)
            for (double d : *v)
                number(d);
    };
    for (double v : { o.seed, o.roughness, o.bowing, o.maxRandomnessOffset, o.strokeWidth,
             o.strokeLineDashOffset, o.fillWeight, o.hachureAngle, o.hachureGap, o.fillLineDashOffset,
             o.curveFitting, o.curveTightness, double(o.curveStepCount),
             o.fixedDecimalPlaceDigits ? double(*o.fixedDecimalPlaceDigits) : -1.0 })
        number(v);
    numbers(o.strokeLineDash);
    numbers(o.fillLineDash);
    const unsigned flags = unsigned(o.disableMultiStroke) | unsigned(o.disableMultiStrokeFill) << 1
        | unsigned(o.preserveVertices) << 2 | unsigned(o.fill.has_value()) << 3
        | unsigned(o.fill && paints(*o.fill)) << 4 | unsigned(paints(o.stroke)) << 5;
    mix(&flags, sizeof flags);
    mix(o.fillStyle.data(), o.fillStyle.size());
    return h;
}

} // namespace

std::shared_ptr<const FlatRoughFigure> MemoCanvas::figureFor(
    const RoughOptions& o, const std::function<RoughDrawable(const RoughOptions&)>& generate)
{
    const std::uint64_t key = figureKey(o);
    figureKeys_.push_back(key);
    if (nextKept_ < kept_.size()) {
        const KeptFigure& k = kept_[nextKept_++];
        if (k.key == key) {
            auto figure = std::make_shared<FlatRoughFigure>(*k.figure);
            figure->stroke = o.stroke == "none" ? "transparent" : o.stroke;
            figure->fill = o.fill.value_or("");
            return figure;
        }
        // Out of step with the last recording: generate the rest.
        kept_.clear();
    }
    return std::make_shared<const FlatRoughFigure>(generate(o));
}

void MemoCanvas::setCanvas(Canvas* bound)
{
    canvas = bound;
}

MemoCanvas& MemoCanvas::setStrokeColor(const std::string& value)
{
    strokeColor = value;
    return *this;
}
MemoCanvas& MemoCanvas::setStrokeWidth(double value)
{
    strokeWidth = value;
    return *this;
}
MemoCanvas& MemoCanvas::setStrokePattern(const std::vector<double>& value)
{
    strokePattern = value;
    return *this;
}
MemoCanvas& MemoCanvas::setFillColor(const std::string& value)
{
    fillColor = value;
    return *this;
}
MemoCanvas& MemoCanvas::setFillStyle(const std::string& value)
{
    fillStyle = value;
    return *this;
}
MemoCanvas& MemoCanvas::setFontColor(const std::string& value)
{
    fontColor = value;
    return *this;
}
MemoCanvas& MemoCanvas::setFont(const std::string& value)
{
    font = value;
    return *this;
}
MemoCanvas& MemoCanvas::setAlpha(double value)
{
    alpha = value;
    return *this;
}
MemoCanvas& MemoCanvas::setRoughness(double value)
{
    roughness = value;
    return *this;
}

std::string MemoCanvas::resolveColor(const std::string& color) const
{
    if (canvas)
        return canvas->resolveColor(color);
    // Unbound: the Canvas defaults, so a recording never reads a null canvas.
    if (color == Color::BACKGROUND)
        return "#ffffff";
    if (color == Color::FOREGROUND)
        return "#000000";
    if (color == Color::TRANSPARENT)
        return "#ffffff00";
    return !color.empty() && color[0] == '$' ? "#7f7f7f" : color;
}

op::Stroke MemoCanvas::strokeFields() const
{
    std::vector<double> dash;
    for (double d : strokePattern)
        dash.push_back(d * strokeWidth);
    return { resolveColor(strokeColor), strokeWidth, std::move(dash) };
}

bool MemoCanvas::recordRoughStroke(double seed, bool preserveVertices, bool multiStroke,
    const std::function<RoughDrawable(const RoughOptions&)>& generate)
{
    if (!(roughness > 0))
        return false;
    RoughOptions o = roughStrokeSettings(generator.defaultOptions(), *this, resolveColor(strokeColor), seed,
        preserveVertices, !multiStroke && strokePattern.size() > 1);
    ops.push_back(op::Rough { alpha, figureFor(o, generate) });
    return true;
}

bool MemoCanvas::recordRoughFill(
    double seed, bool preserveVertices, const std::function<RoughDrawable(const RoughOptions&)>& generate)
{
    if (fillStyle == FillStyle::NONE || (!(roughness > 0) && fillStyle == FillStyle::SOLID))
        return false;
    RoughOptions o = roughFillSettings(generator.defaultOptions(), *this, resolveColor(fillColor),
        resolveColor(std::string(Color::TRANSPARENT)), seed, preserveVertices);
    o.hachureGap = std::max(MIN_HACHURE_GAP, 3 * strokeWidth);
    ops.push_back(op::Rough { alpha, figureFor(o, generate) });
    return true;
}

std::string MemoCanvas::fillColorFor() const
{
    return resolveColor(fillStyle == FillStyle::NONE ? std::string(Color::TRANSPARENT) : fillColor);
}

MemoCanvas& MemoCanvas::line(double x1, double y1, double x2, double y2, double seed)
{
    if (!(strokeWidth > 0))
        return *this;
    // A recorded hand-drawn segment keeps the double outline even when dashed.
    if (recordRoughStroke(
            seed, false, true, [&](const RoughOptions& o) { return generator.line(x1, y1, x2, y2, o); }))
        return *this;
    ops.push_back(op::Line { alpha, strokeFields(), x1, y1, x2, y2 });
    return *this;
}

MemoCanvas& MemoCanvas::strokeRect(double x1, double y1, double x2, double y2, double seed)
{
    if (!(strokeWidth > 0))
        return *this;
    Box b = normalizeBox(x1, y1, x2, y2);
    if (recordRoughStroke(seed, false, false,
            [&](const RoughOptions& o) { return generator.rectangle(b.x, b.y, b.w, b.h, o); }))
        return *this;
    ops.push_back(op::StrokeRect { alpha, strokeFields(), b.x, b.y, b.w, b.h });
    return *this;
}

MemoCanvas& MemoCanvas::fillRect(double x1, double y1, double x2, double y2, double seed)
{
    Box b = normalizeBox(x1, y1, x2, y2);
    if (recordRoughFill(
            seed, false, [&](const RoughOptions& o) { return generator.rectangle(b.x, b.y, b.w, b.h, o); }))
        return *this;
    ops.push_back(op::FillRect { alpha, fillColorFor(), fillStyle, b.x, b.y, b.w, b.h });
    return *this;
}

MemoCanvas& MemoCanvas::rect(double x1, double y1, double x2, double y2, double seed)
{
    fillRect(x1, y1, x2, y2, seed);
    return strokeRect(x1, y1, x2, y2, seed);
}

MemoCanvas& MemoCanvas::strokeRoundRect(
    double x1, double y1, double x2, double y2, const Radii& r, double seed)
{
    if (!(strokeWidth > 0))
        return *this;
    Box b = normalizeBox(x1, y1, x2, y2);
    if (recordRoughStroke(seed, true, false, [&](const RoughOptions& o) {
            return generator.path(plain::roundRectSvgPath(b.x, b.y, b.w, b.h, r), o);
        }))
        return *this;
    ops.push_back(op::StrokeRoundRect { alpha, strokeFields(), b.x, b.y, b.w, b.h, radiiOf(r) });
    return *this;
}

MemoCanvas& MemoCanvas::fillRoundRect(double x1, double y1, double x2, double y2, const Radii& r, double seed)
{
    Box b = normalizeBox(x1, y1, x2, y2);
    if (recordRoughFill(seed, true, [&](const RoughOptions& o) {
            return generator.path(plain::roundRectSvgPath(b.x, b.y, b.w, b.h, r), o);
        }))
        return *this;
    ops.push_back(op::FillRoundRect { alpha, fillColorFor(), fillStyle, b.x, b.y, b.w, b.h, radiiOf(r) });
    return *this;
}

MemoCanvas& MemoCanvas::roundRect(double x1, double y1, double x2, double y2, const Radii& r, double seed)
{
    fillRoundRect(x1, y1, x2, y2, r, seed);
    return strokeRoundRect(x1, y1, x2, y2, r, seed);
}

MemoCanvas& MemoCanvas::strokeEllipse(double x1, double y1, double x2, double y2, double seed)
{
    if (!(strokeWidth > 0))
        return *this;
    Box b = normalizeBox(x1, y1, x2, y2);
    if (recordRoughStroke(seed, false, false, [&](const RoughOptions& o) {
            return generator.ellipse(b.x + b.w / 2, b.y + b.h / 2, b.w, b.h, o);
        }))
        return *this;
    ops.push_back(op::StrokeEllipse { alpha, strokeFields(), b.x, b.y, b.w, b.h });
    return *this;
}

MemoCanvas& MemoCanvas::fillEllipse(double x1, double y1, double x2, double y2, double seed)
{
    Box b = normalizeBox(x1, y1, x2, y2);
    if (recordRoughFill(seed, false, [&](const RoughOptions& o) {
            return generator.ellipse(b.x + b.w / 2, b.y + b.h / 2, b.w, b.h, o);
        }))
        return *this;
    ops.push_back(op::FillEllipse { alpha, fillColorFor(), fillStyle, b.x, b.y, b.w, b.h });
    return *this;
}

MemoCanvas& MemoCanvas::ellipse(double x1, double y1, double x2, double y2, double seed)
{
    fillEllipse(x1, y1, x2, y2, seed);
    return strokeEllipse(x1, y1, x2, y2, seed);
}

MemoCanvas& MemoCanvas::polyline(const Path& points, double seed)
{
    if (!(strokeWidth > 0) || points.empty())
        return *this;
    if (recordRoughStroke(
            seed, true, false, [&](const RoughOptions& o) { return generator.linearPath(points, o); }))
        return *this;
    ops.push_back(op::Polyline { alpha, strokeFields(), points });
    return *this;
}

MemoCanvas& MemoCanvas::strokeCurve(const Path& points, double seed)
{
    if (!(strokeWidth > 0) || points.empty())
        return *this;
    if (recordRoughStroke(
            seed, false, false, [&](const RoughOptions& o) { return generator.curve(points, o); }))
        return *this;
    ops.push_back(op::StrokeCurve { alpha, strokeFields(), points });
    return *this;
}

MemoCanvas& MemoCanvas::fillCurve(const Path& points, double seed)
{
    if (points.empty())
        return *this;
    if (recordRoughFill(seed, false, [&](const RoughOptions& o) {
            Path closed = points;
            closed.push_back(points[0]);
            return generator.curve(closed, o);
        }))
        return *this;
    ops.push_back(op::FillCurve { alpha, fillColorFor(), fillStyle, points });
    return *this;
}

MemoCanvas& MemoCanvas::curve(const Path& points, double seed)
{
    fillCurve(points, seed);
    return strokeCurve(points, seed);
}

MemoCanvas& MemoCanvas::strokePolygon(const Path& points, double seed)
{
    if (!(strokeWidth > 0) || points.empty())
        return *this;
    if (recordRoughStroke(
            seed, true, false, [&](const RoughOptions& o) { return generator.polygon(points, o); }))
        return *this;
    ops.push_back(op::StrokePolygon { alpha, strokeFields(), points });
    return *this;
}

MemoCanvas& MemoCanvas::fillPolygon(const Path& points, double seed)
{
    if (points.empty())
        return *this;
    if (recordRoughFill(seed, true, [&](const RoughOptions& o) { return generator.polygon(points, o); }))
        return *this;
    ops.push_back(op::FillPolygon { alpha, fillColorFor(), fillStyle, points });
    return *this;
}

MemoCanvas& MemoCanvas::polygon(const Path& points, double seed)
{
    fillPolygon(points, seed);
    return strokePolygon(points, seed);
}

MemoCanvas& MemoCanvas::strokeArc(
    double cx, double cy, double r, double startDegrees, double endDegrees, double seed)
{
    if (!(strokeWidth > 0))
        return *this;
    double start = radians(startDegrees), end = radians(endDegrees);
    if (recordRoughStroke(seed, false, false,
            [&](const RoughOptions& o) { return generator.arc(cx, cy, 2 * r, 2 * r, start, end, false, o); }))
        return *this;
    ops.push_back(op::StrokeArc { alpha, strokeFields(), cx, cy, r, start, end });
    return *this;
}

MemoCanvas& MemoCanvas::fillArc(
    double cx, double cy, double r, double startDegrees, double endDegrees, double seed)
{
    double start = radians(fillArcAngle(startDegrees)), end = radians(fillArcAngle(endDegrees));
    if (recordRoughFill(seed, false,
            [&](const RoughOptions& o) { return generator.arc(cx, cy, 2 * r, 2 * r, start, end, true, o); }))
        return *this;
    ops.push_back(op::FillArc { alpha, fillColorFor(), fillStyle, cx, cy, r, start, end });
    return *this;
}

MemoCanvas& MemoCanvas::arc(
    double cx, double cy, double r, double startDegrees, double endDegrees, double seed)
{
    fillArc(cx, cy, r, startDegrees, endDegrees, seed);
    return strokeArc(cx, cy, r, startDegrees, endDegrees, seed);
}

MemoCanvas& MemoCanvas::strokePath(const PathItems& items, double seed)
{
    if (!(strokeWidth > 0))
        return *this;
    std::string text = pathItemsToSvgPath(items);
    if (recordRoughStroke(seed, true, false, [&](const RoughOptions& o) { return generator.path(text, o); }))
        return *this;
    ops.push_back(op::StrokePath { alpha, strokeFields(), items, std::make_shared<const Path2D>(text) });
    return *this;
}

MemoCanvas& MemoCanvas::fillPath(const PathItems& items, double seed)
{
    std::string text = pathItemsToSvgPath(items);
    if (recordRoughFill(seed, true, [&](const RoughOptions& o) { return generator.path(text, o); }))
        return *this;
    ops.push_back(
        op::FillPath { alpha, fillColorFor(), fillStyle, items, std::make_shared<const Path2D>(text) });
    return *this;
}

MemoCanvas& MemoCanvas::path(const PathItems& items, double seed)
{
    fillPath(items, seed);
    return strokePath(items, seed);
}

MemoCanvas& MemoCanvas::strokeFreehand(
    const Path& points, double thinning, double startTaper, double endTaper)
{
    if (!(strokeWidth > 0) || points.empty())
        return *this;
    double length = geometry::pathLength(points);
    FreehandOptions options;
    options.size = strokeWidth;
    options.thinning = thinning;
    if (startTaper > 0)
        options.taperStart = length * startTaper;
    if (endTaper > 0)
        options.taperEnd = length * endTaper;
    std::string pathData = coords::getSvgPathFromStroke(getStrokeOutline(points, options));
    ops.push_back(op::StrokeFreehand {
        alpha, resolveColor(strokeColor), std::make_shared<const Path2D>(pathData), pathData });
    return *this;
}

MemoCanvas& MemoCanvas::fillText(double x, double y, const std::string& text)
{
    ops.push_back(op::FillText { alpha, resolveColor(fontColor), font, x, y, text });
    return *this;
}

MemoCanvas& MemoCanvas::drawImage(
    std::shared_ptr<const CanvasImage> image, double x, double y, double w, double h, const Radii& radius)
{
    ops.push_back(op::DrawImage { alpha, std::move(image), x, y, w, h, radiiOf(radius) });
    return *this;
}

TextMetric MemoCanvas::textMetric(const std::string& text)
{
    if (!canvas)
        return {};
    canvas->font = font;
    return canvas->textMetric(text);
}

void MemoCanvas::draw(Canvas& target) const
{
    Context2D& c = *target.context;
    auto stroke = [&c](double alpha, const op::Stroke& s) {
        c.setStrokeStyle(s.strokeColor);
        c.setLineWidth(s.strokeWidth);
        c.setLineDash(s.strokeLineDash);
        c.setGlobalAlpha(alpha);
        c.beginPath();
    };
    auto fill = [&c](double alpha, const std::string& color) {
        c.setFillStyle(color);
        c.setGlobalAlpha(alpha);
        c.beginPath();
    };
    const std::string transparent = target.resolveColor(std::string(Color::TRANSPARENT));
    for (const DrawOp& drawOp : ops) {
        c.setLineCap("round");
        c.setLineJoin("round");
        std::visit(Overloaded {
                       [&](const op::Line& o) {
                           // Not closed: a closed segment would be traced there and
                           // back, doubling its dashes.
                           stroke(o.alpha, o.stroke);
                           c.moveTo(o.x1, o.y1);
                           c.lineTo(o.x2, o.y2);
                           c.stroke();
                       },
                       [&](const op::StrokeRect& o) {
                           stroke(o.alpha, o.stroke);
                           plain::rect(c, o.x, o.y, o.w, o.h);
                           c.stroke();
                       },
                       [&](const op::FillRect& o) {
                           fill(o.alpha, o.fillColor);
                           c.fillRect(o.x, o.y, o.w, o.h);
                       },
                       [&](const op::StrokeRoundRect& o) {
                           stroke(o.alpha, o.stroke);
                           plain::roundRect(c, o.x, o.y, o.w, o.h,
                               Radii(o.radius[0], o.radius[1], o.radius[2], o.radius[3]));
                           c.stroke();
                       },
                       [&](const op::FillRoundRect& o) {
                           fill(o.alpha, o.fillColor);
                           plain::roundRect(c, o.x, o.y, o.w, o.h,
                               Radii(o.radius[0], o.radius[1], o.radius[2], o.radius[3]));
                           c.fill(FillRule::NonZero);
                       },
                       [&](const op::StrokeEllipse& o) {
                           stroke(o.alpha, o.stroke);
                           plain::ellipse(c, o.x, o.y, o.w, o.h);
                           c.stroke();
                       },
                       [&](const op::FillEllipse& o) {
                           fill(o.alpha, o.fillColor);
                           plain::ellipse(c, o.x, o.y, o.w, o.h);
                           c.fill(FillRule::NonZero);
                       },
                       [&](const op::Polyline& o) {
                           stroke(o.alpha, o.stroke);
                           plain::polyline(c, o.path);
                           c.stroke();
                       },
                       [&](const op::StrokeCurve& o) {
                           stroke(o.alpha, o.stroke);
                           plain::curve(c, o.path, false);
                           c.stroke();
                       },
                       [&](const op::FillCurve& o) {
                           fill(o.alpha, o.fillColor);
                           plain::curve(c, o.path, true);
                           c.fill(FillRule::NonZero);
                       },
                       [&](const op::StrokePolygon& o) {
                           stroke(o.alpha, o.stroke);
                           plain::polygon(c, o.path, true);
                           c.stroke();
                       },
                       [&](const op::FillPolygon& o) {
                           fill(o.alpha, o.fillColor);
                           plain::polygon(c, o.path, false);
                           c.fill(FillRule::NonZero);
                       },
                       [&](const op::StrokeArc& o) {
                           stroke(o.alpha, o.stroke);
                           plain::arc(c, o.x, o.y, o.r, o.startAngle, o.endAngle);
                           c.stroke();
                       },
                       [&](const op::FillArc& o) {
                           fill(o.alpha, o.fillColor);
                           plain::arc(c, o.x, o.y, o.r, o.startAngle, o.endAngle);
                           c.fill(FillRule::NonZero);
                       },
                       [&](const op::StrokePath& o) {
                           stroke(o.alpha, o.stroke);
                           c.stroke(*o.path2d);
                       },
                       [&](const op::FillPath& o) {
                           fill(o.alpha, o.fillColor);
                           c.fill(*o.path2d, FillRule::NonZero);
                       },
                       [&](const op::StrokeFreehand& o) {
                           fill(o.alpha, o.strokeColor);
                           c.fill(*o.path2d, FillRule::NonZero);
                       },
                       [&](const op::FillText& o) {
                           fill(o.alpha, o.fontColor);
                           c.setFont(o.font);
                           c.fillText(o.text, o.x, o.y);
                       },
                       [&](const op::DrawImage& o) {
                           c.setGlobalAlpha(o.alpha);
                           if (!o.image || !o.image->complete || o.image->image.isNull())
                               return;
                           // The clip is bracketed so that later ops stay unclipped.
                           c.save();
                           c.setStrokeStyle(transparent);
                           c.setFillStyle(transparent);
                           c.setLineDash({});
                           c.beginPath();
                           plain::roundRect(c, o.x, o.y, o.w, o.h,
                               Radii(o.radius[0], o.radius[1], o.radius[2], o.radius[3]));
                           c.closePath();
                           c.fill(FillRule::NonZero);
                           c.clip(FillRule::NonZero);
                           c.drawImage(o.image->image, o.x, o.y, o.w, o.h);
                           c.restore();
                       },
                       [&](const op::Rough& o) {
                           c.setGlobalAlpha(o.alpha);
                           if (o.figure)
                               drawRoughFigure(c, *o.figure);
                       },
                   },
            drawOp);
    }
}

} // namespace brivo
