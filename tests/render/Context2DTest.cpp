/*
 * Exercises the drawing context, the font shorthand parser, the rough drawable painter and the
 * canvas. Tests of state and path rules use a context whose paint hooks append the path and a copy
 * of the state to a list, so what reaches a hook can be read back without any pixels. Tests whose
 * subject is the pixels themselves paint into images and compare or scan them. Each test builds
 * its own objects, so the tests need no order among themselves.
 */
#include "engine/render/Context2D.h"

#include "PixelHelpers.h"
#include "engine/render/CssFont.h"
#include "engine/render/QPainterContext2D.h"
#include "engine/render/RoughDraw.h"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

using namespace brivo;
using namespace brivo::test;

namespace {

// Keeps what each paint hook received.
class LoggingContext : public Context2D {
public:
    // The state is held by value, so a setter called after the paint does not change an entry
    // already logged. The path stays empty for text and images.
    struct Paint {
        std::string kind;
        QPainterPath path;
        Context2DState state;
    };
    // In call order, so a test finds a paint by its index. A test that paints in two passes clears
    // the list between them.
    std::vector<Paint> paints;

protected:
    void paintFill(const QPainterPath& p, const Path2D*) override
    {
        paints.push_back({ "fill", p, state() });
    }
    void paintStroke(const QPainterPath& p, const Path2D*) override
    {
        paints.push_back({ "stroke", p, state() });
    }
    void paintClip(const QPainterPath& p) override { paints.push_back({ "clip", p, state() }); }
    // No position or content is kept here: the entry shows only that the hook ran and under which
    // state.
    void paintText(const std::string&, double, double) override { paints.push_back({ "text", {}, state() }); }
    void paintImage(const QImage&, double, double, double, double) override
    {
        paints.push_back({ "image", {}, state() });
    }
};

} // namespace

TEST(Context2D, IgnoresInvalidValues)
{
    // Each group sets a good value, then bad ones, and expects the good one to survive. Zero is
    // refused as a line width, so it stands among the bad widths but not among the bad alphas.
    LoggingContext c;
    c.setLineWidth(3);
    for (double bad : { 0.0, -1.0, double(NAN), double(INFINITY) })
        c.setLineWidth(bad);
    EXPECT_EQ(c.lineWidth(), 3);
    c.setGlobalAlpha(0.5);
    for (double bad : { -0.1, 1.5, double(NAN) })
        c.setGlobalAlpha(bad);
    EXPECT_EQ(c.globalAlpha(), 0.5);
    // A list of odd length is repeated once so that dashes and gaps alternate: three entries
    // become six. The size of 6 checked below therefore also shows that the two bad lists changed
    // nothing, as either would have left two entries.
    c.setLineDash({ 1, 2, 3 });
    EXPECT_EQ(c.lineDash(), (std::vector<double> { 1, 2, 3, 1, 2, 3 }));
    c.setLineDash({ 1, -2 });
    c.setLineDash({ 1, NAN });
    EXPECT_EQ(c.lineDash().size(), 6u);
    c.setFillStyle("#ff000080");
    c.setFillStyle("bogus");
    EXPECT_EQ(c.fillStyle(), "#ff000080");
    EXPECT_EQ(c.state().fillColor, QColor(255, 0, 0, 128));
    // The two fonts after this one fail for different reasons: a negative size, and a size with no
    // family.
    c.setFont("12.5px serif");
    c.setFont("-1px serif");
    c.setFont("16px");
    EXPECT_EQ(c.font(), "12.5px serif");
    EXPECT_EQ(c.state().miterLimit, 10);
}

TEST(Context2D, FillsNonzeroUnlessAsked)
{
    // One rectangle serves both fills, since filling does not consume the current path. The rule
    // given to the second call must reach that paint alone.
    LoggingContext c;
    c.rect(0, 0, 10, 10);
    c.fill();
    c.fill(FillRule::EvenOdd);
    EXPECT_EQ(c.paints[0].path.fillRule(), Qt::WindingFill);
    EXPECT_EQ(c.paints[1].path.fillRule(), Qt::OddEvenFill);
}

TEST(Context2D, ArcSweepRules)
{
    // Clockwise on screen: from 0 to pi/2 passes through (0, r), below the
    // centre.
    LoggingContext c;
    c.arc(0, 0, 10, 0, M_PI / 2);
    // The bounding box tells which way the arc went. The quarter asked for stays within 0..10 on
    // both axes, while the other way round would pass (0, -10) and move the top to -10.
    QRectF quarter = c.currentPath().boundingRect();
    EXPECT_NEAR(quarter.top(), 0, 1e-6);
    EXPECT_NEAR(quarter.bottom(), 10, 1e-6);
    EXPECT_NEAR(quarter.right(), 10, 1e-6);
    // A sweep of a full turn or more is the whole circle; otherwise modulo.
    c.beginPath();
    c.arc(0, 0, 10, 0, 3 * M_PI);
    EXPECT_NEAR(c.currentPath().boundingRect().width(), 20, 1e-6);
    c.beginPath();
    // Starts at the bottom, (0, 10), and goes by the left and the top to (10, 0), so the top of
    // the box must reach -10.
    c.arc(0, 0, 10, M_PI / 2, 0); // clockwise the long way: three quarters
    EXPECT_NEAR(c.currentPath().boundingRect().top(), -10, 1e-6);
    c.beginPath();
    // The same end points as the first quarter, but the path now runs over the top and the left
    // before it comes to the bottom.
    c.arc(0, 0, 10, 0, M_PI / 2, true); // counter-clockwise: three quarters
    EXPECT_NEAR(c.currentPath().boundingRect().left(), -10, 1e-6);
    // Negative radius is refused.
    c.beginPath();
    // The path was just cleared, so an empty one here means that not even a starting point was
    // added.
    c.arc(0, 0, -1, 0, 1);
    EXPECT_TRUE(c.currentPath().isEmpty());
}

TEST(Context2D, ArcToFollowsTheTangentAlgorithm)
{
    LoggingContext c;
    c.moveTo(0, 0);
    // The lines meet at a right angle in (10, 0), so both tangent points lie one radius from that
    // corner: the arc leaves the first line at (5, 0) and ends at (10, 5).
    c.arcTo(10, 0, 10, 10, 5);
    QPointF end = c.currentPath().currentPosition();
    EXPECT_NEAR(end.x(), 10, 1e-9); // tangent point on the second line
    EXPECT_NEAR(end.y(), 5, 1e-9);
    // Collinear points and radius 0 give a line to (x1, y1).
    c.beginPath();
    c.moveTo(0, 0);
    // All three points lie on y = 0, where no arc can touch both lines. The path must stop at the
    // middle point, not run on to (10, 0).
    c.arcTo(5, 0, 10, 0, 3);
    EXPECT_EQ(c.currentPath().currentPosition(), QPointF(5, 0));
    c.arcTo(5, 5, 0, 5, 0);
    EXPECT_EQ(c.currentPath().currentPosition(), QPointF(5, 5));
    // Without a subpath it starts at (x1, y1).
    c.beginPath();
    c.arcTo(3, 4, 10, 10, 2);
    EXPECT_EQ(c.currentPath().elementAt(0).x, 3);
}

TEST(Context2D, PathPointsTakeTheTransformWhenAdded)
{
    LoggingContext c;
    // The translation is in force for the first point only. That point must keep its 100 after the
    // reset, while the second is added untranslated.
    c.translate(100, 0);
    c.moveTo(0, 0);
    c.resetTransform();
    c.lineTo(0, 10);
    EXPECT_EQ(c.currentPath().elementAt(0).x, 100);
    EXPECT_EQ(c.currentPath().elementAt(1).x, 0);
    // Painted in the user space of the transform in force.
    c.stroke();
    ASSERT_EQ(c.paints.size(), 1u);
    // The transform is the identity again by the time of the stroke, so user space equals device
    // space and the points arrive unchanged.
    EXPECT_EQ(c.paints[0].path.elementAt(0).x, 100);
    EXPECT_EQ(c.paints[0].path.elementAt(1).x, 0);
}

TEST(Context2D, PathsMadeUnderOneTransformArePaintedAsGiven)
{
    LoggingContext c;
    // None of these values has an exact binary form, so mapping points out and back through the
    // inverse would tend to leave rounding errors. That is why the coordinates below are compared
    // exactly and not within a tolerance.
    c.translate(312.7, -41.3);
    c.rotate(0.3);
    c.scale(1.7, 1.7);
    c.beginPath();
    c.moveTo(130.1, -47.3);
    c.lineTo(152.9, -47.3);
    c.bezierCurveTo(160.3, -20.1, 155.5, 10.7, 152.9, 24.2);
    c.arc(140, 0, 13.3, 0, 2);
    c.closePath();
    c.stroke();
    c.fill();
    ASSERT_EQ(c.paints.size(), 2u);
    for (const auto& paint : c.paints) {
        const QPainterPath& p = paint.path;
        EXPECT_EQ(p.elementAt(0).x, 130.1);
        EXPECT_EQ(p.elementAt(0).y, -47.3);
        EXPECT_EQ(p.elementAt(1).x, 152.9);
        // A cubic curve takes three elements, its two control points and its end. After the move
        // (0) and the line (1) the curve fills 2 to 4, so element 4 is its end point.
        EXPECT_EQ(p.elementAt(4).y, 24.2);
    }
}

// Where a figure lies on the device must not change its pixels: the editor
// scrolls kept pixels and paints only the uncovered strips next to them.
TEST(Context2D, FiguresMovedByWholePixelsPaintTheSamePixels)
{
    struct Case {
        double degrees, width;
        bool fill;
    };
    const Case cases[] = { { 17, 2, false }, { 17, 2, true }, { 45, 3.5, false }, { 123, 2, false },
        { 0, 3, false }, { 200, 4, true } };
    auto render = [](const Case& k, double dx, double dy) {
        QImage image(240, 240, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            // The inner block ends the context before the image is returned, so painting is
            // finished by then.
            QPainterContext2D c(image);
            // Applied before the rotation, so the shift counts in whole device pixels whatever the
            // angle.
            c.translate(dx, dy);
            c.translate(60, 60);
            c.rotate(k.degrees * M_PI / 180);
            // Half of 22 by 71: the rectangle turns about its own centre, which lies at (60, 60)
            // plus the shift. Its corners are about 37 pixels from there, so figure and stroke fit
            // in the 120 pixel square compared below.
            c.translate(-11, -35.5);
            c.setLineWidth(k.width);
            c.setLineJoin("round");
            c.setStrokeStyle("#000000");
            c.setFillStyle("#2060c0");
            c.rect(0, 0, 22, 71);
            if (k.fill)
                c.fill();
            c.stroke();
        }
        return image;
    };
    for (const Case& k : cases) {
        const QImage a = render(k, 0, 0);
        for (auto [dx, dy] : { std::pair { 58, 34 }, { -22, -21 }, { 9, 50 }, { 1, 0 } }) {
            // The extra 60 keeps every shift positive and every compared square inside the image.
            // For { 58, 34 } the figure moves by (118, 94) and its square ends at (238, 214),
            // within 240. The failure message prints the offsets without the 60.
            const QImage b = render(k, 60 + dx, 60 + dy);
            EXPECT_EQ(a.copy(0, 0, 120, 120), b.copy(60 + dx, 60 + dy, 120, 120))
                << k.degrees << "° width " << k.width << " moved " << dx << "," << dy;
        }
    }
}

TEST(CssFont, Shorthand)
{
    // The line height after the slash is accepted but has no field checked here. Quotes are
    // stripped from a family name, and "bold" reads as 700.
    auto f = parseCssFont("italic bold 12.5px/1.2 \"Inter Display\", sans-serif");
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->italic);
    EXPECT_EQ(f->weight, 700);
    EXPECT_EQ(f->sizePx, 12.5);
    EXPECT_EQ(f->families, (std::vector<std::string> { "Inter Display", "sans-serif" }));
    auto g = parseCssFont("normal 300 16px Comic Neue");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->weight, 300);
    EXPECT_EQ(g->families, std::vector<std::string> { "Comic Neue" });
    // Covers a missing size, family or unit, an unknown word, a trailing comma and sizes above the
    // limit. 1e308in overflows a double when turned into pixels (96 to the inch), while 1e306pc
    // stays finite and is still far too large.
    for (const char* bad : { "", "16px", "-1px Inter", "bold Inter", "16 Inter", "huge 16px Inter",
             "16px Inter,", "1e308in serif", "1e300px serif", "10001px serif", "bold 1e306pc Inter" })
        EXPECT_FALSE(parseCssFont(bad)) << bad;
    // The limit itself is allowed: 10000 is read and 10001, above, is not.
    auto largest = parseCssFont("10000px serif");
    ASSERT_TRUE(largest);
    EXPECT_EQ(largest->sizePx, 10000);
}

// The shorthand's grammar as a browser keeps it: unquoted families are CSS
// identifiers other than the CSS-wide keywords and "default", generic ones
// matched without case; a line height is a whole number, length or
// percentage; an oblique style may carry its angle; a weight is any number
// from 1 to 1000; a quote left open at the end closes there.
TEST(CssFont, ShorthandFollowsTheCssGrammar)
{
    using Families = std::vector<std::string>;
    // Every row uses 12px, so the size has no column and is checked once in the loop. 0.25turn is
    // 90 degrees, the largest angle allowed, and a weight of 350.4 comes out as the whole number
    // 350.
    const struct {
        const char* text;
        bool italic;
        int weight;
        Families families;
    } read[] = {
        { "12px SERIF", false, 400, { "serif" } },
        { "12px Sans-Serif, MonoSpace", false, 400, { "sans-serif", "monospace" } },
        { "12px 'SERIF'", false, 400, { "SERIF" } }, // quoted: a named family
        { "12px Serif Pro", false, 400, { "Serif Pro" } },
        { "12px _a-b, -x, --y, \xC3\xA9t\xC3\xA9", false, 400, { "_a-b", "-x", "--y", "\xC3\xA9t\xC3\xA9" } },
        { "12px \"inherit\", 'default'", false, 400, { "inherit", "default" } },
        { "12px/1.5 serif", false, 400, { "serif" } },
        { "12px/150% serif", false, 400, { "serif" } },
        { "12px/2em serif", false, 400, { "serif" } },
        { "12px/normal serif", false, 400, { "serif" } },
        { "oblique 10deg 12px serif", true, 400, { "serif" } },
        { "oblique -90deg bold 12px serif", true, 700, { "serif" } },
        { "oblique 0.25turn 12px serif", true, 400, { "serif" } },
        { "700.0 12px serif", false, 700, { "serif" } },
        { "1e3 12px serif", false, 1000, { "serif" } },
        { "italic 350.4 12px serif", true, 350, { "serif" } },
        { "12px \"Inter", false, 400, { "Inter" } },
        { "12px serif, 'Inter Display", false, 400, { "serif", "Inter Display" } },
    };
    for (const auto& r : read) {
        const auto font = parseCssFont(r.text);
        ASSERT_TRUE(font) << r.text;
        EXPECT_EQ(font->italic, r.italic) << r.text;
        EXPECT_EQ(font->weight, r.weight) << r.text;
        EXPECT_EQ(font->families, r.families) << r.text;
        EXPECT_EQ(font->sizePx, 12) << r.text;
    }
    // Several entries sit just past a limit: 1.6rad is about 91.7 degrees, and the weights 0 and
    // 1001 flank the range. A vertical tab is not whitespace in CSS, so the last one has no
    // separator after the size.
    for (const char* bad : { "12px a.b", "12px a!", "12px 1a", "12px -1a", "12px a, 2b", "12px inherit",
             "12px INITIAL", "12px unset", "12px revert", "12px default", "12px serif, Default",
             "12px inherit serif", "12px/1.5abc serif", "12px/-1 serif", "12px/1deg serif", "12px/ serif",
             "oblique 91deg 12px serif", "oblique 1.6rad 12px serif", "oblique 10deg 10deg 12px serif",
             "700.5.5 12px serif", "0 12px serif", "1001 12px serif", "12px\vserif" })
        EXPECT_FALSE(parseCssFont(bad)) << bad;
}

TEST(TextMetrics, UnhintedAndProportionalToTheSize)
{
    Surface s(10, 10);
    s.canvas.font = "10px sans-serif";
    TextMetric small = s.canvas.textMetric("Hello, world");
    s.canvas.font = "40px sans-serif";
    TextMetric large = s.canvas.textMetric("Hello, world");
    EXPECT_NEAR(large.width, small.width * 4, small.width * 0.01);
    s.canvas.font = "10.5px sans-serif";
    TextMetric fractional = s.canvas.textMetric("Hello, world");
    // Between 10 and 11 pixels: a size rounded to a whole pixel would give either the same width
    // or one about 10% larger, and both would miss these bounds.
    EXPECT_GT(fractional.width, small.width);
    EXPECT_LT(fractional.width, small.width * 1.1);
    EXPECT_GT(large.actualAscent, 0);
    EXPECT_LE(large.actualAscent, large.ascent + 1e-9);
    // Sizes no one can mean are invalid values: the font stays as it was.
    for (const char* absurd : { "1e300px sans-serif", "1e308in sans-serif", "20000px sans-serif" }) {
        // Set again for each absurd size, and measured once, so that 40px is known to be the font
        // in force when the bad value arrives.
        s.canvas.font = "40px sans-serif";
        s.canvas.textMetric("x");
        s.canvas.font = absurd;
        EXPECT_EQ(s.canvas.textMetric("Hello, world").width, large.width) << absurd;
    }
}

TEST(RoughDraw, SetsFollowTheirRules)
{
    RoughDrawable d;
    d.shape = "polygon";
    d.options.stroke = "none";
    d.options.strokeWidth = 3;
    d.options.fill = "#00ff00";
    // All three sets share the same two operations, so whatever differs between the paints comes
    // from the type of the set or the options.
    RoughOpSet outline { RoughOpSet::Path, { { RoughOp::Move, { 0, 0 } }, { RoughOp::LineTo, { 10, 0 } } } };
    RoughOpSet area { RoughOpSet::FillPath, outline.ops };
    RoughOpSet sketch { RoughOpSet::FillSketch, outline.ops };
    d.sets = { outline, area, sketch };
    LoggingContext c;
    drawRoughDrawable(c, d);
    ASSERT_EQ(c.paints.size(), 3u);
    // A stroke of "none" still produces a paint, in a transparent colour, so the paints keep the
    // indexes of their sets.
    EXPECT_EQ(c.paints[0].state.strokeStyle, "transparent");
    EXPECT_EQ(c.paints[1].path.fillRule(), Qt::OddEvenFill);
    EXPECT_EQ(c.paints[2].state.lineWidth, 1.5); // fillWeight -1: half the stroke width
    EXPECT_EQ(c.paints[2].state.strokeStyle, "#00ff00");
    d.shape = "rectangle";
    // Without this the second pass would be appended at index 3 and the check of index 1 would
    // read the polygon's paint again.
    c.paints.clear();
    drawRoughDrawable(c, d);
    EXPECT_EQ(c.paints[1].path.fillRule(), Qt::WindingFill);
    // The caller's state is left as it was.
    EXPECT_EQ(c.lineWidth(), 1);
}

TEST(Canvas, ElementWithoutContextFails)
{
    for (auto [w, h] : { std::pair { 0.0, 10.0 }, { 10.0, 0.0 }, { double(INFINITY), 10.0 },
             { double(NAN), double(NAN) }, { -5.0, 5.0 }, { 1e9, 1e9 } }) {
        // Built outside the try block: making an element of any of these sizes must succeed, and
        // only creating a canvas on it throws.
        RasterElement element(w, h);
        try {
            Canvas canvas(element);
            FAIL() << w << "x" << h;
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "Failed to create context2d");
        }
    }
    // Fractions are cut off, not rounded: 10.9 gives 10.
    RasterElement truncated(10.9, 3.2);
    EXPECT_EQ(truncated.width(), 10);
    EXPECT_EQ(truncated.height(), 3);
}

TEST(Canvas, StyleStateStack)
{
    Surface s(1, 1);
    s.canvas.restoreState(); // empty: no change
    EXPECT_EQ(s.canvas.strokeColor, "$foreground");
    s.canvas.strokeWidth = 3;
    // One stored entry covers the width and the fill style together. "solid" is never assigned
    // here; it is the initial value coming back.
    s.canvas.storeState();
    s.canvas.strokeWidth = 5;
    s.canvas.fillStyle = "hachure";
    s.canvas.restoreState();
    EXPECT_EQ(s.canvas.strokeWidth, 3);
    EXPECT_EQ(s.canvas.fillStyle, "solid");
}

TEST(CanvasPointerEvent, CopiesTheSource)
{
    PointerEventSource source;
    source.button = Mouse::BUTTON3;
    source.metaKey = true;
    CanvasPointerEvent e(3, 4, { 3, 4 }, source);
    EXPECT_EQ(int(e.button), 2);
    // The meta key alone sets modDown, and it is not reported as ctrl.
    EXPECT_TRUE(e.modDown);
    EXPECT_FALSE(e.ctrlDown);
    EXPECT_FALSE(e.leftButtonDown);
    EXPECT_EQ(e.touchDistance, 0);
}

TEST(TextMetrics, TextPaintsWhereItIsMeasured)
{
    Surface s(200, 60);
    s.canvas.font = "20.5px sans-serif";
    s.canvas.fontColor = "#000000";
    TextMetric m = s.canvas.textMetric("Hello");
    s.canvas.fillText(10, 40, "Hello");
    const QImage& img = s.image();
    // The bounds start inside out, so the first painted pixel replaces all four. If nothing is
    // painted, right stays -1 and the assertion after the loop stops the test.
    int left = 200, right = -1, top = 60, bottom = -1;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            if (alphaAt(img, x, y) > 60) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0);
    EXPECT_NEAR(top, 40 - m.actualAscent, 1.5);
    // bottom is the last painted row, so one is added to get the lower edge that the descent
    // measures to. The same holds for right below.
    EXPECT_NEAR(bottom + 1, 40 + m.actualDescent, 1.5);
    EXPECT_LE(right + 1, 10 + m.width + 1);
    // The ink may end a little before the advance width, since the last glyph can carry space on
    // its right.
    EXPECT_GE(right + 1, 10 + m.width - 4);
    EXPECT_NEAR(left, 10, 3);
}

// Bands of one view draw the same recorded path on several threads at once. Painting
// a path makes caches inside the path's shared data; made by two threads together,
// one of them is freed under the other (found by the sanitizers, a heap corruption in
// a release build).
TEST(Context2D, OneRecordedPathDrawnOnManyThreadsAtOnce)
{
    // 399 segments that criss-cross an area of 97 by 89, so the path lies within the 100 pixel
    // images.
    std::string data = "M 0 0";
    for (int i = 1; i < 400; ++i)
        data += " L " + std::to_string(i % 97) + " " + std::to_string((i * 37) % 89);
    constexpr int THREADS = 4;
    std::vector<QImage> images(THREADS, QImage(100, 100, QImage::Format_ARGB32_Premultiplied));
    for (int round = 0; round < 200; ++round) {
        // A new path each round, so that its caches do not exist yet when the threads start. With
        // a single path only the first round could meet the race.
        const auto path = std::make_shared<const Path2D>(data);
        std::atomic<int> waiting { THREADS };
        std::vector<std::thread> threads;
        for (int t = 0; t < THREADS; ++t) {
            // The path and the counter are captured by reference, which holds because the threads
            // are joined before the round ends. Each thread writes only its own image.
            threads.emplace_back([&, t] {
                images[size_t(t)].fill(Qt::transparent);
                QPainterContext2D c(images[size_t(t)]);
                c.setPathsShared(true);
                c.setStrokeStyle("#000");
                c.setFillStyle("#f00");
                // Each thread counts itself in and spins until the last has arrived, so the fills
                // start as close together as possible. All setup is done before this point.
                for (--waiting; waiting.load() > 0;) { }
                c.fill(*path);
                c.stroke(*path);
                c.clip(*path);
            });
        }
        for (std::thread& thread : threads)
            thread.join();
    }
    // The images are cleared at the start of every round, so this compares what the last round
    // painted.
    for (const QImage& image : images)
        EXPECT_EQ(image, images[0]);
}
