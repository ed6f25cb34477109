// A long text's lines are tested against what a paint can reach before they go to the
// backend, a block of lines at a time once the recording is complete. Whatever the
// view, the replay must paint the pixels and count the extents that handing every
// line to the backend gives.

#include "TestFonts.h"
#include "engine/render/Canvas.h"
#include "engine/render/MemoCanvas.h"
#include "engine/render/QPainterContext2D.h"
#include "engine/render/ThemeColorVariables.h"

#include <QImage>
#include <functional>
#include <gtest/gtest.h>

namespace brivo::textLayout {
namespace {

// At 18 apart, 700 lines run to about 12,600 units, while the 240 high image shows some 13 of them
// unscaled.
constexpr int kLines = 700;
constexpr int kWidth = 360, kHeight = 240;

// Lines 18 apart, their colours from the given tokens by turns of a few lines, with a
// filled rect among them as a box records its fill before its text.
void recordText(MemoCanvas& memo, Canvas& canvas, const std::vector<const char*>& colors)
{
    // The theme test records into the same memo twice, so earlier steps have to go first.
    memo.clear();
    memo.setCanvas(&canvas);
    memo.setFont("normal 400 15px Inter");
    for (int i = 0; i < kLines; ++i) {
        if (i == kLines / 3) {
            memo.setFillColor("#40a040");
            memo.fillRect(0, 18 * i, 200, 18 * i + 40);
        }
        memo.setFontColor(colors[(i / 5) % colors.size()]);
        memo.fillText(12, 30 + 18 * i, "line " + std::to_string(i) + " of diagram board text");
    }
}

struct Painted {
    QImage image;
    // The extents the context counted, for all painting and for text alone.
    QRect painted, paintedText;
};

using View = std::function<void(Context2D&)>;

Painted paint(const View& view, const std::function<void(Canvas&)>& replay, bool dark = false)
{
    Painted out { QImage(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied), {}, {} };
    out.image.fill(Qt::transparent);
    QPainterContext2D context(out.image);
    Canvas canvas(&context);
    canvas.colorVariables = dark ? ThemeColorVariables::dark() : ThemeColorVariables::light();
    view(context);
    // Tracking starts afresh after the view is set up, so that only the replay counts towards the
    // extents.
    context.setTrackPainted(true);
    context.clearPainted();
    replay(canvas);
    out.painted = context.painted();
    out.paintedText = context.paintedText();
    // Ends painting on the image before it is handed back for comparison.
    context.end();
    return out;
}

// Every step handed to the backend, text with its recorded measure, as a replay
// without any test of its own does.
void replayEveryStep(const MemoCanvas& memo, Canvas& canvas)
{
    // Steps go straight to the context, with fill style, alpha and font set anew for each, so the
    // result doesn't depend on state left by the step before.
    Context2D& c = *canvas.context;
    for (const DrawOp& d : memo.ops) {
        if (const auto* t = std::get_if<op::FillText>(&d)) {
            c.setFillStyle(t->fontColor.str());
            c.setGlobalAlpha(t->alpha);
            c.beginPath();
            c.setFont(t->font.str());
            c.fillText(t->text, t->x, t->y, { &t->font.str(), t->width, t->ascent, t->descent });
        } else if (const auto* r = std::get_if<op::FillRect>(&d)) {
            c.setFillStyle(r->fillColor.str());
            c.setGlobalAlpha(r->alpha);
            c.beginPath();
            c.fillRect(r->x, r->y, r->w, r->h);
        } else {
            // Another kind of step would be missing from the reference picture, so it fails the
            // test instead of being skipped.
            ADD_FAILURE() << "unexpected step " << drawOpType(d);
        }
    }
}

struct NamedView {
    const char* name;
    View view;
};

std::vector<NamedView> views()
{
    // The last two views show no line at all: in one the last baseline, 12,612, lands at 12,612 -
    // 13,320 = -708, and in the other everything starts 1440 down, below the 240 high image.
    return {
        { "the first lines", [](Context2D&) {} },
        { "lines in the middle", [](Context2D& c) { c.translate(-3.5, -18 * 350.25); } },
        { "the filled rect among them", [](Context2D& c) { c.translate(0, -18 * (kLines / 3) + 100); } },
        { "zoomed in",
            [](Context2D& c) {
                // The shift comes before the scale and so is in image pixels, which is why it
                // carries the factor 2.75 itself.
                c.translate(-40, -18 * 500 * 2.75);
                c.scale(2.75, 2.75);
            } },
        { "zoomed out",
            [](Context2D& c) {
                // At 0.2 the image spans 1200 units, about 66 lines, so far more text is in reach
                // than in the unscaled views.
                c.translate(5, -18 * 200 * 0.2);
                c.scale(0.2, 0.2);
            } },
        { "mirrored",
            [](Context2D& c) {
                // Image y is 7440 minus text y, so text from 7200 to 7440 shows upside down, with
                // later lines nearer the top.
                c.translate(kWidth, kHeight + 18 * 400);
                c.scale(-1, -1);
            } },
        { "clipped to a strip",
            [](Context2D& c) {
                c.translate(0, -18 * 300);
                c.beginPath();
                // After the shift the strip covers y from 60 to 110, so lines inside the image but
                // outside the clip get tested as well.
                c.rect(30, 18 * 300 + 60, 200, 50);
                c.clip();
            } },
        { "turned",
            [](Context2D& c) {
                // Rows lie at a slant here, so a line's reach can't be told from its y alone.
                c.translate(120, -18 * 100);
                c.rotate(0.35);
            } },
        { "past the last line", [](Context2D& c) { c.translate(0, -18 * (kLines + 40)); } },
        { "above the first line", [](Context2D& c) { c.translate(0, 18 * 80); } },
    };
}

void expectSame(const Painted& got, const Painted& want, const std::string& when)
{
    // Exact equality, without a tolerance for differing pixels.
    EXPECT_TRUE(got.image == want.image) << when;
    EXPECT_EQ(got.painted, want.painted) << when;
    EXPECT_EQ(got.paintedText, want.paintedText) << when;
}

TEST(LongTextReplay, PaintsAndCountsAsEveryLineHandedToTheBackend)
{
    ASSERT_GT(testing::loadTestFonts(), 0);
    const std::vector<const char*> colors { "$foreground", "#c02020", "$blue9" };
    // One pixel is enough: this image just backs the canvas the memos are bound to while
    // recording, and the pictures compared are made in paint.
    QImage bound(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainterContext2D recordingContext(bound);
    Canvas recordingCanvas(&recordingContext);
    recordingCanvas.colorVariables = ThemeColorVariables::light();
    // Both hold the same steps, but only inBlocks is compacted. The untouched one also supplies
    // the steps for the reference picture.
    MemoCanvas lineByLine, inBlocks;
    recordText(lineByLine, recordingCanvas, colors);
    recordText(inBlocks, recordingCanvas, colors);
    inBlocks.compact();
    for (const NamedView& v : views()) {
        const Painted want = paint(v.view, [&](Canvas& c) { replayEveryStep(lineByLine, c); });
        expectSame(paint(v.view, [&](Canvas& c) { lineByLine.draw(c); }), want,
            std::string(v.name) + ", line by line");
        expectSame(
            paint(v.view, [&](Canvas& c) { inBlocks.draw(c); }), want, std::string(v.name) + ", in blocks");
    }
    // The views show text, and not all of it.
    const Painted middle = paint(views()[1].view, [&](Canvas& c) { inBlocks.draw(c); });
    EXPECT_FALSE(middle.paintedText.isEmpty());
    // More than 12,600 units in an image 240 high: the extents must count lines that lie outside
    // the picture, so a replay that skips drawing them still has to add them.
    EXPECT_GT(middle.paintedText.height(), 18 * kLines);
}

// Compares a compacted memo recoloured for another theme with one recorded under that theme from
// the start, then does the same on the way back to light.
TEST(LongTextReplay, BlocksKeepTheirColoursThroughAThemeSwitch)
{
    ASSERT_GT(testing::loadTestFonts(), 0);
    // Tokens one theme may resolve alike and another apart, and a plain colour among them.
    const std::vector<const char*> colors { "$foreground", "$gray12", "#000000", "$blue9" };
    QImage lightBound(1, 1, QImage::Format_ARGB32_Premultiplied), darkBound(lightBound.copy());
    QPainterContext2D lightContext(lightBound), darkContext(darkBound);
    Canvas light(&lightContext), dark(&darkContext);
    light.colorVariables = ThemeColorVariables::light();
    dark.colorVariables = ThemeColorVariables::dark();
    MemoCanvas switched, fresh;
    recordText(switched, light, colors);
    // Compacted while still light, so recolor has to work on finished blocks.
    switched.compact();
    // Recorded under the dark canvas because replayEveryStep hands over the colours just as the
    // steps hold them.
    recordText(fresh, dark, colors);
    ASSERT_TRUE(switched.recolor(dark));
    for (const NamedView& v : views()) {
        const Painted want = paint(
            v.view, [&](Canvas& c) { replayEveryStep(fresh, c); }, true);
        expectSame(paint(
                       v.view, [&](Canvas& c) { switched.draw(c); }, true),
            want, v.name);
    }
    // Switching back must restore colours that were distinct in light, even if dark had made them
    // alike.
    ASSERT_TRUE(switched.recolor(light));
    recordText(fresh, light, colors);
    for (const NamedView& v : views()) {
        const Painted want = paint(v.view, [&](Canvas& c) { replayEveryStep(fresh, c); });
        expectSame(paint(v.view, [&](Canvas& c) { switched.draw(c); }), want, std::string(v.name) + ", back");
    }
}

} // namespace
} // namespace brivo::textLayout
