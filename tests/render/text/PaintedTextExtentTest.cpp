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

} // namespace
} // namespace brivo::textLayout
