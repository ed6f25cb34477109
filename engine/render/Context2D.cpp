/*
 * Keeps the state and the current path of a canvas-style 2D context and reduces drawing calls to a
 * few paint hooks for a backend. The path is recorded twice: mapped to device space as elements
 * are added, and untransformed for as long as one transform covers it. Filling, stroking and
 * clipping the current path hand the hooks a user-space path, taken from the recorded copy or
 * mapped back from the device one. save and restore cover the drawing state but not the path,
 * which lasts until beginPath or reset.
 */
#include "engine/render/Context2D.h"

#include "engine/render/CssColor.h"
#include "engine/render/DecodedPictures.h"

#include <QFontMetricsF>
#include <cmath>
#include <numbers>

namespace brivo {
namespace {

constexpr double kTau = 2 * std::numbers::pi;

// A call with a NaN or infinite argument is dropped whole, so callers test all their arguments
// before they change anything.
bool finite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// Text is measured on a 72-dpi device, where point sizes are pixel sizes.
const QImage& metricsDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        // 72 dots per inch over 0.0254 metres per inch is 2834.6, rounded to 2835.
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return device;
}

// Exact on all nine entries: with a tolerance, points recorded under slightly different matrices
// would pass for one user-space path.
bool sameTransform(const QTransform& a, const QTransform& b)
{
    return a.m11() == b.m11() && a.m12() == b.m12() && a.m13() == b.m13() && a.m21() == b.m21()
        && a.m22() == b.m22() && a.m23() == b.m23() && a.dx() == b.dx() && a.dy() == b.dy()
        && a.m33() == b.m33();
}

// Round caps meeting at a point cover what a round join there covers, so
// with both round an open subpath that ends at its start strokes as it is.
bool roundEnds(const Context2DState& state)
{
    return state.lineCap == LineCap::Round && state.lineJoin == LineJoin::Round;
}

} // namespace

Context2D::~Context2D() = default;

void Context2D::reset()
{
    current = Context2DState();
    // The saved states go without onRestore being called, so a backend that counts its own saves
    // has to unwind them itself.
    stack.clear();
    beginPath();
}

void Context2D::setStrokeStyle(std::string_view color)
{
    if (color == current.strokeStyle)
        return;
    // Text and parsed colour change together, or not at all when parsing fails; the early return
    // above relies on the text standing for the colour.
    if (auto parsed = parseCssColor(color)) {
        current.strokeColor = *parsed;
        current.strokeStyle = std::string(color);
    }
}

void Context2D::setFillStyle(std::string_view color)
{
    if (color == current.fillStyle)
        return;
    if (auto parsed = parseCssColor(color)) {
        current.fillColor = *parsed;
        current.fillStyle = std::string(color);
    }
}

void Context2D::setLineWidth(double width)
{
    // Zero is refused too: setLineWidth(0) leaves the earlier width in force.
    if (std::isfinite(width) && width > 0)
        current.lineWidth = width;
}

void Context2D::setLineCap(std::string_view cap)
{
    // The match is case-sensitive, and an unknown word leaves the cap as it was.
    if (cap == "butt")
        current.lineCap = LineCap::Butt;
    else if (cap == "round")
        current.lineCap = LineCap::Round;
    else if (cap == "square")
        current.lineCap = LineCap::Square;
}

void Context2D::setLineJoin(std::string_view join)
{
    if (join == "miter")
        current.lineJoin = LineJoin::Miter;
    else if (join == "round")
        current.lineJoin = LineJoin::Round;
    else if (join == "bevel")
        current.lineJoin = LineJoin::Bevel;
}

void Context2D::setMiterLimit(double limit)
{
    if (std::isfinite(limit) && limit > 0)
        current.miterLimit = limit;
}

void Context2D::setGlobalAlpha(double alpha)
{
    // A value out of range is ignored, not clamped: 1.5 keeps the earlier alpha.
    if (std::isfinite(alpha) && alpha >= 0 && alpha <= 1)
        current.globalAlpha = alpha;
}

void Context2D::setLineDash(const std::vector<double>& segments)
{
    // One bad entry rejects the list before anything is assigned, so the old dashes stay complete.
    for (double v : segments)
        if (!std::isfinite(v) || v < 0)
            return;
    current.lineDash = segments;
    // Dashes and gaps alternate, so an odd list is repeated to make pairs: 5, 3, 2 becomes 5, 3,
    // 2, 5, 3, 2.
    if (segments.size() % 2 == 1)
        current.lineDash.insert(current.lineDash.end(), segments.begin(), segments.end());
}

void Context2D::setLineDashOffset(double offset)
{
    if (std::isfinite(offset))
        current.lineDashOffset = offset;
}

void Context2D::setFont(std::string_view font)
{
    if (font == current.fontText)
        return;
    // fontText is also the key of the metrics cache in measureText, so it may change only together
    // with the parsed font.
    if (auto parsed = parseCssFont(font)) {
        current.font = *parsed;
        current.fontText = std::string(font);
    }
}

void Context2D::save()
{
    stack.push_back(current);
    onSave();
}

void Context2D::restore()
{
    // A restore without a matching save does nothing, and the backend is not told.
    if (stack.empty())
        return;
    current = std::move(stack.back());
    stack.pop_back();
    // The hook runs last, so that the backend sees the restored state through state().
    onRestore();
}

void Context2D::translate(double dx, double dy)
{
    // The new step applies to user coordinates before the transform already in force: under
    // scale(2, 2), translate(10, 0) moves drawing by 20 device pixels.
    if (finite({ dx, dy }))
        current.transform.translate(dx, dy);
}

void Context2D::rotate(double radians)
{
    if (finite({ radians }))
        current.transform.rotateRadians(radians);
}

void Context2D::scale(double sx, double sy)
{
    if (finite({ sx, sy }))
        current.transform.scale(sx, sy);
}

void Context2D::transform(double a, double b, double c, double d, double e, double f)
{
    // Qt maps row vectors, so the left factor acts first. Swapping the factors would apply the new
    // matrix after the current one, in device space.
    if (finite({ a, b, c, d, e, f }))
        current.transform = QTransform(a, b, c, d, e, f) * current.transform;
}

void Context2D::setTransform(double a, double b, double c, double d, double e, double f)
{
    if (finite({ a, b, c, d, e, f }))
        current.transform = QTransform(a, b, c, d, e, f);
}

void Context2D::setTransform(const QTransform& transform)
{
    // Taken as given, without the finiteness test of the six-number form, so callers must pass
    // finite entries.
    current.transform = transform;
}

void Context2D::resetTransform()
{
    current.transform.reset();
}

void Context2D::beginPath()
{
    // Both copies of the path, the closed-subpath numbers and their counter restart together, as
    // the numbers refer to this one path.
    path = QPainterPath();
    hasSubpath = false;
    closedSubpaths.clear();
    subpathCounter = SubpathCounter();
    userPath = QPainterPath();
    userPathState = UserPath::Empty;
}

// Not a plain query: the first element after beginPath fixes the transform, and an element under
// another one drops the user copy for good. Path methods therefore call this once for each element
// or segment they add, and write to userPath only when it returns true.
bool Context2D::keepsUserPath()
{
    if (userPathState == UserPath::Empty) {
        userPathTransform = current.transform;
        userPathState = UserPath::Exact;
    } else if (userPathState == UserPath::Exact && !sameTransform(current.transform, userPathTransform)) {
        userPathState = UserPath::Mixed;
        userPath = QPainterPath();
    }
    return userPathState == UserPath::Exact;
}

void Context2D::closePath()
{
    if (!hasSubpath)
        return;
    // A subpath that is only a moveTo has no line to close and is not listed. The number is read
    // before the moveTo below starts the next subpath.
    if (!path.elementAt(path.elementCount() - 1).isMoveTo())
        closedSubpaths.push_back(subpathCounter.current(path));
    path.closeSubpath();
    // The pen stays at the closed subpath's start, so a lineTo that follows draws from there.
    path.moveTo(subpathStart);
    // Closing brings no new coordinates, so the transform in force does not matter and
    // keepsUserPath is not asked.
    if (userPathState == UserPath::Exact) {
        userPath.closeSubpath();
        userPath.moveTo(userSubpathStart);
    }
}

void Context2D::moveTo(double x, double y)
{
    if (!finite({ x, y }))
        return;
    QPointF p = current.transform.map(QPointF(x, y));
    path.moveTo(p);
    hasSubpath = true;
    subpathStart = p;
    if (keepsUserPath()) {
        userPath.moveTo(x, y);
        userSubpathStart = QPointF(x, y);
    }
}

// A curve on an empty path starts at its first control point: quadraticCurveTo(10, 10, 20, 0)
// begins at (10, 10).
void Context2D::ensureSubpath(double x, double y)
{
    if (!hasSubpath)
        moveTo(x, y);
}

void Context2D::lineTo(double x, double y)
{
    if (!finite({ x, y }))
        return;
    // With no subpath open, the first lineTo only sets the pen and draws nothing.
    if (!hasSubpath) {
        moveTo(x, y);
        return;
    }
    path.lineTo(current.transform.map(QPointF(x, y)));
    if (keepsUserPath())
        userPath.lineTo(x, y);
}

void Context2D::quadraticCurveTo(double cpx, double cpy, double x, double y)
{
    if (!finite({ cpx, cpy, x, y }))
        return;
    ensureSubpath(cpx, cpy);
    const QTransform& t = current.transform;
    path.quadTo(t.map(QPointF(cpx, cpy)), t.map(QPointF(x, y)));
    if (keepsUserPath())
        userPath.quadTo(cpx, cpy, x, y);
}

void Context2D::bezierCurveTo(double cp1x, double cp1y, double cp2x, double cp2y, double x, double y)
{
    if (!finite({ cp1x, cp1y, cp2x, cp2y, x, y }))
        return;
    ensureSubpath(cp1x, cp1y);
    const QTransform& t = current.transform;
    path.cubicTo(t.map(QPointF(cp1x, cp1y)), t.map(QPointF(cp2x, cp2y)), t.map(QPointF(x, y)));
    if (keepsUserPath())
        userPath.cubicTo(cp1x, cp1y, cp2x, cp2y, x, y);
}

// Copies a ready-made segment, element by element, into both paths. With connect, a move becomes a
// line when a subpath is open, which is how an arc joins the pen position.
void Context2D::appendUserPath(const QPainterPath& userSegment, bool connect)
{
    // The user copy goes first because it needs hasSubpath as it was before the device loop sets
    // it.
    if (keepsUserPath()) {
        // Mirrors the device loop below on the untransformed elements.
        bool started = hasSubpath;
        for (int i = 0; i < userSegment.elementCount(); ++i) {
            QPainterPath::Element e = userSegment.elementAt(i);
            if (e.type == QPainterPath::MoveToElement) {
                if (connect && started) {
                    userPath.lineTo(e.x, e.y);
                } else {
                    userPath.moveTo(e.x, e.y);
                    userSubpathStart = QPointF(e.x, e.y);
                    started = true;
                }
            } else if (e.type == QPainterPath::LineToElement) {
                userPath.lineTo(e.x, e.y);
            } else if (e.type == QPainterPath::CurveToElement) {
                // Qt stores a cubic as three elements, the first control point in the CurveTo and
                // the rest in two data elements, so both loops read ahead and skip two.
                QPainterPath::Element c2 = userSegment.elementAt(i + 1);
                QPainterPath::Element end = userSegment.elementAt(i + 2);
                userPath.cubicTo(e.x, e.y, c2.x, c2.y, end.x, end.y);
                i += 2;
            }
        }
    }
    QPainterPath device = current.transform.map(userSegment);
    for (int i = 0; i < device.elementCount(); ++i) {
        QPainterPath::Element e = device.elementAt(i);
        QPointF p(e.x, e.y);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            if (connect && hasSubpath) {
                path.lineTo(p);
            } else {
                path.moveTo(p);
                hasSubpath = true;
                subpathStart = p;
            }
            break;
        case QPainterPath::LineToElement:
            path.lineTo(p);
            break;
        case QPainterPath::CurveToElement: {
            QPainterPath::Element c2 = device.elementAt(i + 1);
            QPainterPath::Element end = device.elementAt(i + 2);
            path.cubicTo(p, QPointF(c2.x, c2.y), QPointF(end.x, end.y));
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
}

void Context2D::arc(
    double x, double y, double radius, double startAngle, double endAngle, bool counterclockwise)
{
    if (!finite({ x, y, radius, startAngle, endAngle }) || radius < 0)
        return;
    // The arc of a point is the point, joined to the path as any arc's start.
    if (radius == 0) {
        lineTo(x, y);
        return;
    }
    // Sweep in screen terms, positive = clockwise. Going the other way round
    // from start to end, a whole number of turns is a whole turn, as in
    // arc(x, y, r, 0, 2 * Math.PI, true), the usual circle.
    double sweep;
    // Clockwise from 3π/2 to 0 the end lies behind the start, so the sweep is 2π - 3π/2 = π/2.
    // Counterclockwise from 0 to π/2 goes the long way, -(2π - π/2) = -3π/2.
    if (!counterclockwise && endAngle - startAngle >= kTau)
        sweep = kTau;
    else if (counterclockwise && startAngle - endAngle >= kTau)
        sweep = -kTau;
    else if (!counterclockwise && startAngle > endAngle)
        sweep = kTau - std::fmod(startAngle - endAngle, kTau);
    else if (counterclockwise && startAngle < endAngle)
        sweep = -(kTau - std::fmod(endAngle - startAngle, kTau));
    else
        sweep = endAngle - startAngle;
    // Qt counts degrees counter-clockwise on screen.
    QRectF box(x - radius, y - radius, 2 * radius, 2 * radius);
    double qtStart = -startAngle * 180 / std::numbers::pi;
    // A clockwise quarter turn from angle 0, ending at the bottom of the circle, becomes a sweep
    // of -90.
    double qtSweep = -sweep * 180 / std::numbers::pi;
    QPainterPath segment;
    // Without this move, arcTo would first draw a line from the new path's origin. With equal
    // angles the move is the whole segment and appendUserPath still joins it to the pen.
    segment.arcMoveTo(box, qtStart);
    if (sweep != 0)
        segment.arcTo(box, qtStart, qtSweep);
    appendUserPath(segment, true);
}

// The pen position in the coordinates of the transform in force. It comes from the device path,
// since the transform may have changed after the last point was added; under a singular transform
// the device point is returned unmapped.
QPointF Context2D::lastUserPoint() const
{
    QPointF device = path.currentPosition();
    bool invertible = false;
    QTransform inverse = current.transform.inverted(&invertible);
    return invertible ? inverse.map(device) : device;
}

// Rounds the corner at (x1, y1) with a circle touching both sides. From (0, 0) with corner (10,
// 0), target (10, 10) and radius 5, the line runs to (5, 0) and the arc, centred on (5, 5), ends
// at (10, 5).
void Context2D::arcTo(double x1, double y1, double x2, double y2, double radius)
{
    if (!finite({ x1, y1, x2, y2, radius }) || radius < 0)
        return;
    ensureSubpath(x1, y1);
    QPointF p0 = lastUserPoint();
    QPointF p1(x1, y1), p2(x2, y2);
    // Coincident points would leave a side of zero length, which the normalising below divides by.
    if (p0 == p1 || p1 == p2 || radius == 0) {
        lineTo(x1, y1);
        return;
    }
    double v1x = p0.x() - p1.x(), v1y = p0.y() - p1.y();
    double v2x = p2.x() - p1.x(), v2y = p2.y() - p1.y();
    double l1 = std::hypot(v1x, v1y), l2 = std::hypot(v2x, v2y);
    v1x /= l1, v1y /= l1, v2x /= l2, v2y /= l2;
    double cross = v1x * v2y - v1y * v2x;
    // With the three points in line, theta is 0 or π, and either tan(theta / 2) or the bisector's
    // length vanishes; both are divisors below.
    if (std::abs(cross) < 1e-12) {
        lineTo(x1, y1);
        return;
    }
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN.
    double theta = std::acos(std::clamp(v1x * v2x + v1y * v2y, -1.0, 1.0));
    double tangent = radius / std::tan(theta / 2);
    double bx = v1x + v2x, by = v1y + v2y;
    double bl = std::hypot(bx, by);
    // The centre lies on the bisector of the corner at radius / sin(theta / 2), while the touching
    // points lie radius / tan(theta / 2) along the sides.
    double centre = radius / std::sin(theta / 2);
    double cx = x1 + bx / bl * centre, cy = y1 + by / bl * centre;
    double t1x = x1 + v1x * tangent, t1y = y1 + v1y * tangent;
    double t2x = x1 + v2x * tangent, t2y = y1 + v2y * tangent;
    lineTo(t1x, t1y);
    // With y pointing down, a positive cross product means that the corner turns counterclockwise
    // on screen. In the example above it is -1, so the arc runs clockwise from -π/2 to 0.
    arc(cx, cy, radius, std::atan2(t1y - cy, t1x - cx), std::atan2(t2y - cy, t2x - cx), cross > 0);
}

void Context2D::rect(double x, double y, double w, double h)
{
    if (!finite({ x, y, w, h }))
        return;
    // The corners keep the given order, so one negative size reverses the winding, which matters
    // under the nonzero rule.
    moveTo(x, y);
    lineTo(x + w, y);
    lineTo(x + w, y + h);
    lineTo(x, y + h);
    closePath();
}

// Gives the current path in the user space of the transform in force, or false when there is
// nothing to paint or no way back from device space.
bool Context2D::userPathOf(QPainterPath& out) const
{
    // To Qt a path of a single moveTo is empty as well.
    if (path.isEmpty())
        return false;
    if (current.transform.isIdentity()) {
        out = path;
        return true;
    }
    // The path as it was given, when every element came under the transform
    // in force: mapping back would move points by rounding, and the stroker
    // answers such tiny moves with visibly different pixels depending on
    // where on the device the figure lies.
    if (userPathState == UserPath::Exact && sameTransform(userPathTransform, current.transform)) {
        out = userPath;
        return true;
    }
    bool invertible = false;
    // Mapping back gives what the present transform would need to reach the same device points. A
    // point added at x = 10 under scale(2, 2) lies at 20 on the device and, after translate(5, 0),
    // comes back as x = 5.
    QTransform inverse = current.transform.inverted(&invertible);
    if (!invertible)
        return false;
    out = inverse.map(path);
    return true;
}

void Context2D::fill(FillRule rule)
{
    QPainterPath user;
    if (!userPathOf(user))
        return;
    user.setFillRule(rule == FillRule::EvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    paintFill(user, nullptr);
}

void Context2D::stroke()
{
    QPainterPath user;
    if (!userPathOf(user))
        return;
    // An open subpath that ends at its start needs two caps where a closed one needs a join. The
    // coordinates are the same, so the numbers kept by closePath tell them apart.
    if (!roundEnds(current))
        parkOpenEnds(user, closedSubpaths);
    paintStroke(user, nullptr);
}

void Context2D::clip(FillRule rule)
{
    QPainterPath user;
    if (!userPathOf(user)) {
        user = QPainterPath(); // an empty path clips everything away
    }
    user.setFillRule(rule == FillRule::EvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    paintClip(user);
}

namespace {

// Another copy of the path's elements, so that the caches painting fills are this path's alone.
void ownPath(QPainterPath& path)
{
    if (path.elementCount() > 0) {
        const QPainterPath::Element first = path.elementAt(0);
        // The coordinates do not change; the write alone makes Qt detach this path from the data
        // it shares with its copies.
        path.setElementPositionAt(0, first.x, first.y);
    }
}

} // namespace

void Context2D::fill(const Path2D& source, FillRule rule)
{
    // The fill rule goes on a copy, so one path object can be painted under either rule.
    QPainterPath user = source.path;
    if (pathsShared_)
        ownPath(user);
    user.setFillRule(rule == FillRule::EvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    if (!user.isEmpty())
        paintFill(user, &source);
}

void Context2D::stroke(const Path2D& source)
{
    if (source.path.isEmpty())
        return;
    QPainterPath user = source.path;
    if (pathsShared_)
        ownPath(user);
    if (!roundEnds(current))
        parkOpenEnds(user, source.closedSubpaths);
    paintStroke(user, &source);
}

void Context2D::clip(const Path2D& source, FillRule rule)
{
    QPainterPath user = source.path;
    if (pathsShared_)
        ownPath(user);
    user.setFillRule(rule == FillRule::EvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    // Unlike fill and stroke, this has no test for an empty path: an empty clip must still reach
    // the backend, as it hides everything.
    paintClip(user);
}

void Context2D::fillRect(double x, double y, double w, double h)
{
    if (!finite({ x, y, w, h }) || w == 0 || h == 0)
        return;
    QPainterPath box;
    // Negative sizes extend left or up: fillRect(10, 0, -4, 5) covers x from 6 to 10.
    box.addRect(QRectF(x, y, w, h).normalized());
    box.setFillRule(Qt::WindingFill);
    paintFill(box, nullptr);
}

void Context2D::strokeRect(double x, double y, double w, double h)
{
    // Only a box without any extent is dropped; with one side zero the outline is still a line to
    // stroke.
    if (!finite({ x, y, w, h }) || (w == 0 && h == 0))
        return;
    QPainterPath box;
    box.moveTo(x, y);
    box.lineTo(x + w, y);
    box.lineTo(x + w, y + h);
    box.lineTo(x, y + h);
    box.closeSubpath();
    paintStroke(box, nullptr);
}

void Context2D::fillText(const std::string& text, double x, double y)
{
    if (text.empty() || !finite({ x, y }) || current.font.sizePx <= 0)
        return;
    paintText(text, x, y);
}

void Context2D::fillText(const std::string& text, double x, double y, const MeasuredText& measured)
{
    // The pointer is borrowed for this call alone. The guard clears it on the early return in
    // fillText and when painting throws, so measuredText never sees a dead object.
    measured_ = &measured;
    struct Forget {
        const MeasuredText*& m;
        ~Forget() { m = nullptr; }
    } forget { measured_ };
    fillText(text, x, y);
}

void Context2D::drawImage(const QImage& image, double x, double y, double w, double h)
{
    if (image.isNull() || !finite({ x, y, w, h }) || w == 0 || h == 0)
        return;
    paintImage(image, x, y, w, h);
}

void Context2D::drawImage(const CanvasImage& image, double x, double y, double w, double h)
{
    if (!image.isComplete() || !finite({ x, y, w, h }) || w == 0 || h == 0)
        return;
    QSizeF shown;
    if (!takesWholePictures()) {
        // Lengths of the mapped axes do not change with rotation: a picture drawn 100 wide under
        // scale(0.5, 0.5) shows 50 device pixels at any angle. The size stays unset for a target
        // that takes whole pictures.
        const QTransform& t = current.transform;
        shown
            = QSizeF(std::abs(w) * std::hypot(t.m11(), t.m12()), std::abs(h) * std::hypot(t.m21(), t.m22()));
    }
    drawImage(image.pixels(shown), x, y, w, h);
}

TextMetrics Context2D::measureText(const std::string& text) const
{
    TextMetrics m;
    if (current.font.sizePx <= 0)
        return m;
    // One font is cached, keyed by its text. This const method writes the cache, so two threads
    // must not measure on the same context at once.
    if (!metrics || metricsFont != current.fontText) {
        metrics.emplace(current.font.toQFont(72), &metricsDevice());
        metricsFont = current.fontText;
    }
    const QFontMetricsF& fm = *metrics;
    QString q = QString::fromStdString(text);
    m.width = fm.horizontalAdvance(q);
    m.fontBoundingBoxAscent = fm.ascent();
    m.fontBoundingBoxDescent = fm.descent();
    // Empty text keeps a zero ink box but still reports the font's ascent and descent.
    if (!q.isEmpty()) {
        QRectF ink = fm.tightBoundingRect(q);
        // The ink rect is relative to the baseline origin with y down, so ink reaching 8 above has
        // top -8 and gives an ascent of 8. The left side flips its sign likewise.
        m.actualBoundingBoxAscent = -ink.top();
        m.actualBoundingBoxDescent = ink.bottom();
        m.actualBoundingBoxLeft = -ink.left();
        m.actualBoundingBoxRight = ink.right();
    }
    return m;
}

} // namespace brivo
