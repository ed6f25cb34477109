/*
 * Turns lines, boxes, ellipses, arcs, curves and SVG paths into hand-drawn figures made of moves,
 * lines and cubics. A shape call copies the options into a new drawable, leaves it without sets
 * when its input cannot be drawn, and otherwise hands the work to a Builder created for that one
 * figure. The fill set is added before the outline set, so painting in set order puts the strokes
 * on top. A figure's wobble comes from one random stream started from the seed, which makes the
 * number and order of draws part of the result: adding, dropping or moving a draw changes
 * everything drawn after it.
 */
#include "engine/render/RoughGenerator.h"

#include "engine/render/CssColor.h"
#include "engine/render/SvgPath.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <span>

namespace brivo {
namespace {

constexpr double kTau = 2 * std::numbers::pi;
// Limits the scan lines of one hatching angle. Cross-hatching runs two angles and so may reach
// twice this number, and one scan line can give several segments on a concave area.
constexpr int kMaxHatchLines = 20000;

// splitmix64 over the seed's bits: any double (negative, beyond 2^32 or 0)
// gives its own fixed sequence.
class Random {
public:
    explicit Random(double seed)
    {
        // -0 and 0 compare equal but differ in their bits, and NaN has many bit patterns. Without
        // this step they would start different sequences.
        if (!std::isfinite(seed) || seed == 0)
            seed = 0; // one fixed sequence for 0, -0 and non-finite seeds
        state = std::bit_cast<std::uint64_t>(seed) ^ 0x5DEECE66DULL;
    }
    double next()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        z ^= z >> 31;
        // Keeps the top 53 bits, as many as a double's significand holds, and scales them by
        // 2^-53. The result is therefore at least 0 and below 1.
        return static_cast<double>(z >> 11) * 0x1.0p-53;
    }

private:
    std::uint64_t state;
};

using Ops = std::vector<RoughOp>;

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The alpha of a well-formed "#rgb", "#rgba", "#rrggbb" or "#rrggbbaa"
// without parsing the whole colour; none for any other text. Every figure
// asks it of the resolved stroke colour.
std::optional<int> hexAlpha(std::string_view text)
{
    const size_t n = text.size();
    if ((n != 4 && n != 5 && n != 7 && n != 9) || text[0] != '#')
        return std::nullopt;
    for (size_t i = 1; i < n; ++i)
        if (hexDigit(text[i]) < 0)
            return std::nullopt;
    // One digit stands for a doubled pair, and 17 times the digit gives that pair's value: "#0008"
    // has alpha 8 * 17 = 136, the same as "#00000088".
    if (n == 5)
        return hexDigit(text[4]) * 17;
    if (n == 9)
        return hexDigit(text[7]) * 16 + hexDigit(text[8]);
    return 255;
}

// Holds the options by reference, so they must outlive the builder; the shape methods keep it as a
// local for that reason. Members that draw from rng advance it for all later steps, so a fill made
// first also moves the wobble of the outline that follows.
struct Builder {
    const RoughOptions& o;
    Random rng;

    double offset(double min, double max, double gain = 1)
    {
        // The draw is taken even when roughness is 0, so roughness scales the offsets without
        // shifting the sequence.
        return o.roughness * gain * (rng.next() * (max - min) + min);
    }
    // Spreads evenly about zero: with roughness 1.5 and x = 2 the result lies from -3 up to, but
    // not including, 3. A negative x only mirrors the range.
    double jitter(double x, double gain = 1) { return offset(-x, x, gain); }

    static void move(Ops& ops, double x, double y) { ops.push_back({ RoughOp::Move, { x, y } }); }
    static void lineTo(Ops& ops, double x, double y) { ops.push_back({ RoughOp::LineTo, { x, y } }); }
    static void curveTo(Ops& ops, double x1, double y1, double x2, double y2, double x, double y)
    {
        ops.push_back({ RoughOp::BCurveTo, { x1, y1, x2, y2, x, y } });
    }

    // One wobbly stroke of a segment: a cubic whose controls bow sideways
    // and whose ends shift a little, both in proportion to the roughness and
    // less for long segments.
    void segment(Ops& ops, double x1, double y1, double x2, double y2, bool startMove, bool overlay,
        double gainScale = 1)
    {
        double lengthSq = (x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2);
        double length = std::sqrt(lengthSq);
        // Long segments wobble less in proportion: full gain below 200 units, 0.4 beyond 500, and
        // a falling line between. A length of 300 gives -0.50004 + 1.233334, about 0.73.
        double gain = length < 200 ? 1 : length > 500 ? 0.4 : -0.0016668 * length + 1.233334;
        gain *= gainScale;
        double spread = o.maxRandomnessOffset;
        // True when the segment is shorter than ten times the spread. With a spread of 2, a
        // segment of length 10 gets 10 / 10 = 1 instead, so short segments are not torn out of
        // shape.
        if (spread * spread * 100 > lengthSq)
            spread = length / 10;
        double half = spread / 2;
        // Places the controls along the segment: the first at 20 to 40 percent of the way, the
        // second at twice that, 40 to 80 percent.
        double diverge = 0.2 + rng.next() * 0.2;
        // The offset is built from the swapped differences and so points across the segment. A
        // horizontal segment 100 long, with bowing 1 and offset 2, gets no bowX and a bowY within
        // 1 unit at roughness 1. Both controls share the same bow, which bends the stroke to one
        // side.
        double bowX = jitter(o.bowing * o.maxRandomnessOffset * (y2 - y1) / 200, gain);
        double bowY = jitter(o.bowing * o.maxRandomnessOffset * (x1 - x2) / 200, gain);
        auto r = [&] { return jitter(overlay ? half : spread, gain); };
        bool keep = o.preserveVertices;
        // The draws are sequenced one by one, y before x at the ends, so that
        // every compiler makes the same figure from a seed.
        if (startMove) {
            double y = y1 + (keep ? 0 : r());
            double x = x1 + (keep ? 0 : r());
            move(ops, x, y);
        }
        double c1x = bowX + x1 + (x2 - x1) * diverge + r();
        double c1y = bowY + y1 + (y2 - y1) * diverge + r();
        double c2x = bowX + x1 + 2 * (x2 - x1) * diverge + r();
        double c2y = bowY + y1 + 2 * (y2 - y1) * diverge + r();
        // With preserveVertices the draw is skipped, not just ignored, so the option changes the
        // later wobble of the figure as well as its ends.
        double endY = y2 + (keep ? 0 : r());
        double endX = x2 + (keep ? 0 : r());
        curveTo(ops, c1x, c1y, c2x, c2y, endX, endY);
    }

    int strokes() const { return o.disableMultiStroke ? 1 : 2; }

    void line(Ops& ops, double x1, double y1, double x2, double y2)
    {
        segment(ops, x1, y1, x2, y2, true, false);
        // The second stroke covers the same segment with half the spread and fresh draws, so the
        // two lie close together without coinciding.
        if (!o.disableMultiStroke)
            segment(ops, x1, y1, x2, y2, true, true);
    }

    void linear(Ops& ops, const Path& points, bool close)
    {
        size_t n = points.size();
        if (n < 2)
            return;
        // Each stroke of a segment takes a move and a cubic, and a closed outline of n points has
        // n segments. An open one needs slightly less.
        ops.reserve(ops.size() + 2 * size_t(strokes()) * n);
        for (size_t i = 0; i + 1 < n; ++i)
            line(ops, points[i][0], points[i][1], points[i + 1][0], points[i + 1][1]);
        // Two points are not closed, since the way back would only retrace the one segment.
        if (close && n > 2)
            line(ops, points[n - 1][0], points[n - 1][1], points[0][0], points[0][1]);
    }

    // A smooth curve through the points (Catmull-Rom turned into cubics).
    void curveThrough(Ops& ops, const Path& points, bool startMove)
    {
        size_t n = points.size();
        if (n < 2)
            return;
        ops.reserve(ops.size() + n + 1);
        if (startMove)
            move(ops, points[0][0], points[0][1]);
        if (n == 2) {
            lineTo(ops, points[1][0], points[1][1]);
            return;
        }
        // Scales the tangents: tightness 0 gives the plain Catmull-Rom curve, while tightness 1
        // puts the controls on the points and makes the pieces straight.
        double s = 1 - o.curveTightness;
        for (size_t i = 0; i + 1 < n; ++i) {
            // At both ends the missing neighbour is replaced by the end point itself. For x values
            // 0, 6 and 12 with s = 1, the first piece has p0 = p1 = 0, so its controls lie at 0 +
            // 6 / 6 = 1 and 6 - 12 / 6 = 4.
            const Point& p0 = points[i == 0 ? 0 : i - 1];
            const Point& p1 = points[i];
            const Point& p2 = points[i + 1];
            const Point& p3 = points[i + 2 < n ? i + 2 : n - 1];
            curveTo(ops, p1[0] + s * (p2[0] - p0[0]) / 6, p1[1] + s * (p2[1] - p0[1]) / 6,
                p2[0] - s * (p3[0] - p1[0]) / 6, p2[1] - s * (p3[1] - p1[1]) / 6, p2[0], p2[1]);
        }
    }

    Path wobbled(const Path& points, double amount)
    {
        Path out;
        out.reserve(points.size());
        // Values in a braced list are evaluated from left to right, so x takes its draw before y.
        // Plain function arguments would not guarantee that order.
        for (const Point& p : points)
            out.push_back({ p[0] + jitter(amount), p[1] + jitter(amount) });
        return out;
    }

    void curve(Ops& ops, const Path& points)
    {
        if (points.size() < 2)
            return;
        if (points.size() == 2) {
            line(ops, points[0][0], points[0][1], points[1][0], points[1][1]);
            return;
        }
        // Both passes wobble the original points, not each other's result, and the second uses
        // half the amount. With maxRandomnessOffset 2 and roughness 1 the shifts stay within 1 and
        // then 0.5.
        curveThrough(ops, wobbled(points, o.maxRandomnessOffset * 0.5), true);
        if (!o.disableMultiStroke)
            curveThrough(ops, wobbled(points, o.maxRandomnessOffset * 0.25), true);
    }

    // Points round an ellipse with a wobbling radius; the loop overlaps its
    // start a little, as a hand closing a circle does.
    Path ellipsePoints(
        double cx, double cy, double rx, double ry, double start, double sweep, double overlap, double wobble)
    {
        // Holds the square root of the approximate circumference, so the step count grows with the
        // root of the size. A full circle of radius 100 gives about 25.07; with curveStepCount 9
        // that is 0.636 * 25.07 = 15.95, rounded up to 16 steps. Half a turn gets 8.
        double perimeter = std::sqrt(kTau * std::sqrt((rx * rx + ry * ry) / 2));
        double wanted
            = std::ceil(std::max<double>(o.curveStepCount, o.curveStepCount / std::sqrt(200.0) * perimeter)
                * std::abs(sweep) / kTau);
        // Clamped as a double: huge radii make it infinite, which no int holds.
        int steps = !(wanted >= 3) ? 3 : wanted > 2000 ? 2000 : int(wanted);
        Path points;
        points.reserve(size_t(steps) + 2); // one more for the centre of a closed arc
        double total = sweep + overlap;
        // Both ends are included, so there is one point more than steps. With a full sweep and no
        // overlap the last angle meets the first again.
        for (int i = 0; i <= steps; ++i) {
            double a = start + total * i / steps;
            // The wobble is a fraction of the radius, drawn anew for each point, x before y. With
            // wobble 0 the points lie exactly on the ellipse, though the draws are still taken.
            points.push_back({ cx + (rx + jitter(rx * wobble)) * std::cos(a),
                cy + (ry + jitter(ry * wobble)) * std::sin(a) });
        }
        return points;
    }

    // Hatch lines of the area (even-odd over all rings) at the given angle,
    // handed to line as they are found: first along the lowest scan line.
    template <class Line>
    static void hatch(std::span<const Path> rings, double gap, double angleDegrees, const Line& line)
    {
        double a = angleDegrees * std::numbers::pi / 180;
        double ca = std::cos(a), sa = std::sin(a);
        // Rotate by -a so that hatch lines are horizontal; one array holds
        // every ring, ends[i] is where ring i stops.
        std::vector<Point> rotated;
        std::vector<size_t> ends;
        size_t total = 0;
        for (const Path& ring : rings)
            total += ring.size();
        rotated.reserve(total);
        ends.reserve(rings.size());
        double minY = INFINITY, maxY = -INFINITY;
        for (const Path& ring : rings) {
            for (const Point& p : ring) {
                Point q { p[0] * ca + p[1] * sa, -p[0] * sa + p[1] * ca };
                minY = std::min(minY, q[1]);
                maxY = std::max(maxY, q[1]);
                rotated.push_back(q);
            }
            ends.push_back(rotated.size());
        }
        // Written as a negation so that no points at all, which leave minY above maxY, end here
        // too, along with flat areas and infinite extents the scan could not step through.
        if (!(maxY > minY) || !std::isfinite(minY) || !std::isfinite(maxY))
            return;
        // Widens the gap rather than cutting the hatching short: a height of 100000 with gap 1 is
        // scanned with gap 5, still over the whole area.
        if ((maxY - minY) / gap > kMaxHatchLines)
            gap = (maxY - minY) / kMaxHatchLines;
        std::vector<double> xs;
        // Starts half a gap inside, so no line runs along the lowest edge. A height of 10 from 0
        // with gap 4 is scanned at 2 and 6.
        for (double y = minY + gap / 2; y < maxY; y += gap) {
            xs.clear();
            size_t begin = 0;
            for (size_t end : ends) {
                const size_t n = end - begin;
                for (size_t i = 0; i < n; ++i) {
                    const Point& p = rotated[begin + i];
                    // The modulo joins the last point to the first, so rings need not repeat their
                    // start.
                    const Point& q = rotated[begin + (i + 1) % n];
                    // Each edge includes its lower end and excludes its upper one. An outline
                    // passing through a vertex is then counted once, which keeps the crossings
                    // paired, and horizontal edges are never taken, so the division below cannot
                    // be by zero. From (0, 0) to (10, 4), y = 2 crosses at 0 + 2 * 10 / 4 = 5.
                    if ((p[1] <= y && y < q[1]) || (q[1] <= y && y < p[1]))
                        xs.push_back(p[0] + (y - p[1]) * (q[0] - p[0]) / (q[1] - p[1]));
                }
                begin = end;
            }
            std::sort(xs.begin(), xs.end());
            // Once sorted, crossings alternate between entering and leaving the area, across all
            // rings together, so a ring inside another leaves a hole.
            for (size_t k = 0; k + 1 < xs.size(); k += 2) {
                // Turns the ends back by the hatch angle into the figure's own coordinates.
                Point s { xs[k] * ca - y * sa, xs[k] * sa + y * ca };
                Point e { xs[k + 1] * ca - y * sa, xs[k + 1] * sa + y * ca };
                line(s, e);
            }
        }
    }

    double hachureGap() const
    {
        double gap = o.hachureGap < 0 ? o.strokeWidth * 4 : o.hachureGap;
        // The floor keeps the scan in hatch moving: with a gap of 0 its y would never advance.
        return std::max(gap, 0.1);
    }

    Ops sketch(std::span<const Path> rings)
    {
        Ops ops;
        double gap = hachureGap();
        auto addLines = [&](double angle) {
            hatch(rings, gap, angle, [&](const Point& s, const Point& e) {
                // Hatch lines are single strokes with a move of their own and a fifth less gain
                // than outlines. The reference to ops is shared, so both directions of a
                // cross-hatch end in one set.
                segment(ops, s[0], s[1], e[0], e[1], true, false, 0.8);
            });
        };
        addLines(o.hachureAngle);
        // Any fill style other than "solid" and "cross-hatch" arrives here as plain hatching in
        // one direction.
        if (o.fillStyle == "cross-hatch")
            addLines(o.hachureAngle + 90);
        return ops;
    }

    // The area of closed rings: one filled set (the given outline when there
    // is one) or a set of hatch lines.
    void fillArea(RoughDrawable& d, std::span<const Path> rings, Ops* solidOutline = nullptr)
    {
        if (!o.fill)
            return;
        if (o.fillStyle == "solid") {
            Ops ops;
            if (solidOutline) {
                // Takes the caller's steps away, so the caller must not use that outline
                // afterwards. The rings play no part in this case, and the hatching below in turn
                // ignores the outline.
                ops = std::move(*solidOutline);
            } else {
                for (const Path& ring : rings) {
                    if (ring.size() < 3)
                        continue;
                    Path r = o.preserveVertices ? ring : wobbled(ring, o.maxRandomnessOffset * 0.4);
                    ops.reserve(ops.size() + r.size() + 1);
                    move(ops, r[0][0], r[0][1]);
                    for (size_t i = 1; i < r.size(); ++i)
                        lineTo(ops, r[i][0], r[i][1]);
                    // Returns to the wobbled start, not the original corner, so the outline closes
                    // exactly.
                    lineTo(ops, r[0][0], r[0][1]);
                }
            }
            d.sets.push_back({ RoughOpSet::FillPath, std::move(ops) });
            return;
        }
        d.sets.push_back({ RoughOpSet::FillSketch, sketch(rings) });
    }

    // Fills pass an invisible stroke; its outline would paint nothing.
    bool visibleStroke() const
    {
        if (o.stroke == "none")
            return false;
        if (auto alpha = hexAlpha(o.stroke))
            return *alpha > 0;
        auto color = parseCssColor(o.stroke);
        // A colour that does not parse counts as visible, so its outline is still generated.
        return !color || color->alpha() > 0;
    }

    void outline(RoughDrawable& d, Ops ops)
    {
        // A figure without steps gets no outline set at all, for example a linear path of a single
        // point.
        if (!ops.empty())
            d.sets.push_back({ RoughOpSet::Path, std::move(ops) });
    }
};

bool allFinite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

bool allFinite(const Path& points)
{
    for (const Point& p : points)
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]))
            return false;
    return true;
}

RoughDrawable start(const char* shape, const RoughOptions& o)
{
    return RoughDrawable { shape, o, {} };
}

// Closed rings of a flattened path, for hatching.
std::vector<Path> ringsOf(const QPainterPath& path)
{
    std::vector<Path> rings;
    for (const QPolygonF& polygon : path.toSubpathPolygons()) {
        // The polygons are already flattened, so curves arrive as short straight pieces. Those
        // with fewer than three points enclose nothing and are dropped.
        Path ring;
        for (const QPointF& p : polygon)
            ring.push_back({ p.x(), p.y() });
        if (ring.size() >= 3)
            rings.push_back(std::move(ring));
    }
    return rings;
}

} // namespace

RoughGenerator::RoughGenerator()
{
    // Built once, on first use, and shared by the generators, which saves an allocation for each.
    static const auto standard = std::make_shared<const RoughOptions>();
    defaults = standard;
}

RoughDrawable RoughGenerator::line(double x1, double y1, double x2, double y2, const RoughOptions& o) const
{
    // Counted before the input is checked, so a call that yields no sets counts too. The other
    // shapes do the same.
    ++figures;
    RoughDrawable d = start("line", o);
    if (!allFinite({ x1, y1, x2, y2 }))
        return d;
    // A fresh stream for each figure: the same arguments and options give the same figure,
    // whatever was generated before.
    Builder b { o, Random(o.seed) };
    if (b.visibleStroke()) {
        Ops ops;
        ops.reserve(2 * size_t(b.strokes()));
        b.line(ops, x1, y1, x2, y2);
        b.outline(d, std::move(ops));
    }
    return d;
}

RoughDrawable RoughGenerator::rectangle(double x, double y, double w, double h, const RoughOptions& o) const
{
    ++figures;
    RoughDrawable d = start("rectangle", o);
    if (!allFinite({ x, y, w, h }))
        return d;
    Builder b { o, Random(o.seed) };
    // A negative width or height only reverses the direction in which the corners run.
    Path corners { { x, y }, { x + w, y }, { x + w, y + h }, { x, y + h } };
    b.fillArea(d, std::span(&corners, 1));
    if (b.visibleStroke()) {
        Ops ops;
        b.linear(ops, corners, true);
        b.outline(d, std::move(ops));
    }
    return d;
}

RoughDrawable RoughGenerator::ellipse(double cx, double cy, double w, double h, const RoughOptions& o) const
{
    ++figures;
    RoughDrawable d = start("ellipse", o);
    if (!allFinite({ cx, cy, w, h }))
        return d;
    Builder b { o, Random(o.seed) };
    double rx = std::abs(w / 2), ry = std::abs(h / 2);
    double fit = 1 - o.curveFitting;
    // The size itself varies before any point is placed: with curveFitting 0.95 and roughness 1, a
    // radius of 100 shifts by up to about 5. Fill and outline share the changed radii.
    rx += b.jitter(rx * fit);
    ry += b.jitter(ry * fit);
    // Starts near angle -pi/2, the top where y grows downwards, give or take half a radian at
    // roughness 1.
    double begin = b.offset(-0.5, 0.5) - std::numbers::pi / 2;
    if (o.fill) {
        // The fill wobbles half as much as the outline and has no overlap, since it needs no
        // visible pen ends.
        Path ring = b.ellipsePoints(cx, cy, rx, ry, begin, kTau, 0, fit * 0.5);
        Ops solid;
        if (o.fillStyle == "solid")
            b.curveThrough(solid, ring, true);
        b.fillArea(d, std::span(&ring, 1), &solid);
    }
    if (!b.visibleStroke())
        return d;
    Ops ops;
    // At roughness 1 the stroke runs 0.06 to 0.24 radians past its start; at roughness 0 it stops
    // exactly there.
    b.curveThrough(ops, b.ellipsePoints(cx, cy, rx, ry, begin, kTau, b.offset(0.1, 0.4) * 0.6, fit), true);
    if (!o.disableMultiStroke) {
        // Sequenced in this order so that every compiler makes the same figure.
        const double overlap = b.offset(0.05, 0.3) * 0.6;
        const double shifted = begin + b.offset(-0.2, 0.2);
        b.curveThrough(ops, b.ellipsePoints(cx, cy, rx, ry, shifted, kTau, overlap, fit), true);
    }
    b.outline(d, std::move(ops));
    return d;
}

RoughDrawable RoughGenerator::linearPath(const Path& points, const RoughOptions& o) const
{
    ++figures;
    RoughDrawable d = start("linearPath", o);
    // The fill option is not looked at here: an open line of segments gets only an outline.
    if (!allFinite(points))
        return d;
    Builder b { o, Random(o.seed) };
    if (b.visibleStroke()) {
        Ops ops;
        b.linear(ops, points, false);
        b.outline(d, std::move(ops));
    }
    return d;
}

RoughDrawable RoughGenerator::polygon(const Path& points, const RoughOptions& o) const
{
    ++figures;
    RoughDrawable d = start("polygon", o);
    if (!allFinite(points) || points.empty())
        return d;
    Builder b { o, Random(o.seed) };
    b.fillArea(d, std::span(&points, 1));
    if (b.visibleStroke()) {
        Ops ops;
        b.linear(ops, points, true);
        b.outline(d, std::move(ops));
    }
    return d;
}

RoughDrawable RoughGenerator::curve(const Path& points, const RoughOptions& o) const
{
    ++figures;
    RoughDrawable d = start("curve", o);
    if (!allFinite(points) || points.size() < 2)
        return d;
    Builder b { o, Random(o.seed) };
    // Two points enclose no area. The fill goes through the given points without wobble, whereas
    // the outline below wobbles them.
    if (o.fill && points.size() >= 3) {
        Ops solid;
        b.curveThrough(solid, points, true);
        // Hatching follows the flattened curve.
        QPainterPath flat;
        flat.moveTo(points[0][0], points[0][1]);
        for (const RoughOp& op : solid)
            if (op.op == RoughOp::BCurveTo)
                flat.cubicTo(op.data[0], op.data[1], op.data[2], op.data[3], op.data[4], op.data[5]);
            else if (op.op == RoughOp::LineTo)
                flat.lineTo(op.data[0], op.data[1]);
        // Adds the straight edge from the last point to the first, which bounds the hatching of an
        // open curve.
        flat.closeSubpath();
        b.fillArea(d, ringsOf(flat), &solid);
    }
    if (b.visibleStroke()) {
        Ops ops;
        b.curve(ops, points);
        b.outline(d, std::move(ops));
    }
    return d;
}

RoughDrawable RoughGenerator::arc(double cx, double cy, double w, double h, double begin, double stop,
    bool closed, const RoughOptions& o) const
{
    ++figures;
    RoughDrawable d = start("arc", o);
    if (!allFinite({ cx, cy, w, h, begin, stop }))
        return d;
    Builder b { o, Random(o.seed) };
    // Clockwise from begin to stop; a full turn or more is a whole circle.
    double sweep = stop - begin;
    if (sweep >= kTau) {
        sweep = kTau;
    } else {
        // Brings the sweep into one positive turn: from 0 to -pi/2 becomes 3pi/2. A stop equal to
        // begin, or whole turns before it, leaves 0 and draws nothing.
        sweep = std::fmod(sweep, kTau);
        if (sweep < 0)
            sweep += kTau;
    }
    if (sweep == 0)
        return d;
    double rx = std::abs(w / 2), ry = std::abs(h / 2);
    double fit = 1 - o.curveFitting;
    if (o.fill) {
        Path ring = b.ellipsePoints(cx, cy, rx, ry, begin, sweep, 0, 0);
        Ops solid;
        b.curveThrough(solid, ring, true);
        // The centre goes into both forms of the area, making a pie slice. Without it the fill is
        // bounded by the chord between the arc's ends.
        if (closed) {
            Builder::lineTo(solid, cx, cy);
            ring.push_back({ cx, cy });
        }
        b.fillArea(d, std::span(&ring, 1), &solid);
    }
    if (!b.visibleStroke())
        return d;
    Ops ops;
    // Kept in a variable because the radii below must meet the wobbled ends of this first pass.
    // The second pass has ends of its own.
    Path points = b.ellipsePoints(cx, cy, rx, ry, begin, sweep, 0, fit);
    b.curveThrough(ops, points, true);
    if (!o.disableMultiStroke)
        b.curveThrough(ops, b.ellipsePoints(cx, cy, rx, ry, begin, sweep, 0, fit), true);
    // A whole circle has no cut, so it gets no radii even when closed is set.
    if (closed && sweep < kTau) {
        const Point& first = points.front();
        const Point& last = points.back();
        b.line(ops, last[0], last[1], cx, cy);
        b.line(ops, cx, cy, first[0], first[1]);
    }
    b.outline(d, std::move(ops));
    return d;
}

RoughDrawable RoughGenerator::path(std::string_view svgPath, const RoughOptions& o) const
{
    ++figures;
    RoughDrawable d = start("path", o);
    QPainterPath parsed = parseSvgPath(svgPath);
    if (parsed.isEmpty())
        return d;
    Builder b { o, Random(o.seed) };
    if (o.fill) {
        Ops solid;
        for (int i = 0; o.fillStyle == "solid" && i < parsed.elementCount(); ++i) {
            QPainterPath::Element e = parsed.elementAt(i);
            if (e.type == QPainterPath::MoveToElement) {
                Builder::move(solid, e.x, e.y);
            } else if (e.type == QPainterPath::LineToElement) {
                Builder::lineTo(solid, e.x, e.y);
            } else if (e.type == QPainterPath::CurveToElement) {
                // Qt stores a cubic as three elements: the first control here, then the second
                // control and the end point. The index therefore skips two more.
                QPainterPath::Element c2 = parsed.elementAt(i + 1), end = parsed.elementAt(i + 2);
                Builder::curveTo(solid, e.x, e.y, c2.x, c2.y, end.x, end.y);
                i += 2;
            }
        }
        b.fillArea(d, ringsOf(parsed), &solid);
    }
    if (!b.visibleStroke())
        return d;
    // Each pass walks the whole path; the second one is the overlay.
    Ops ops;
    int passes = o.disableMultiStroke ? 1 : 2;
    for (int pass = 0; pass < passes; ++pass) {
        bool overlay = pass == 1;
        // Follows the path's own points, not the wobbled ones, so shifts do not add up along the
        // path.
        QPointF current;
        for (int i = 0; i < parsed.elementCount(); ++i) {
            QPainterPath::Element e = parsed.elementAt(i);
            if (e.type == QPainterPath::MoveToElement) {
                current = QPointF(e.x, e.y);
                double jx = o.preserveVertices ? 0 : b.jitter(overlay ? 0.5 : 1);
                double jy = o.preserveVertices ? 0 : b.jitter(overlay ? 0.5 : 1);
                Builder::move(ops, e.x + jx, e.y + jy);
            } else if (e.type == QPainterPath::LineToElement) {
                // Passes no start move, so the stroke goes on from where the previous step really
                // ended and the outline stays connected.
                b.segment(ops, current.x(), current.y(), e.x, e.y, false, overlay);
                current = QPointF(e.x, e.y);
            } else if (e.type == QPainterPath::CurveToElement) {
                QPainterPath::Element c2 = parsed.elementAt(i + 1), end = parsed.elementAt(i + 2);
                // With maxRandomnessOffset 2 the shifts reach 1 unit in the first pass and 0.5 in
                // the overlay, at roughness 1.
                double spread = (overlay ? 0.5 : 1) * o.maxRandomnessOffset * 0.5;
                double ex = end.x + (o.preserveVertices ? 0 : b.jitter(spread));
                double ey = end.y + (o.preserveVertices ? 0 : b.jitter(spread));
                // Sequenced in this order so that every compiler makes the same figure.
                const double c2y = c2.y + b.jitter(spread);
                const double c2x = c2.x + b.jitter(spread);
                const double c1y = e.y + b.jitter(spread);
                const double c1x = e.x + b.jitter(spread);
                Builder::curveTo(ops, c1x, c1y, c2x, c2y, ex, ey);
                current = QPointF(end.x, end.y);
                i += 2;
            }
        }
    }
    // A trailing lone move (after a close) draws nothing.
    while (!ops.empty() && ops.back().op == RoughOp::Move)
        ops.pop_back();
    b.outline(d, std::move(ops));
    return d;
}

} // namespace brivo
