/*
 * Tests the generator of hand-drawn looking figures from its options to the pixels' doorstep. The
 * generator turns a shape and its options into sets of move, line and curve steps, and the early
 * tests check those for repeatability, stroke count, hatching and odd input. The parser that turns
 * path text into a QPainterPath is checked by bounds and element counts. Fingerprint hashes long
 * runs of output into one number, first straight from the generator, then from recorded figures,
 * and last, through FingerprintContext, from what painting them hands a backend. Those numbers
 * depend on the order of the calls as much as on the output.
 */
#include "engine/render/RoughGenerator.h"

#include "PixelHelpers.h"
#include "engine/render/Context2D.h"
#include "engine/render/MemoCanvas.h"
#include "engine/render/RoughDraw.h"
#include "engine/render/SvgPath.h"

#include <gtest/gtest.h>

using namespace brivo;

namespace {

// Roughness 1.5 keeps the random offsets in play, so that the seed shows in the result. No fill is
// set, which leaves the outline as the one thing to draw.
RoughOptions withSeed(double seed)
{
    RoughOptions o;
    o.seed = seed;
    o.roughness = 1.5;
    return o;
}

// Built out of line: GCC 12 warns falsely about the optional fill when this
// is inlined into a test body.
[[gnu::noinline]] RoughOptions flatHatch()
{
    RoughOptions o;
    // Roughness 0 removes the random offsets, so hatch lines fall at exact distances and can be
    // counted.
    o.roughness = 0;
    o.fill = "#000";
    o.hachureGap = 5;
    o.hachureAngle = 0; // horizontal lines
    return o;
}

// Counts steps of one kind over every set of the given type. Since a stroke begins with a move,
// counting moves counts strokes or hatch lines.
int countOps(const RoughDrawable& d, RoughOpSet::Kind set, RoughOp::Kind kind)
{
    int n = 0;
    for (const RoughOpSet& s : d.sets)
        if (s.type == set)
            for (const RoughOp& op : s.ops)
                n += op.op == kind ? 1 : 0;
    return n;
}

} // namespace

TEST(RoughGenerator, SameSeedSameFigureEveryFigure)
{
    // One generator serves all seeds and figures, so state that leaked from an earlier call into a
    // later figure would break the comparison below. The seeds include zero, a negative one beyond
    // 32 bits, and 9.9e15, which lies past 2^53, where doubles no longer hold every whole number.
    RoughGenerator g;
    for (double seed : { 1.0, 0.0, -2.5e11, 9.9e15 }) {
        RoughOptions o = withSeed(seed);
        o.fill.emplace("#ff0000");
        // The lambdas capture nothing, so they convert to plain function pointers and fit in one
        // table. Adding a figure here is enough to have it checked under all four seeds.
        std::vector<RoughDrawable (*)(const RoughGenerator&, const RoughOptions&)> figures = {
            [](const RoughGenerator& g, const RoughOptions& o) { return g.line(0, 0, 50, 20, o); },
            [](const RoughGenerator& g, const RoughOptions& o) { return g.rectangle(0, 0, 50, 20, o); },
            [](const RoughGenerator& g, const RoughOptions& o) { return g.ellipse(0, 0, 50, 20, o); },
            [](const RoughGenerator& g, const RoughOptions& o) {
                return g.linearPath({ { 0, 0 }, { 5, 9 }, { 20, 3 } }, o);
            },
            [](const RoughGenerator& g, const RoughOptions& o) {
                return g.polygon({ { 0, 0 }, { 5, 9 }, { 20, 3 } }, o);
            },
            [](const RoughGenerator& g, const RoughOptions& o) {
                return g.curve({ { 0, 0 }, { 5, 9 }, { 20, 3 } }, o);
            },
            [](const RoughGenerator& g, const RoughOptions& o) { return g.arc(0, 0, 40, 40, 0, 2, true, o); },
            [](const RoughGenerator& g, const RoughOptions& o) {
                return g.path("M 0 0 L 10 0 Q 20 10 0 20 Z", o);
            },
        };
        for (size_t i = 0; i < figures.size(); ++i) {
            RoughDrawable a = figures[i](g, o), b = figures[i](g, o);
            EXPECT_TRUE(a == b) << i << " seed " << seed;
            EXPECT_FALSE(a.sets.empty()) << i;
            RoughOptions other = o;
            // Seed times 2 plus 3 equals the seed only at -3, so it differs for the four used
            // here: 0 becomes 3 and 1 becomes 5.
            other.seed = seed * 2 + 3;
            // Compares the sets alone. The drawable also carries its options, and a differing seed
            // in those would make whole drawables unequal even with identical points.
            EXPECT_FALSE(a.sets == figures[i](g, other).sets) << i;
        }
    }
}

TEST(RoughGenerator, MultiStrokeAndVertices)
{
    RoughGenerator g;
    RoughOptions o = withSeed(3);
    RoughDrawable twice = g.line(0, 0, 100, 0, o);
    o.disableMultiStroke = true;
    RoughDrawable once = g.line(0, 0, 100, 0, o);
    // A line is normally gone over twice, and each pass starts with its own move.
    EXPECT_EQ(countOps(twice, RoughOpSet::Path, RoughOp::Move), 2);
    EXPECT_EQ(countOps(once, RoughOpSet::Path, RoughOp::Move), 1);

    // disableMultiStroke is still on from above, so the first two steps of the set are the move to
    // the first corner and the curve to the second, with no second pass mixed in.
    o.preserveVertices = true;
    RoughDrawable poly = g.polygon({ { 0, 0 }, { 40, 0 }, { 20, 30 } }, o);
    const auto& ops = poly.sets.at(0).ops;
    EXPECT_EQ(ops[0].data, (RoughNumbers { 0, 0 }));
    // A curve step holds six numbers: two control points, then the end. Indices 4 and 5 are
    // therefore the end point, which must be the corner (40, 0) exactly although roughness is 1.5.
    EXPECT_EQ(ops[1].data[4], 40);
    EXPECT_EQ(ops[1].data[5], 0);
}

TEST(RoughGenerator, RoughnessZeroGivesStraightLines)
{
    RoughGenerator g;
    RoughOptions o;
    o.roughness = 0;
    RoughDrawable d = g.line(0, 5, 100, 5, o);
    // Step data are x and y in turn, so the odd indices are the y values, control points included.
    // With both ends at y = 5 and no roughness, none may leave 5.
    for (const RoughOp& op : d.sets.at(0).ops)
        for (size_t i = 1; i < op.data.size(); i += 2)
            EXPECT_DOUBLE_EQ(op.data[i], 5);
}

TEST(RoughGenerator, HatchLinesStayInsideAndFollowTheGap)
{
    RoughGenerator g;
    RoughOptions o = flatHatch();
    RoughDrawable d = g.rectangle(0, 0, 100, 50, o);
    // The fill comes before the outline in the sets, so that the outline is painted over it. The
    // test reads set 0 and relies on this order.
    ASSERT_EQ(d.sets.at(0).type, RoughOpSet::FillSketch);
    std::vector<double> ys;
    // With horizontal lines, the y of each move is the height of one hatch line.
    for (const RoughOp& op : d.sets[0].ops)
        if (op.op == RoughOp::Move)
            ys.push_back(op.data[1]);
    // A height of 50 at a gap of 5 gives 50 / 5 = 10 lines.
    ASSERT_EQ(ys.size(), 10u);
    for (size_t i = 1; i < ys.size(); ++i)
        EXPECT_NEAR(ys[i] - ys[i - 1], 5, 1e-9);
    o.fillStyle = "cross-hatch";
    // Cross-hatching adds a second pass at right angles to the first: the same 10 lines across the
    // height, and 100 / 5 = 20 across the width.
    EXPECT_EQ(countOps(g.rectangle(0, 0, 100, 50, o), RoughOpSet::FillSketch, RoughOp::Move), 10 + 20);
    // A huge area is capped rather than hatched line by line without end.
    RoughDrawable huge = g.rectangle(0, 0, 1e9, 1e9, o);
    // Without a cap, a side of 1e9 at a gap of 5 would take 2e8 lines in each direction.
    EXPECT_LE(countOps(huge, RoughOpSet::FillSketch, RoughOp::Move), 40000);
}

// A stroke colour that paints nothing makes no outline; one that cannot be
// read still does.
TEST(RoughGenerator, InvisibleStrokeColoursMakeNoOutline)
{
    RoughGenerator g;
    // The hex rows turn on the alpha digits: #0000 and #00000000 have alpha 0 and vanish, while
    // #ffffff01 has alpha 1 of 255 and still counts as visible. Five digits or a g make a colour
    // unreadable, which keeps the outline. Spaces around a colour and the case of its letters make
    // no difference.
    struct Case {
        const char* stroke;
        bool outline;
    } cases[] = {
        { "#000", true }, { "#0000", false }, { "#000F", true }, { "#00000000", false }, { "#ffffff01", true },
        { "#FFFFFF00", false }, { " #00000000 ", false }, { "transparent", false }, { "none", false },
        { "rgba(0, 0, 0, 0)", false }, { "#12345", true }, { "#00000g00", true }, { "red", true },
    };
    for (const Case& c : cases) {
        RoughOptions o = withSeed(2);
        o.stroke = c.stroke;
        // withSeed sets no fill, so an empty list of sets means that no outline was made.
        EXPECT_EQ(!g.rectangle(0, 0, 10, 10, o).sets.empty(), c.outline) << c.stroke;
    }
}

TEST(RoughGenerator, NonFiniteInputGivesNothing)
{
    // One bad coordinate empties the whole figure. The polygon has two good points around the NaN,
    // and they must not survive as a shorter shape. Text that does not parse as a path ends the
    // same way.
    RoughGenerator g;
    RoughOptions o = withSeed(1);
    EXPECT_TRUE(g.line(0, 0, NAN, 1, o).sets.empty());
    EXPECT_TRUE(g.rectangle(0, 0, INFINITY, 1, o).sets.empty());
    EXPECT_TRUE(g.polygon({ { 0, 0 }, { NAN, 1 }, { 2, 2 } }, o).sets.empty());
    EXPECT_TRUE(g.path("not a path", o).sets.empty());
}

TEST(CanvasRough, DashPatternTurnsTheDoubleOutlineOff)
{
    // A pattern with a single number does not count as dashes: {} and {3} keep the double outline,
    // {3, 2} turns it off. Two passes with different offsets would fill each other's gaps.
    for (auto [pattern, multi] :
        { std::pair { std::vector<double> {}, true }, { { 3 }, true }, { { 3, 2 }, false } }) {
        test::Surface a(60, 60);
        a.canvas.roughness = 1;
        a.canvas.strokePattern = pattern;
        // A fresh generator starts its figure count at zero, so the 1 below belongs to this
        // strokeRect.
        a.canvas.generator = RoughGenerator();
        a.canvas.strokeRect(5, 5, 55, 55);
        EXPECT_EQ(a.canvas.generator.figureCount(), 1u);
        // The last argument says whether the stroke is dashed, true from two pattern entries up.
        // It is what decides disableMultiStroke here.
        RoughOptions o
            = roughStrokeSettings(RoughOptions(), a.canvas, "#000000", 1, false, pattern.size() > 1);
        EXPECT_EQ(o.disableMultiStroke, !multi);
    }
    // Roughness 0 with a hatch fill still goes through the generator; solid
    // does not.
    test::Surface b(20, 20);
    b.canvas.fillStyle = "hachure";
    b.canvas.fillRect(0, 0, 20, 20);
    EXPECT_EQ(b.canvas.generator.figureCount(), 1u);
    b.canvas.fillStyle = "solid";
    b.canvas.fillRect(0, 0, 20, 20);
    EXPECT_EQ(b.canvas.generator.figureCount(), 1u);
}

TEST(SvgPath, ParsesEveryCommand)
{
    // Bounds are x, y, width and height. In the C and S row the second curve mirrors the control
    // point (10, 10) about (10, 0) to (10, -10), so the shape swings from -7.5 to 7.5, a height of
    // 15. In the Q and T row the control point (5, 10) peaks at 5 and its mirror image (15, -10)
    // dips to -5. After a z the current point is the start of the subpath again, so m20 0 in the
    // third row goes from (5, 5) to (25, 5).
    struct Case {
        const char* data;
        QRectF bounds;
    } cases[] = {
        { "M10 10 l5 0 0 5z", { 10, 10, 5, 5 } }, { "M0,0H10V10H0Z", { 0, 0, 10, 10 } },
        { "m5 5 h10 v10 h-10 z m20 0 h5", { 5, 5, 25, 10 } },
        { "M0 0C0 10 10 10 10 0S20 -10 20 0", { 0, -7.5, 20, 15 } },
        { "M0 0Q5 10 10 0T20 0", { 0, -5, 20, 10 } }, { "M0 10A10 10 0 0 1 20 10", { 0, 0, 20, 10 } },
        { "M0 10a10 10 0 1 0 20 0", { 0, 10, 20, 10 } },
        { "M0 0L1e1 0L10 1.5.5", { 0, 0, 10, 1.5 } }, // "1.5.5" is 1.5 then .5: the stray number stops
        { "M0 0 L10 0 X 5 5", { 0, 0, 10, 0 } }, // stops at the error, keeps what came before
        { "M0 10 A5 5 0 0110 10", { 0, 5, 10, 5 } }, // packed flags
    };
    for (const Case& c : cases) {
        // boundingRect follows the curve itself, not its control points. controlPointRect would
        // give 10 where these rows expect 7.5 or 5.
        QRectF r = parseSvgPath(c.data).boundingRect();
        EXPECT_NEAR(r.left(), c.bounds.left(), 0.05) << c.data;
        EXPECT_NEAR(r.top(), c.bounds.top(), 0.05) << c.data;
        EXPECT_NEAR(r.right(), c.bounds.right(), 0.05) << c.data;
        EXPECT_NEAR(r.bottom(), c.bounds.bottom(), 0.05) << c.data;
    }
    EXPECT_TRUE(parseSvgPath("L 10 10").isEmpty()); // must start with a move
    EXPECT_TRUE(parseSvgPath("").isEmpty());
}

// The path grammar's separators: whitespace (space, tab, line feed, form
// feed, carriage return) and at most one comma after a number or flag, none
// after a command letter or at the start. Where the grammar fails, drawing
// stops and what came before is kept.
TEST(SvgPath, SeparatorsFollowThePathGrammar)
{
    // A move or a line is one path element and a cubic is three. The arc rows draw a half circle
    // as two cubics after the move, hence 1 + 6 = 7. In the failing rows the count shows where
    // parsing stopped: 1 means that the move was kept and the next command dropped, 0 that not
    // even the move was complete.
    const struct {
        const char* data;
        int elements;
    } cases[] = {
        { "M10,10 L20,20", 2 },
        { "M10 , 10 L 20 ,20", 2 },
        { "\t\n\f\rM10\f10\rL20\t20\n", 2 },
        { "M10-10-20-20", 2 }, // a sign separates numbers too
        { "M0 10 A5,5,0,0,1,10,10", 7 }, // two quarters of three elements each
        { "M0 10 A5 5 0 0,1 10,10", 7 },
        { ",M10 10 L20 20", 0 }, // a leading comma
        { "M,10 10 L20 20", 0 }, // a comma after the command letter
        { "M10 10 L,20 20", 1 },
        { "M10 10 L20 20,,30 30", 2 }, // two commas in a row
        { "M10 10 L20,,20", 1 },
        { "M0 10 A5 5 0 0,,1 10 10", 1 },
        { "M10 10 L20 20 Z,L30 30", 4 }, // with the line back and the move after Z
        { "M10\v10 L20 20", 0 }, // a vertical tab is no whitespace
        { "M10 10\vL20 20", 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseSvgPath(c.data).elementCount(), c.elements) << c.data;
}

// Ends so far apart that squaring their distance overflows: the radii would
// be infinite, so the arc is drawn as its chord (which the path then drops
// as out of range), never from non-finite values.
TEST(SvgPath, ArcsWithOverflowingRadiiDrawNoCurve)
{
    // 1e200 squared is 1e400, while the largest double is about 1.8e308. The third path has radii
    // that are huge as well, the fourth mixes an ordinary arc with a start that is far out.
    for (const char* data :
        { "M0 0A1 1 0 0 0 1e200 0", "M0 0A1 1 0 0 0 1e200 1e200L0 0", "M0 0A1e300 1e300 45 1 1 1e300 -1e300",
            "M1 4E203a2 2 0 010 1", "M-1e200 0A1 1 0 1 1 1e200 1" }) {
        QPainterPath path = parseSvgPath(data);
        for (int i = 0; i < path.elementCount(); ++i) {
            // Each cubic in a QPainterPath begins with a CurveToElement, so finding none proves
            // that no arc was drawn as a curve.
            EXPECT_NE(path.elementAt(i).type, QPainterPath::CurveToElement) << data << " element " << i;
            EXPECT_TRUE(std::isfinite(path.elementAt(i).x) && std::isfinite(path.elementAt(i).y))
                << data << " element " << i;
        }
        // The same text also goes through the generator with a fill. Nothing is compared; the call
        // has to come back with such coordinates.
        RoughOptions o = withSeed(1);
        o.fill = "red";
        RoughGenerator().path(data, o);
    }
    // Far apart but within range, the arc is still a half circle.
    QRectF half = parseSvgPath("M0 0A1e100 1e100 0 0 0 1e120 0").boundingRect();
    // Radii of 1e100 are far too short for a chord of 1e120, so they grow until the arc just spans
    // it. The radius becomes half the chord, 5e119, which is the height of the half circle.
    // Squaring 1e120 gives 1e240, still within a double.
    EXPECT_DOUBLE_EQ(half.width(), 1e120);
    EXPECT_NEAR(half.height(), 5e119, 1e117);
}

TEST(RoughGenerator, HugeArcsAndEllipsesStayBounded)
{
    RoughGenerator g;
    RoughOptions o = withSeed(1);
    o.fill = "red";
    // The square root of the largest double is about 1.34e154, so squaring any of these sizes
    // overflows although the sizes themselves are finite.
    for (double r : { 1e155, 1e200, 1e307 }) {
        for (const RoughDrawable& d : { g.ellipse(0, 0, r, r, o), g.arc(0, 0, r, r, 0, 3, true, o) }) {
            // Finite input must still give a figure. An empty result would pass the size check
            // below without testing it.
            ASSERT_FALSE(d.sets.empty()) << r;
            for (const RoughOpSet& set : d.sets)
                EXPECT_LE(set.ops.size(), 1'000'000u) << r; // the hatch lines are capped
        }
    }
}

namespace {

// FNV-1a over the exact bits of every number and kind a figure is made of.
struct Fingerprint {
    std::uint64_t h = 1469598103934665603ull;
    // Each byte is mixed in and the result multiplied before the next, so a value's place in the
    // sequence counts as well as its bits. Adding, removing or reordering a call changes the final
    // number, and the expected values in the tests below go with it.
    void add(const void* data, size_t n)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ bytes[i]) * 1099511628211ull;
    }
    // Hashing the bits keeps apart what == treats as equal: 0.0 and -0.0 give different
    // fingerprints.
    void add(double v) { add(&v, sizeof v); }
    // An int adds its own bytes, fewer than a double's, so add(4) and add(4.0) differ. Changing an
    // argument's type changes the fingerprint.
    void add(int v) { add(&v, sizeof v); }
    // Mixes in the sets alone; the drawable's shape name and options are left out.
    void add(const RoughDrawable& d)
    {
        for (const RoughOpSet& set : d.sets) {
            add(int(set.type));
            for (const RoughOp& op : set.ops) {
                add(int(op.op));
                for (double v : op.data)
                    add(v);
            }
        }
    }
    // In the flat form the steps and numbers belong to the figure as a whole, so they follow once
    // after the sets. The same figure therefore hashes differently here than as a RoughDrawable.
    void add(const FlatRoughFigure& f)
    {
        for (const FlatRoughFigure::Set& set : f.sets) {
            add(int(set.type));
            add(int(set.steps));
        }
        add(f.steps.data(), f.steps.size());
        for (double v : f.numbers)
            add(v);
    }
};

} // namespace

// Every point the generator makes, of every figure and fill style at several
// seeds and roughnesses, directly and as a recording keeps it: a change of
// any single number changes the fingerprint.
TEST(RoughGenerator, EveryPointOfEveryFigureIsAsBefore)
{
    RoughGenerator g;
    Fingerprint direct;
    // Four seeds, three roughnesses and four fill choices make 48 sets of options, with 11 figures
    // for each.
    for (double seed : { 1.0, 7.0, -2.5e11, 12345.0 }) {
        for (double roughness : { 0.5, 1.0, 2.5 }) {
            for (const char* fill : { "hachure", "cross-hatch", "solid", "" }) {
                RoughOptions o = withSeed(seed);
                o.roughness = roughness;
                // Without a style name no fill is set, so these passes cover outlines alone.
                if (*fill) {
                    o.fill = "#ff0000";
                    o.fillStyle = fill;
                    o.hachureGap = 4;
                }
                direct.add(g.line(3, 4, 57, 21, o));
                direct.add(g.rectangle(2.5, 3, 61, 27.25, o));
                direct.add(g.ellipse(30, 20, 52, 31, o));
                direct.add(g.linearPath({ { 0, 0 }, { 15, 29 }, { 40, 3 }, { 52, 18 } }, o));
                direct.add(g.polygon({ { 0, 0 }, { 25, 39 }, { 50, 3 } }, o));
                direct.add(g.curve({ { 0, 0 }, { 15, 29 }, { 40, 3 }, { 52, 18 } }, o));
                direct.add(g.arc(20, 20, 40, 30, 0.3, 2.6, true, o));
                direct.add(g.arc(20, 20, 40, 30, 0.3, 2.6, false, o));
                direct.add(g.path("M 0 0 L 30 0 Q 40 10 30 20 C 20 30 10 30 0 20 Z", o));
                // These two settings come last, so they touch just the two figures below. The
                // options are built anew in the next pass, so nothing carries over.
                o.preserveVertices = true;
                o.disableMultiStroke = true;
                direct.add(g.polygon({ { 0, 0 }, { 25, 39 }, { 50, 3 } }, o));
                direct.add(g.path("M 0 0 L 30 0 Q 40 10 30 20 Z", o));
            }
        }
    }
    test::Surface surface(10, 10);
    Fingerprint recorded;
    for (double seed : { 1.0, 99.0 }) {
        for (const char* fill : { "hachure", "cross-hatch", "solid", "zigzag" }) {
            for (double width : { 1.0, 2.5 }) {
                // A new recording for each combination, so that its list of operations holds these
                // figures and no earlier ones.
                MemoCanvas m;
                m.setCanvas(&surface.canvas);
                m.roughness = 1.5;
                m.fillStyle = fill;
                m.strokeWidth = width;
                m.line(1, 2, 40, 30, seed);
                m.rect(0, 0, 60, 40, seed);
                m.roundRect(0, 0, 60, 40, Radii(8), seed);
                m.ellipse(0, 0, 60, 40, seed);
                m.polyline({ { 0, 0 }, { 20, 30 }, { 40, 5 } }, seed);
                m.curve({ { 0, 0 }, { 20, 30 }, { 40, 5 }, { 50, 25 } }, seed);
                m.polygon({ { 0, 0 }, { 20, 30 }, { 40, 5 } }, seed);
                m.arc(20, 20, 15, 30, 250, seed);
                m.path({ { "M", { 0, 0 } }, { "L", { 30, 0 } }, { "Q", { 40, 10, 30, 20 } }, { "Z", {} } },
                    seed);
                // Set after the other figures, so that just the last two are recorded with dashes.
                m.setStrokePattern({ 4, 2 });
                m.line(1, 2, 40, 30, seed);
                m.strokeRect(0, 0, 60, 40, seed);
                for (const DrawOp& op : m.ops)
                    if (const auto* rough = std::get_if<op::Rough>(&op))
                        recorded.add(*rough->figure);
            }
        }
    }
    // One number stands for the whole run and cannot say which figure moved; to find it, hash
    // figures one at a time. When the output, the figures or the loops are changed on purpose,
    // both values have to be taken again.
    EXPECT_EQ(direct.h, 16960141730683405665ull);
    EXPECT_EQ(recorded.h, 5316613161108160777ull);
}

namespace {

// A backend that folds everything a painted set hands it into a fingerprint:
// the path's elements and fill rule and the style in force.
class FingerprintContext : public Context2D {
public:
    Fingerprint print;
    // Counts path paints, that is fills, strokes and clips. Text and images do not raise it.
    int paints = 0;

protected:
    // The number in front tells the kinds of paint apart, so filling a path where it used to be
    // stroked changes the fingerprint even if the path is the same.
    void paintFill(const QPainterPath& p, const Path2D*) override { add(1, p); }
    void paintStroke(const QPainterPath& p, const Path2D*) override { add(2, p); }
    void paintClip(const QPainterPath& p) override { add(3, p); }
    // Text and images leave only a mark that they happened; their content is not hashed.
    void paintText(const std::string&, double, double) override { print.add(4); }
    void paintImage(const QImage&, double, double, double, double) override { print.add(5); }

private:
    void add(int kind, const QPainterPath& p)
    {
        ++paints;
        print.add(kind);
        print.add(int(p.fillRule()));
        for (int i = 0; i < p.elementCount(); ++i) {
            const QPainterPath::Element e = p.elementAt(i);
            print.add(int(e.type));
            print.add(e.x);
            print.add(e.y);
        }
        // The state is read at the moment of painting, so a style set too late, or left over from
        // an earlier set, shows up.
        const Context2DState& s = state();
        print.add(s.strokeStyle.data(), s.strokeStyle.size());
        print.add(s.fillStyle.data(), s.fillStyle.size());
        print.add(s.lineWidth);
        print.add(s.lineDashOffset);
        for (double d : s.lineDash)
            print.add(d);
    }
};

} // namespace

// What painting a recorded figure hands the backend, under several
// transforms, with rounded numbers and with malformed steps: a change of any
// path element or style changes the fingerprint.
TEST(RoughDraw, EveryPaintedPathIsAsBefore)
{
    test::Surface surface(10, 10);
    std::vector<std::shared_ptr<const FlatRoughFigure>> figures;
    for (const char* fill : { "hachure", "cross-hatch", "solid" }) {
        MemoCanvas m;
        m.setCanvas(&surface.canvas);
        m.roughness = 1.5;
        m.fillStyle = fill;
        m.rect(0, 0, 60, 40, 5);
        m.roundRect(0, 0, 60, 40, Radii(8), 5);
        // 0.1 + 0.2 is not exactly 0.3 and 61.0 / 3 has no exact double, so rounding coordinates
        // on the way would show. The tiny offset and the height of 1e21 cover both ends of the
        // scale.
        m.roundRect(0.1 + 0.2, -1e-7, 61.0 / 3, 1e21, Radii(0), 5);
        m.roundRect(-0.0, 7.25, 33.3, 40, Radii(0, 6, 0, 1.0 / 3), 5);
        m.ellipse(0, 0, 60, 40, 5);
        m.polygon({ { 0, 20 }, { 30, 0 }, { 60, 20 }, { 30, 40 } }, 5);
        m.polyline({ { 0, 0 }, { 20, 30 }, { 40, 5 } }, 5);
        // Under the scale of 2 used below, 6e127 becomes 1.2e128.
        m.polyline({ { 6e127, 1 }, { 6e127, 3e127 } }, 5); // beyond what a path holds once scaled
        m.setStrokePattern({ 4, 2 });
        m.line(1, 2, 40, 30, 5);
        // Each figure is held by a shared pointer, so it outlives its recording, which ends with
        // this pass of the loop.
        for (const DrawOp& op : m.ops)
            if (const auto* rough = std::get_if<op::Rough>(&op))
                figures.push_back(rough->figure);
    }
    RoughDrawable odd;
    odd.shape = "path";
    odd.options.fill = "#00ff00";
    // One decimal place means that 1.26 is painted as 1.3 and 3.04 as 3.
    odd.options.fixedDecimalPlaceDigits = 1;
    odd.options.strokeLineDashOffset = 2;
    odd.options.strokeLineDash = std::vector<double> { 3, 1 };
    // The malformed steps, in order: a curve before any move, a line to NaN, a move to infinity
    // and a line with one number missing. Sound steps stand between them, so it shows how painting
    // goes on after a bad one. The last curve never leaves its own starting point.
    RoughOpSet steps { RoughOpSet::Path,
        { { RoughOp::BCurveTo, { 1.26, 2, 3.04, 4, 5, 6 } }, { RoughOp::LineTo, { NAN, 1 } },
            { RoughOp::LineTo, { 7.77, 8.51 } }, { RoughOp::Move, { 9, INFINITY } }, { RoughOp::LineTo, { 2 } },
            { RoughOp::Move, { 1, 1 } }, { RoughOp::BCurveTo, { 1, 1, 1, 1, 1, 1 } } } };
    // The same steps serve as outline, filled area and hatch lines, so each way of painting meets
    // them.
    odd.sets = { steps, { RoughOpSet::FillPath, steps.ops }, { RoughOpSet::FillSketch, steps.ops } };
    figures.push_back(std::make_shared<const FlatRoughFigure>(odd));

    // One context collects all passes, so the fingerprint covers the order of transforms and
    // figures too. The last transform scales everything to a single point.
    FingerprintContext c;
    for (const QTransform& t : { QTransform(), QTransform::fromTranslate(0.5, -3).scale(2, 2),
             QTransform().rotate(30).translate(7, 1), QTransform::fromScale(0, 0) }) {
        c.setTransform(t);
        for (const auto& figure : figures)
            drawRoughFigure(c, *figure);
    }
    // Shows that painting really took place, since a fingerprint alone would not tell how much
    // went into it.
    EXPECT_GT(c.paints, 40);
    EXPECT_EQ(c.print.h, 13371952018407673856ull);
}
