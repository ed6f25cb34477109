/*
 * Exercises a canvas that records drawing calls as a list of ops and replays them later on a real
 * canvas. A test binds the recorder to a surface's canvas, sets styles, issues drawing calls, then
 * inspects the ops, replays them and reads pixels, or does both. Styles and theme colours are
 * taken in when a call is recorded, so they must be set before it, and later changes to the
 * recorder or the target must not show in the replay. Hand-drawn figures are likewise generated
 * once, while recording. The last tests cover recolouring a finished recording and trimming its
 * memory.
 */
#include "engine/render/MemoCanvas.h"

#include "PixelHelpers.h"
#include "engine/model/Geometry.h"
#include "engine/render/ThemeColorVariables.h"

#include <gtest/gtest.h>

using namespace brivo;
using namespace brivo::test;

namespace {

// Gives the op names in recording order, so a test can compare the whole list at once, including
// ops that should not be there.
std::vector<std::string> typesOf(const MemoCanvas& memo)
{
    std::vector<std::string> types;
    for (const DrawOp& op : memo.ops)
        types.push_back(drawOpType(op));
    return types;
}

} // namespace

TEST(MemoCanvas, ResolvesColoursAtRecordingTime)
{
    Surface s(10, 10);
    s.canvas.colorVariables = ThemeColorVariables::light();
    MemoCanvas memo;
    // The colour variables are looked up through the bound canvas, so binding has to come before
    // the first call that uses a $ colour.
    memo.setCanvas(&s.canvas);
    memo.fillColor = "$blue10";
    memo.strokeWidth = 0;
    memo.fillRect(0, 0, 10, 10);
    ASSERT_EQ(memo.ops.size(), 1u);
    EXPECT_EQ(std::get<op::FillRect>(memo.ops[0]).fillColor, "#0588f0");

    // The theme turns dark: the recording keeps its light colour until it is
    // recorded again.
    s.canvas.colorVariables = ThemeColorVariables::dark();
    memo.draw(s.canvas);
    EXPECT_EQ(QColor(s.element.image().pixel(5, 5)), QColor("#0588f0"));
    memo.clear();
    // The fill colour is still the name $blue10 on the recorder; only the recorded op held the
    // resolved value. The same call therefore now gives the dark colour.
    memo.fillRect(0, 0, 10, 10);
    s.element.resize(10, 10);
    memo.draw(s.canvas);
    EXPECT_EQ(QColor(s.element.image().pixel(5, 5)), QColor("#3b9eff"));
}

TEST(MemoCanvas, ReplayNeverGeneratesAgain)
{
    Surface a(60, 60), b(60, 60);
    MemoCanvas memo;
    memo.setCanvas(&a.canvas);
    memo.roughness = 1.5;
    memo.fillStyle = "hachure";
    memo.fillColor = "#ff0000";
    memo.rect(10, 10, 50, 50, 42);
    std::size_t generated = memo.generator.figureCount();
    // One figure is the hachure fill and the other the outline.
    EXPECT_EQ(generated, 2u);
    EXPECT_EQ(typesOf(memo), (std::vector<std::string> { "rough", "rough" }));
    memo.draw(a.canvas);
    memo.draw(b.canvas);
    EXPECT_EQ(memo.generator.figureCount(), generated);
    // Generation belongs to the recorder: the canvas it is bound to, and later drawn on, has a
    // generator of its own that stays unused.
    EXPECT_EQ(a.canvas.generator.figureCount(), 0u);
    // Roughness would make two separately generated figures free to differ, so equal images also
    // show that both replays used the stored one.
    EXPECT_EQ(a.image(), b.image());
    EXPECT_FALSE(isBlank(a.image()));
}

TEST(MemoCanvas, HachureGapFollowsTheStrokeWidth)
{
    Surface s(10, 10);
    // The expected gaps fit three times the stroke width with a floor of 4: width 2 gives 6 and 3
    // gives 9, but 1 and 0.5 would give 3 and 1.5 and so get 4.
    for (auto [width, gap] : { std::pair { 1.0, 4.0 }, { 2.0, 6.0 }, { 0.5, 4.0 }, { 3.0, 9.0 } }) {
        MemoCanvas memo;
        memo.setCanvas(&s.canvas);
        memo.fillStyle = "hachure";
        memo.strokeWidth = width;
        memo.fillRect(0, 0, 100, 100);
        ASSERT_EQ(memo.ops.size(), 1u);
        // Without roughness the hatch lines start exactly one gap apart
        // across the hatch direction (-41 degrees).
        const FlatRoughFigure& figure = *std::get<op::Rough>(memo.ops[0]).figure;
        ASSERT_EQ(figure.sets.size(), 1u);
        // The lines run along (cos a, sin a), so -x * sin a + y * cos a is a point's distance
        // across them. It is the same for all points of one line.
        const double a = -41 * M_PI / 180;
        std::vector<double> across;
        size_t number = 0;
        for (std::uint8_t step : figure.steps) {
            if (step == RoughOp::Move)
                across.push_back(
                    -figure.numbers[number] * std::sin(a) + figure.numbers[number + 1] * std::cos(a));
            // The coordinates of all steps lie in one flat array, so the index has to move on for
            // each step, also for those not looked at: six numbers for a curve, two for the
            // others. A wrong advance would misread every later start.
            number += step == RoughOp::BCurveTo ? 6 : 2;
        }
        // With fewer than two starts the loop below would check nothing and pass.
        ASSERT_GE(across.size(), 10u);
        // The difference keeps its sign, so the lines also have to come in order across the hatch.
        for (size_t i = 1; i < across.size(); ++i)
            EXPECT_NEAR(across[i] - across[i - 1], gap, 1e-6) << width;
    }
}

TEST(MemoCanvas, RecordedHachureIsMeasurableInThePixels)
{
    for (auto [width, gap] : { std::pair { 1.0, 4.0 }, { 2.0, 6.0 } }) {
        Surface s(240, 60);
        MemoCanvas memo;
        memo.setCanvas(&s.canvas);
        memo.fillStyle = "hachure";
        memo.fillColor = "#000000";
        memo.strokeWidth = width;
        memo.fillRect(0, 0, 240, 60);
        memo.draw(s.canvas);
        // The threshold is well below the default 127 so that thin, antialiased hatch lines still
        // count as painted.
        auto runs = runsInRow(s.image(), 30, 40);
        ASSERT_GE(runs.size(), 10u);
        // Run starts are whole pixels, so a single distance can be off by almost one. Averaging
        // from the first start to the last spreads that error over all the gaps.
        double period = double(runs.back().first - runs.front().first) / double(runs.size() - 1);
        // A row crosses the slanted lines at a wider spacing than the gap: 4 / sin 41° is about
        // 6.1 pixels, and 6 / sin 41° about 9.1.
        EXPECT_NEAR(period, gap / std::sin(41 * M_PI / 180), 0.3) << width;
    }
}

TEST(MemoCanvas, StrokeWidthZeroRecordsOnlyFills)
{
    Surface s(10, 10);
    MemoCanvas memo;
    memo.setCanvas(&s.canvas);
    memo.strokeWidth = 0;
    // The rectangle and ellipse have a fill to leave behind; the line and the freehand stroke are
    // nothing but stroke and record no op at all.
    memo.rect(0, 0, 10, 10).ellipse(0, 0, 10, 10).line(0, 0, 5, 5).strokeFreehand({ { 0, 0 }, { 5, 5 } });
    EXPECT_EQ(typesOf(memo), (std::vector<std::string> { "fillRect", "fillEllipse" }));
}

TEST(MemoCanvas, FillStyleNoneRecordsOneInvisiblePlainFill)
{
    Surface s(10, 10);
    MemoCanvas memo;
    memo.setCanvas(&s.canvas);
    memo.roughness = 2;
    memo.fillStyle = "none";
    memo.fillColor = "#ff0000";
    // Roughness 2 would otherwise call for a generated figure. With fill style none a plain op is
    // recorded instead, its colour replaced by a fully transparent one.
    memo.fillEllipse(0, 0, 10, 10);
    ASSERT_EQ(typesOf(memo), std::vector<std::string> { "fillEllipse" });
    EXPECT_EQ(std::get<op::FillEllipse>(memo.ops[0]).fillColor, "#ffffff00");
    memo.draw(s.canvas);
    EXPECT_TRUE(isBlank(s.image()));
}

TEST(MemoCanvas, RecordsNormalisedGeometry)
{
    Surface s(10, 10);
    MemoCanvas memo;
    memo.setCanvas(&s.canvas);
    memo.strokePattern = { 2, 1 };
    memo.strokeWidth = 3;
    memo.alpha = 0.25;
    // The corners may come in any order: x from 10 to 0 becomes x 0 and width 10, y from 20 to 5
    // becomes y 5 and height 15.
    memo.strokeRect(10, 20, 0, 5);
    memo.strokeRoundRect(0, 0, 10, 10, Radii(1, 2, 3, 4));
    // Angles go in as degrees and are kept as radians within one turn: -90 becomes 270 and 360
    // becomes 0.
    memo.fillArc(0, 0, 5, -90, 360);
    const auto& rect = std::get<op::StrokeRect>(memo.ops[0]);
    EXPECT_EQ(rect.x, 0);
    EXPECT_EQ(rect.y, 5);
    EXPECT_EQ(rect.w, 10);
    EXPECT_EQ(rect.h, 15);
    EXPECT_EQ(rect.alpha, 0.25);
    // The pattern is in units of the stroke width: 2 and 1 times 3 give 6 and 3.
    EXPECT_EQ(rect.stroke.strokeLineDash, (std::vector<double> { 6, 3 }));
    EXPECT_EQ(rect.stroke.strokeColor, "#000000");
    EXPECT_EQ(std::get<op::StrokeRoundRect>(memo.ops[1]).radius, (std::array<double, 4> { 1, 2, 3, 4 }));
    const auto& arc = std::get<op::FillArc>(memo.ops[2]);
    EXPECT_DOUBLE_EQ(arc.startAngle, 270 * M_PI / 180);
    EXPECT_DOUBLE_EQ(arc.endAngle, 0);
}

TEST(MemoCanvas, RecordedLineKeepsTheDoubleOutlineWhenDashed)
{
    Surface s(10, 10);
    MemoCanvas memo;
    memo.setCanvas(&s.canvas);
    memo.roughness = 1;
    memo.strokePattern = { 4, 2 };
    memo.line(0, 0, 100, 0);
    memo.strokeRect(0, 0, 50, 50);
    // Two passes start twice per segment; one pass once per side.
    auto moves = [&](size_t i) {
        const FlatRoughFigure& figure = *std::get<op::Rough>(memo.ops[i]).figure;
        return std::count(figure.steps.begin(), figure.steps.end(), std::uint8_t(RoughOp::Move));
    };
    EXPECT_EQ(moves(0), 2);
    EXPECT_EQ(moves(1), 4);
}

TEST(MemoCanvas, DashedLineReplaysWithTheCanvasDashes)
{
    // A replayed line is not closed, so it is not traced back over itself.
    Surface direct(80, 20), replayed(80, 20);
    direct.canvas.strokeWidth = 2;
    direct.canvas.strokePattern = { 3, 4 };
    direct.canvas.line(0, 10, 80, 10);
    MemoCanvas memo;
    memo.setCanvas(&replayed.canvas);
    memo.strokeWidth = 2;
    memo.strokePattern = { 3, 4 };
    memo.line(0, 10, 80, 10);
    memo.draw(replayed.canvas);
    // A line of width 2 centred on y = 10 covers rows 9 and 10, so row 10 shows each dash as a
    // run. Equal starts and lengths mean equal dash phase too.
    EXPECT_EQ(runsInRow(direct.image(), 10), runsInRow(replayed.image(), 10));
}

TEST(MemoCanvas, FreehandStrokeTapers)
{
    Surface s(200, 40);
    MemoCanvas memo;
    memo.setCanvas(&s.canvas);
    memo.strokeColor = "#000000";
    memo.strokeWidth = 10;
    Path points;
    for (int x = 10; x <= 190; x += 5)
        points.push_back({ double(x), 20 });
    // The 0.5 tapers the start and the final 0 leaves the end at full width. Along the points from
    // x = 10 to 190 the thickness therefore grows from a few pixels to the full 10 and stays
    // there.
    memo.strokeFreehand(points, 0, 0.5, 0);
    ASSERT_EQ(typesOf(memo), std::vector<std::string> { "strokeFreehand" });
    const auto& freehand = std::get<op::StrokeFreehand>(memo.ops[0]);
    // The stroke is kept as a closed outline of its own shape, not as a centre line with a width.
    EXPECT_EQ(freehand.path2d->pathData.substr(0, 1), "M");
    EXPECT_EQ(freehand.path2d->pathData.back(), 'Z');
    memo.draw(s.canvas);
    const QImage& img = s.image();
    EXPECT_LE(thicknessAt(img, 16), 3); // the tapered start
    EXPECT_NEAR(thicknessAt(img, 60), 7, 2); // still narrowing
    EXPECT_NEAR(thicknessAt(img, 110), 10, 1);
    EXPECT_NEAR(thicknessAt(img, 180), 10, 1); // untapered end
}

TEST(MemoCanvas, SinglePointFreehandIsADot)
{
    Surface s(20, 20);
    MemoCanvas memo;
    memo.setCanvas(&s.canvas);
    memo.strokeWidth = 6;
    // One point has no direction or length to build an outline from, yet it must still leave a
    // mark.
    memo.strokeFreehand({ { 10, 10 } });
    memo.draw(s.canvas);
    EXPECT_TRUE(painted(s.image(), 10, 10));
}

TEST(MemoCanvas, ImageNotLoadedIsSkippedAndTheRestReplays)
{
    Surface s(20, 20);
    QImage red(4, 4, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    for (const bool loaded : { false, true }) {
        MemoCanvas memo;
        memo.setCanvas(&s.canvas);
        memo.drawImage(
            loaded ? std::make_shared<CanvasImage>(red) : std::make_shared<CanvasImage>(), 0, 0, 10, 10);
        memo.fillColor = "#0000ff";
        // This box lies wholly outside the image's box, so a clip left behind by the image would
        // keep pixel (15, 15) empty.
        memo.fillRect(12, 12, 20, 20);
        s.element.resize(20, 20);
        memo.draw(s.canvas);
        // Once loaded it draws, clipped to its box; later ops are not clipped.
        if (loaded) {
            EXPECT_EQ(QColor(s.element.image().pixel(5, 5)), QColor(255, 0, 0));
        } else {
            EXPECT_EQ(alphaAt(s.element.image(), 5, 5), 0);
        }
        EXPECT_EQ(QColor(s.element.image().pixel(15, 15)), QColor(0, 0, 255));
    }
}

TEST(MemoCanvas, CurveReplayKeepsTheOpAndItsStyle)
{
    Surface s(60, 60);
    MemoCanvas memo;
    memo.setCanvas(&s.canvas);
    memo.strokeColor = "#00ff00";
    memo.strokeWidth = 3;
    memo.strokeCurve({ { 5, 30 }, { 30, 10 }, { 55, 30 } });
    // The target gets a different colour and width after recording. Any red in the result would
    // mean the replay took its style from the canvas and not from the op.
    s.canvas.strokeColor = "#ff0000";
    s.canvas.strokeWidth = 9;
    auto before = std::get<op::StrokeCurve>(memo.ops[0]).path;
    memo.draw(s.canvas);
    EXPECT_EQ(std::get<op::StrokeCurve>(memo.ops[0]).path, before);
    EXPECT_EQ(memo.ops.size(), 1u);
    int green = 0, red = 0;
    const QImage& img = s.image();
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            QColor c = img.pixelColor(x, y);
            // The two counts are deliberately unequal in strictness: green needs nearly opaque
            // pixels, while the faintest trace of red is counted.
            green += c.alpha() > 200 && c.green() > 200 ? 1 : 0;
            red += c.alpha() > 0 && c.red() > 0 ? 1 : 0;
        }
    EXPECT_GT(green, 50);
    EXPECT_EQ(red, 0);
}

TEST(MemoCanvas, TextMetricGoesThroughTheBoundCanvas)
{
    Surface s(10, 10);
    MemoCanvas memo;
    memo.setCanvas(&s.canvas);
    memo.font = "20px sans-serif";
    // Measuring through the recorder writes its font into the bound canvas, a side effect that
    // outlasts the call. The direct measurement below relies on it to use the same font.
    TextMetric viaMemo = memo.textMetric("Hello");
    EXPECT_EQ(s.canvas.font, "20px sans-serif");
    TextMetric direct = s.canvas.textMetric("Hello");
    EXPECT_EQ(viaMemo.width, direct.width);
    EXPECT_EQ(viaMemo.height, direct.height);
    EXPECT_GT(direct.width, 20);
    EXPECT_DOUBLE_EQ(direct.height, direct.ascent + direct.descent);
}

TEST(MemoCanvas, InvalidPathItemFailsWhileRecordingAndKeepsEarlierOps)
{
    Surface s(10, 10);
    MemoCanvas memo;
    memo.setCanvas(&s.canvas);
    memo.line(0, 0, 1, 1);
    EXPECT_THROW(
        {
            try {
                // L needs two numbers. The inner handler checks the message and throws on, since
                // EXPECT_THROW sees only the type of the exception.
                memo.strokePath({ { "M", { 0, 0 } }, { "L", { 1 } } });
            } catch (const Error& e) {
                EXPECT_STREQ(e.what(), "Invalid path item: [\"L\",1]");
                throw;
            }
        },
        Error);
    // The valid M before the faulty item leaves nothing behind either: a path is recorded whole or
    // not at all.
    EXPECT_EQ(typesOf(memo), std::vector<std::string> { "line" });
}

// A recording given the dark theme's colours paints what recording in the
// dark theme paints; where only recording again can give that, it says so.
TEST(MemoCanvas, RecolorGivesWhatRecordingInTheNewThemeGives)
{
    struct Case {
        const char* stroke;
        const char* fill;
        const char* fillStyle;
        double roughness;
        bool recolors;
    };
    // Each case that recolours has at least one $ colour that differs between the themes; a case
    // of fixed colours only would fail the check that the light and dark images differ.
    const Case cases[] = {
        { "$foreground", "$blue4", "solid", 0, true },
        { "$gray12", "$green9", "hachure", 1.5, true },
        { "$foreground", "$background", "cross-hatch", 2, true },
        { "$foreground", "#ff0000", "none", 1, true },
        { "#202080", "$background", "solid", 1, true },
        // Light paints it faintly, dark not at all: plainly it is only a colour,
        { "$grayA1", "$blue4", "solid", 0, true },
        // but the generator leaves out an outline that paints nothing.
        { "$grayA1", "$blue4", "solid", 1, false },
        { "$nonsense", "$blue4", "solid", 0, false },
    };
    // The fixed seeds 7, 9 and 11 give both recordings the same rough shapes, so colours are all
    // that can differ between them.
    auto record = [](MemoCanvas& memo, Canvas& canvas, const Case& c) {
        memo.clear();
        memo.setCanvas(&canvas);
        memo.strokeColor = c.stroke;
        memo.fillColor = c.fill;
        memo.fillStyle = c.fillStyle;
        memo.roughness = c.roughness;
        memo.strokeWidth = 2;
        memo.fontColor = c.stroke;
        memo.font = "20px sans-serif";
        memo.rect(10, 10, 70, 50, 7).ellipse(60, 20, 110, 70, 9).line(5, 75, 115, 60, 11);
        memo.strokeFreehand({ { 20, 60 }, { 40, 70 }, { 70, 55 } }, 0.5, 0.2, 0.2);
        memo.fillText(15, 40, "Ag");
    };
    for (const Case& c : cases) {
        const std::string at = std::string(c.stroke) + " " + c.fill + " " + c.fillStyle;
        Surface light(120, 80), dark(120, 80), recolored(120, 80);
        light.canvas.colorVariables = ThemeColorVariables::light();
        dark.canvas.colorVariables = ThemeColorVariables::dark();
        recolored.canvas.colorVariables = ThemeColorVariables::dark();
        MemoCanvas memo, fresh;
        record(memo, light.canvas, c);
        memo.draw(light.canvas);
        record(fresh, dark.canvas, c);
        fresh.draw(dark.canvas);
        const std::size_t generated = memo.generator.figureCount();
        // Colours come from the canvas passed in; the recorder itself is still bound to the light
        // one.
        ASSERT_EQ(memo.recolor(dark.canvas), c.recolors) << at;
        if (!c.recolors)
            continue;
        EXPECT_EQ(memo.generator.figureCount(), generated) << at;
        EXPECT_EQ(typesOf(memo), typesOf(fresh)) << at;
        memo.draw(recolored.canvas);
        EXPECT_EQ(recolored.image(), dark.image()) << at;
        EXPECT_NE(recolored.image(), light.image()) << at;
        // And back.
        Surface again(120, 80);
        again.canvas.colorVariables = ThemeColorVariables::light();
        // This starts from the recoloured ops, so the first change must not lose anything the way
        // back needs.
        ASSERT_TRUE(memo.recolor(again.canvas)) << at;
        memo.draw(again.canvas);
        EXPECT_EQ(again.image(), light.image()) << at;
    }
}

// A complete recording keeps its steps and nothing of the room it grew
// into: no style snapshots, no spare steps.
TEST(MemoCanvas, CompactingLetsGoOfTheRoomARecordingGrewInto)
{
    MemoCanvas memo;
    // No canvas is bound here: fixed default colours can be recorded without one. The five saved
    // states are all taken back below, which leaves the stack empty but its storage allocated.
    for (int i = 0; i < 5; ++i)
        memo.storeState();
    for (int i = 0; i < 5; ++i) {
        memo.restoreState();
        memo.fillRect(i, 0, i + 10, 10);
    }
    // The size has to count reserved room and not just used entries, or compacting would not lower
    // it.
    const size_t grown = memo.bytes();
    memo.compact();
    EXPECT_EQ(memo.stateStack.capacity(), 0u);
    EXPECT_EQ(memo.ops.capacity(), memo.ops.size());
    EXPECT_EQ(memo.ops.size(), 5u);
    EXPECT_LT(memo.bytes(), grown);
    EXPECT_GE(memo.bytes(), 5 * sizeof(DrawOp));
}
