/*
 * Paints figures, text and images on a 2D context from the current style, either as plain paths or
 * through the hand-drawn generator. The setters only record values; a drawing call resolves colour
 * tokens and copies what it needs to the context just before it paints. Apart from fillRect, the
 * shape operations hand strokeFigure or fillFigure two callables, one tracing the plain path and
 * one building the generator's drawable, and those templates pick which runs. storeState and
 * restoreState keep the style on a stack here, while save and restore act on the context's own
 * state, so each pair must be balanced separately.
 */
#include "engine/render/Canvas.h"

#include "engine/model/Constants.h"
#include "engine/model/Geometry.h"
#include "engine/render/CanvasElement.h"
#include "engine/render/Context2D.h"
#include "engine/render/PlainFigures.h"
#include "engine/render/RoughDraw.h"
#include "engine/render/text/QtFontMetrics.h"

#include <cmath>
#include <numbers>

namespace brivo {
namespace {

// Turns a missing context into an exception while the constructor's initializer list runs, so a
// Canvas built from an element starts with a non-null context.
Context2D* contextOf(CanvasElement& element)
{
    Context2D* context = element.getContext("2d");
    if (!context)
        throw Error("Failed to create context2d");
    return context;
}

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

} // namespace

// Works on a copy, so the generator's defaults stay unchanged. Dash lengths are multiples of the
// line width, as in scaledPattern: {2, 1} at width 3 becomes {6, 3}. Keep both calculations alike,
// or plain and rough dashes will differ.
RoughOptions roughStrokeSettings(const RoughOptions& defaults, const CanvasStyle& style,
    const std::string& stroke, double seed, bool preserveVertices, bool disableMultiStroke)
{
    RoughOptions o = defaults;
    o.seed = seed;
    o.roughness = style.roughness;
    o.stroke = stroke;
    o.strokeWidth = style.strokeWidth;
    std::vector<double> dash;
    for (double d : style.strokePattern)
        dash.push_back(d * style.strokeWidth);
    o.strokeLineDash = dash;
    o.disableMultiStroke = disableMultiStroke;
    o.preserveVertices = preserveVertices;
    return o;
}

// The drawable's own outline gets the transparent colour, so that only the fill shows; the visible
// outline comes from a separate stroke call. The empty fillLineDash leaves hachure lines undashed
// even when strokePattern is set.
RoughOptions roughFillSettings(const RoughOptions& defaults, const CanvasStyle& style,
    const std::string& fill, const std::string& transparent, double seed, bool preserveVertices)
{
    RoughOptions o = defaults;
    o.seed = seed;
    o.roughness = style.roughness;
    o.fill = fill;
    o.fillStyle = style.fillStyle;
    o.fillLineDash = std::vector<double> {};
    o.stroke = transparent;
    o.strokeWidth = style.strokeWidth;
    o.preserveVertices = preserveVertices;
    return o;
}

// At most one turn is added or taken away, so the result is in range for inputs from -360 up to,
// but not including, 720. For example, -30 gives 330 and 390 gives 30.
double fillArcAngle(double degrees)
{
    if (degrees < 0)
        return degrees + 360;
    if (degrees >= 360)
        return degrees - 360;
    return degrees;
}

// The context is held as a plain pointer and not owned, so it must outlive this Canvas. The three
// colour variables are starting values that callers can replace through the public map.
Canvas::Canvas(CanvasElement& element, double ratio, double px)
    : element(&element)
    , context(contextOf(element))
    , colorVariables { { "background", "#ffffff" }, { "foreground", "#000000" },
        { "transparent", "#ffffff00" } }
    , ratio(ratio)
    , px(px)
{ }

// Leaves element null, so code that reads it must allow for a Canvas built straight from a
// context.
Canvas::Canvas(Context2D* context, double ratio, double px)
    : context(context)
    , colorVariables { { "background", "#ffffff" }, { "foreground", "#000000" },
        { "transparent", "#ffffff00" } }
    , ratio(ratio)
    , px(px)
{
    if (!context)
        throw Error("Failed to create context2d");
}

// The lookup is a single step: a variable whose value is itself a token is returned as it stands.
// With the starting values "$foreground" gives "#000000".
std::string Canvas::resolveColor(const std::string& color) const
{
    if (color.empty() || color[0] != '$')
        return color;
    auto it = colorVariables.find(color.substr(1));
    if (it == colorVariables.end() || it->second.empty())
        return "#7f7f7f";
    return it->second;
}

// The cast copies just the CanvasStyle part. origin, scale, colorVariables and the context's
// transform are not saved, so restoreState does not bring them back.
Canvas& Canvas::storeState()
{
    stateStack.push_back(static_cast<const CanvasStyle&>(*this));
    return *this;
}

Canvas& Canvas::restoreState()
{
    // A restoreState without a matching storeState leaves the style as it is.
    if (!stateStack.empty()) {
        static_cast<CanvasStyle&>(*this) = std::move(stateStack.back());
        stateStack.pop_back();
    }
    return *this;
}

// Translating before scaling puts a point at (p + origin) * k, which agrees with
// globalCoordTransform when the context starts from the identity. It multiplies into the current
// transform, so a second call without save and restore between applies it twice.
Canvas& Canvas::globalTransform()
{
    double k = scale * ratio;
    context->translate(origin[0] * k, origin[1] * k);
    context->scale(k, k);
    return *this;
}

// With origin 10, scale 2 and ratio 2, an x of 5 maps to (5 + 10) * 2 * 2 = 60.
Point Canvas::globalCoordTransform(const Point& p) const
{
    return { (p[0] + origin[0]) * scale * ratio, (p[1] + origin[1]) * scale * ratio };
}

// Undoes globalCoordTransform in reverse order: 60 / 2 / 2 - 10 gives 5 again. Neither ratio nor
// scale may be zero.
Point Canvas::globalCoordTransformRev(const Point& p) const
{
    return { p[0] / ratio / scale - origin[0], p[1] / ratio / scale - origin[1] };
}

Canvas& Canvas::save()
{
    context->save();
    return *this;
}

Canvas& Canvas::restore()
{
    context->restore();
    return *this;
}

void Canvas::translateTransform(double dx, double dy)
{
    context->translate(dx, dy);
}

void Canvas::rotateTransform(double degrees)
{
    context->rotate(radians(degrees));
}

void Canvas::scaleTransform(double sx, double sy)
{
    context->scale(sx, sy);
}

// Stores a token unresolved, so a later change to colorVariables still shows in the next stroke.
Canvas& Canvas::setStrokeColor(const std::string& value)
{
    strokeColor = value;
    return *this;
}
Canvas& Canvas::setStrokeWidth(double value)
{
    strokeWidth = value;
    return *this;
}
Canvas& Canvas::setStrokePattern(const std::vector<double>& value)
{
    strokePattern = value;
    return *this;
}
Canvas& Canvas::setFillColor(const std::string& value)
{
    fillColor = value;
    return *this;
}
Canvas& Canvas::setFillStyle(const std::string& value)
{
    fillStyle = value;
    return *this;
}
Canvas& Canvas::setFontColor(const std::string& value)
{
    fontColor = value;
    return *this;
}
Canvas& Canvas::setFont(const std::string& value)
{
    font = value;
    return *this;
}
Canvas& Canvas::setAlpha(double value)
{
    alpha = value;
    return *this;
}
Canvas& Canvas::setRoughness(double value)
{
    roughness = value;
    return *this;
}

// Computed afresh for each stroke, so width and pattern may be set in either order.
std::vector<double> Canvas::scaledPattern() const
{
    std::vector<double> dash;
    dash.reserve(strokePattern.size());
    for (double d : strokePattern)
        dash.push_back(d * strokeWidth);
    return dash;
}

// Paints an outline in one of three ways: through the generator when roughness is above 0, from
// the given Path2D, or from a newly traced path. generate runs in the rough branch alone, so the
// seed has no effect on a plain stroke.
template <class Trace, class Generate>
Canvas& Canvas::strokeFigure(double seed, bool preserveVertices, Trace trace, Generate generate,
    bool roundCapsAndJoins, const Path2D* object)
{
    context->setStrokeStyle(resolveColor(strokeColor));
    context->setLineWidth(strokeWidth);
    // roundRectLine passes false, which leaves whatever cap and join the context already has.
    if (roundCapsAndJoins) {
        context->setLineCap("round");
        context->setLineJoin("round");
    }
    context->setGlobalAlpha(alpha);
    context->setLineDash(scaledPattern());
    // Written as a negation so that a NaN width stops here along with zero and negative ones. The
    // context's stroke settings have already been changed by then.
    if (!(strokeWidth > 0))
        return *this;
    if (roughness > 0) {
        // A pattern of two or more entries turns off the generator's double stroke, whose second
        // pass could cover the gaps between dashes.
        RoughOptions o = roughStrokeSettings(generator.defaultOptions(), *this, resolveColor(strokeColor),
            seed, preserveVertices, strokePattern.size() > 1);
        drawRoughDrawable(*context, generate(o));
        return *this;
    }
    if (object) {
        context->stroke(*object);
        return *this;
    }
    // Drops the previous path; otherwise stroke would paint earlier figures again.
    context->beginPath();
    trace();
    context->stroke();
    return *this;
}

template <class Trace, class Generate>
Canvas& Canvas::fillFigure(
    double seed, bool preserveVertices, Trace trace, Generate generate, const Path2D* object)
{
    context->setFillStyle(resolveColor(fillColor));
    context->setGlobalAlpha(alpha);
    context->setLineWidth(strokeWidth);
    // Style "none" still issues a fill, in the transparent colour, and returns before the
    // generator is reached, so roughness has no effect on it.
    if (fillStyle == FillStyle::NONE) {
        context->setFillStyle(resolveColor(std::string(Color::TRANSPARENT)));
        if (object) {
            context->fill(*object, FillRule::NonZero);
            return *this;
        }
        context->beginPath();
        trace();
        context->fill(FillRule::NonZero);
        return *this;
    }
    // The generator also makes the patterned fills, so "hachure" goes there even at roughness 0. A
    // plain fill needs both "solid" and no roughness.
    if (roughness > 0 || fillStyle != FillStyle::SOLID) {
        RoughOptions o = roughFillSettings(generator.defaultOptions(), *this, resolveColor(fillColor),
            resolveColor(std::string(Color::TRANSPARENT)), seed, preserveVertices);
        drawRoughDrawable(*context, generate(o));
        return *this;
    }
    if (object) {
        context->fill(*object, FillRule::NonZero);
        return *this;
    }
    context->beginPath();
    trace();
    context->fill(FillRule::NonZero);
    return *this;
}

Canvas& Canvas::line(double x1, double y1, double x2, double y2, double seed)
{
    return strokeFigure(
        seed, false,
        [&] {
            context->moveTo(x1, y1);
            context->lineTo(x2, y2);
        },
        [&](const RoughOptions& o) { return generator.line(x1, y1, x2, y2, o); });
}

Canvas& Canvas::strokeRect(double x1, double y1, double x2, double y2, double seed)
{
    Box b = normalizeBox(x1, y1, x2, y2);
    return strokeFigure(
        seed, false, [&] { plain::rect(*context, b.x, b.y, b.w, b.h); },
        [&](const RoughOptions& o) { return generator.rectangle(b.x, b.y, b.w, b.h, o); });
}

// Makes the same choices as fillFigure but paints with the context's own fillRect instead of
// tracing a path. A change to the fill rules there must be repeated here.
Canvas& Canvas::fillRect(double x1, double y1, double x2, double y2, double seed)
{
    Box b = normalizeBox(x1, y1, x2, y2);
    context->setFillStyle(resolveColor(fillColor));
    context->setGlobalAlpha(alpha);
    context->setLineWidth(strokeWidth);
    if (fillStyle == FillStyle::NONE) {
        context->setFillStyle(resolveColor(std::string(Color::TRANSPARENT)));
        context->fillRect(b.x, b.y, b.w, b.h);
        return *this;
    }
    if (roughness > 0 || fillStyle != FillStyle::SOLID) {
        RoughOptions o = roughFillSettings(generator.defaultOptions(), *this, resolveColor(fillColor),
            resolveColor(std::string(Color::TRANSPARENT)), seed, false);
        drawRoughDrawable(*context, generator.rectangle(b.x, b.y, b.w, b.h, o));
        return *this;
    }
    context->fillRect(b.x, b.y, b.w, b.h);
    return *this;
}

// The fill goes first, since it would otherwise cover the inner half of the outline. The other
// combined operations keep the same order.
Canvas& Canvas::rect(double x1, double y1, double x2, double y2, double seed)
{
    fillRect(x1, y1, x2, y2, seed);
    return strokeRect(x1, y1, x2, y2, seed);
}

// The rough branch gives the generator SVG path text for the same box and radii, with
// preserveVertices set so that the points where sides and corners meet stay in place.
Canvas& Canvas::strokeRoundRect(double x1, double y1, double x2, double y2, const Radii& r, double seed)
{
    Box b = normalizeBox(x1, y1, x2, y2);
    return strokeFigure(
        seed, true, [&] { plain::roundRect(*context, b.x, b.y, b.w, b.h, r); },
        [&](const RoughOptions& o) {
            return generator.path(plain::roundRectSvgPath(b.x, b.y, b.w, b.h, r), o);
        });
}

Canvas& Canvas::fillRoundRect(double x1, double y1, double x2, double y2, const Radii& r, double seed)
{
    Box b = normalizeBox(x1, y1, x2, y2);
    return fillFigure(
        seed, true, [&] { plain::roundRect(*context, b.x, b.y, b.w, b.h, r); },
        [&](const RoughOptions& o) {
            return generator.path(plain::roundRectSvgPath(b.x, b.y, b.w, b.h, r), o);
        });
}

Canvas& Canvas::roundRect(double x1, double y1, double x2, double y2, const Radii& r, double seed)
{
    fillRoundRect(x1, y1, x2, y2, r, seed);
    return strokeRoundRect(x1, y1, x2, y2, r, seed);
}

// The generator takes a centre and full sizes, so a box with x 10 and width 40 is passed as centre
// 30 and width 40.
Canvas& Canvas::strokeEllipse(double x1, double y1, double x2, double y2, double seed)
{
    Box b = normalizeBox(x1, y1, x2, y2);
    return strokeFigure(
        seed, false, [&] { plain::ellipse(*context, b.x, b.y, b.w, b.h); },
        [&](const RoughOptions& o) { return generator.ellipse(b.x + b.w / 2, b.y + b.h / 2, b.w, b.h, o); });
}

Canvas& Canvas::fillEllipse(double x1, double y1, double x2, double y2, double seed)
{
    Box b = normalizeBox(x1, y1, x2, y2);
    return fillFigure(
        seed, false, [&] { plain::ellipse(*context, b.x, b.y, b.w, b.h); },
        [&](const RoughOptions& o) { return generator.ellipse(b.x + b.w / 2, b.y + b.h / 2, b.w, b.h, o); });
}

Canvas& Canvas::ellipse(double x1, double y1, double x2, double y2, double seed)
{
    fillEllipse(x1, y1, x2, y2, seed);
    return strokeEllipse(x1, y1, x2, y2, seed);
}

// An empty list returns before the context is touched, as in the other point-list operations.
Canvas& Canvas::polyline(const Path& points, double seed)
{
    if (points.empty())
        return *this;
    return strokeFigure(
        seed, true, [&] { plain::polyline(*context, points); },
        [&](const RoughOptions& o) { return generator.linearPath(points, o); });
}

// Differs from polyline in the plain branch and its caps; a rough line uses the same linearPath.
Canvas& Canvas::roundRectLine(const Path& points, double seed)
{
    if (points.empty())
        return *this;
    return strokeFigure(
        seed, true, [&] { plain::roundRectLine(*context, points); },
        [&](const RoughOptions& o) { return generator.linearPath(points, o); }, false);
}

Canvas& Canvas::strokeCurve(const Path& points, double seed)
{
    if (points.empty())
        return *this;
    return strokeFigure(
        seed, false, [&] { plain::curve(*context, points, false); },
        [&](const RoughOptions& o) { return generator.curve(points, o); });
}

Canvas& Canvas::fillCurve(const Path& points, double seed)
{
    if (points.empty())
        return *this;
    return fillFigure(
        seed, false, [&] { plain::curve(*context, points, true); },
        [&](const RoughOptions& o) {
            // Repeats the first point on a copy, so that A, B, C becomes A, B, C, A and the
            // caller's list is unchanged. Reading points[0] depends on the empty check above.
            Path closed = points;
            closed.push_back(points[0]);
            return generator.curve(closed, o);
        });
}

Canvas& Canvas::curve(const Path& points, double seed)
{
    fillCurve(points, seed);
    return strokeCurve(points, seed);
}

Canvas& Canvas::strokePolygon(const Path& points, double seed)
{
    if (points.empty())
        return *this;
    return strokeFigure(
        seed, true, [&] { plain::polygon(*context, points, true); },
        [&](const RoughOptions& o) { return generator.polygon(points, o); });
}

Canvas& Canvas::fillPolygon(const Path& points, double seed)
{
    if (points.empty())
        return *this;
    return fillFigure(
        seed, true, [&] { plain::polygon(*context, points, false); },
        [&](const RoughOptions& o) { return generator.polygon(points, o); });
}

Canvas& Canvas::polygon(const Path& points, double seed)
{
    fillPolygon(points, seed);
    return strokePolygon(points, seed);
}

// The generator expects diameters, hence 2 * r. The angles stay as given, unlike in fillArc, so 0
// to 360 is passed on as a full turn.
Canvas& Canvas::strokeArc(double cx, double cy, double r, double startDegrees, double endDegrees, double seed)
{
    double start = radians(startDegrees), end = radians(endDegrees);
    return strokeFigure(
        seed, false, [&] { plain::arc(*context, cx, cy, r, start, end); },
        [&](const RoughOptions& o) { return generator.arc(cx, cy, 2 * r, 2 * r, start, end, false, o); });
}

Canvas& Canvas::fillArc(double cx, double cy, double r, double startDegrees, double endDegrees, double seed)
{
    // Each angle is shifted on its own, so -90 to 90 becomes 270 to 90.
    double start = radians(fillArcAngle(startDegrees)), end = radians(fillArcAngle(endDegrees));
    return fillFigure(
        seed, false, [&] { plain::arc(*context, cx, cy, r, start, end); },
        [&](const RoughOptions& o) { return generator.arc(cx, cy, 2 * r, 2 * r, start, end, true, o); });
}

Canvas& Canvas::arc(double cx, double cy, double r, double startDegrees, double endDegrees, double seed)
{
    fillArc(cx, cy, r, startDegrees, endDegrees, seed);
    return strokeArc(cx, cy, r, startDegrees, endDegrees, seed);
}

// The trace is empty because the plain branch paints the Path2D and returns before tracing.
// Without &object that branch would stroke an empty path.
Canvas& Canvas::strokePath(const PathItems& items, double seed)
{
    std::string text = pathItemsToSvgPath(items);
    Path2D object(text);
    return strokeFigure(
        seed, true, [] {}, [&](const RoughOptions& o) { return generator.path(text, o); }, true, &object);
}

Canvas& Canvas::fillPath(const PathItems& items, double seed)
{
    std::string text = pathItemsToSvgPath(items);
    Path2D object(text);
    return fillFigure(
        seed, true, [] {}, [&](const RoughOptions& o) { return generator.path(text, o); }, &object);
}

Canvas& Canvas::path(const PathItems& items, double seed)
{
    fillPath(items, seed);
    return strokePath(items, seed);
}

// Text takes its colour from fontColor; fillColor, fillStyle and roughness play no part.
Canvas& Canvas::fillText(double x, double y, const std::string& text)
{
    context->setFillStyle(resolveColor(fontColor));
    context->setGlobalAlpha(alpha);
    context->setFont(font);
    context->beginPath();
    context->fillText(text, x, y);
    return *this;
}

// Alpha is the one style value applied to an image.
Canvas& Canvas::drawImage(const QImage& image, double x, double y, double w, double h)
{
    context->setGlobalAlpha(alpha);
    context->drawImage(image, x, y, w, h);
    return *this;
}

TextMetric Canvas::textMetric(const std::string& text)
{
    // The context keeps its previous font when this one is invalid.
    context->setFont(font);
    // Reads the font back from the context instead of using the field, so the measurement matches
    // the font that is really in effect.
    return textLayout::measureAtReferenceSize(context->font(), text);
}

} // namespace brivo
