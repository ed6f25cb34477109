// A shape's kept pixels are sized by what the painter says its text
// reached. The recording carries each text's measured advance so painting
// need not lay the text out again; the extent it gives must still hold
// every pixel the text paints.

#include "TestFonts.h"
#include "engine/render/Canvas.h"
#include "engine/render/MemoCanvas.h"
#include "engine/render/QPainterContext2D.h"
#include "engine/render/ThemeColorVariables.h"

#include <QImage>
#include <gtest/gtest.h>

namespace brivo::textLayout {
namespace {

TEST(PaintedTextExtent, HoldsEveryPixelTheTextPaints)
{
    ASSERT_GT(testing::loadTestFonts(), 0);
    struct Case {
        const char* font;
        const char* text;
    };
    const Case cases[] = {
        // Overhangs past the advance box.
        { "italic 400 22px Inter", "Wolf fjord ff" },
        { "normal 700 20px Inter", "WAVY jag" },
        { "normal 400 24px Tessaline", "Handwritten fjq" },
        { "italic 400 31.5px Tessaline", "fly yjf" },
        // Stacked marks above and below.
        { "normal 400 18px Inter", "A\u0301\u0308\u0323 o\u0302\u0303 \u1e68\u0307" },
        // Scripts the face lacks, drawn in a fallback's metrics.
        { "normal 400 18px Inter", "\u0645\u0631\u062d\u0628\u0627 \u05e9\u05dc\u05d5\u05dd" },
        { "normal 400 18px Inter", "\u4f60\u597d \u0928\u092e\u0938\u094d\u0924\u0947" },
        // Spaces around words, as justified lines are drawn.
        { "normal 400 9px Inter", "   padded   words   " },
    };
    for (const double zoom : { 0.5, 1.0, 2.75 }) {
        for (const Case& c : cases) {
            const std::string when = std::string(c.font) + " \"" + c.text + "\" at " + std::to_string(zoom);
            QImage image(1200, 320, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainterContext2D context(image);
            Canvas canvas(&context);
            canvas.colorVariables = ThemeColorVariables::light();
            MemoCanvas memo;
            memo.setCanvas(&canvas);
            memo.setFont(c.font);
            memo.setFontColor("#000000");
            memo.fillText(20, 60, c.text);
            ASSERT_FALSE(memo.ops.empty()) << when;
            const auto* text = std::get_if<op::FillText>(&memo.ops.back());
            ASSERT_TRUE(text) << when;
            EXPECT_GT(text->width, 0) << when;

            context.translate(7.25, 3.5);
            context.scale(zoom, zoom);
            context.setTrackPainted(true);
            context.clearPainted();
            memo.draw(canvas);
            const QRect extent = context.paintedText();
            ASSERT_FALSE(extent.isEmpty()) << when;
            int inked = 0, outside = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (qAlpha(image.pixel(x, y)) == 0)
                        continue;
                    ++inked;
                    outside += !extent.contains(x, y);
                }
            }
            EXPECT_GT(inked, 0) << when;
            EXPECT_EQ(outside, 0) << when << " extent " << extent.x() << "," << extent.y() << " "
                                  << extent.width() << "x" << extent.height();
        }
    }
}

// A text recorded in a font the painter does not have in force when it
// paints is measured again as it is painted.
TEST(PaintedTextExtent, AMeasureOfAnotherFontIsNotTaken)
{
    ASSERT_GT(testing::loadTestFonts(), 0);
    QImage image(600, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainterContext2D context(image);
    Canvas canvas(&context);
    MemoCanvas memo;
    memo.setCanvas(&canvas);
    memo.setFont("normal 400 40px Inter");
    memo.setFontColor("#000000");
    memo.fillText(10, 80, "Wide words here");
    auto* text = std::get_if<op::FillText>(&memo.ops.back());
    ASSERT_TRUE(text);
    // As if measured in a narrower font than the one painted.
    text->width /= 8;
    std::string other = "normal 400 4px Inter";
    const Context2D::MeasuredText narrow { &other, text->width, text->ascent, text->descent };
    context.setTrackPainted(true);
    context.setFillStyle("#000000");
    context.setFont(text->font);
    context.fillText(text->text, text->x, text->y, narrow);
    const QRect extent = context.paintedText();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0) {
                ASSERT_TRUE(extent.contains(x, y)) << x << "," << y;
            }
        }
    }
}

// A long text paints only the lines that meet the view; the lines left out
// must be those that would have painted nothing there, under any transform
// and clip, and still count in the painted extent that sizes kept pixels.
TEST(PaintedTextExtent, LinesOutOfViewChangeNoPixelAndStayInTheExtent)
{
    ASSERT_GT(testing::loadTestFonts(), 0);
    struct View {
        const char* name;
        double dx, dy, zoom, turn;
        QRect clip; // in device pixels; empty for none
    };
    const View views[] = {
        { "plain", 0, 0, 1, 0, {} },
        { "scrolled into the middle", -3.5, -2400.25, 1, 0, {} },
        { "zoomed in past the edges", -40, -900, 3.25, 0, {} },
        { "zoomed out", 5, 5, 0.07, 0, {} },
        { "turned", 150, -600, 1.5, 0.4, {} },
        { "clipped to a band", 0, -1200, 1, 0, QRect(0, 37, 400, 41) },
        { "clipped to a corner", -10, -300, 2, 0, QRect(380, 250, 20, 50) },
    };
    MemoCanvas measured;
    QImage scratch(8, 8, QImage::Format_ARGB32_Premultiplied);
    QPainterContext2D scratchContext(scratch);
    Canvas recordingCanvas(&scratchContext);
    measured.setCanvas(&recordingCanvas);
    measured.setFontColor("#000000");
    for (int i = 0; i < 240; ++i) {
        measured.setFont(i % 3 ? "normal 400 18px Inter" : "italic 400 22px Tessaline");
        measured.fillText(12, 30 + i * 24.0, "line " + std::to_string(i) + " fjord Wavy jag \u00c5\u0301");
    }
    // The same steps with no measure, which are painted wherever they lie.
    MemoCanvas unmeasured = measured;
    for (DrawOp& d : unmeasured.ops)
        std::get<op::FillText>(d).width = -1;
    for (const View& v : views) {
        auto paint = [&](const MemoCanvas& memo, QRect* extent) {
            QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainterContext2D context(image);
            Canvas canvas(&context);
            if (!v.clip.isEmpty()) {
                context.beginPath();
                context.rect(v.clip.x(), v.clip.y(), v.clip.width(), v.clip.height());
                context.clip();
            }
            context.translate(v.dx, v.dy);
            context.scale(v.zoom, v.zoom);
            context.rotate(v.turn);
            context.setTrackPainted(true);
            memo.draw(canvas);
            if (extent)
                *extent = context.paintedText();
            context.end();
            return image;
        };
        QRect extent;
        const QImage culled = paint(measured, &extent);
        const QImage whole = paint(unmeasured, nullptr);
        EXPECT_EQ(culled, whole) << v.name;
        int inked = 0;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x)
                inked += qAlpha(whole.pixel(x, y)) > 0;
        EXPECT_GT(inked, 0) << v.name;
        // The first and the last line, wherever they went.
        const QTransform t = QTransform::fromTranslate(v.dx, v.dy).scale(v.zoom, v.zoom).rotateRadians(v.turn);
        for (const QPointF& pen : { QPointF(12, 30), QPointF(12, 30 + 239 * 24.0) })
            EXPECT_TRUE(extent.contains(t.map(pen).toPoint())) << v.name;
    }
}

} // namespace
} // namespace brivo::textLayout
