// Layout with the real built-in faces: measurements come from unhinted
// outlines at fractional sizes, so they are the same at every zoom.

#include "TestFonts.h"
#include "engine/render/Canvas.h"
#include "engine/render/CanvasElement.h"
#include "engine/render/text/QtFontMetrics.h"
#include "engine/render/text/RichText.h"
#include "engine/render/text/TextLayout.h"

#include <QFontInfo>
#include <gtest/gtest.h>

namespace brivo::textLayout {
namespace {

class RealFontLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_GT(testing::loadTestFonts(), 0) << "font packages missing: run scripts/setup";
    }
};

TEST_F(RealFontLayout, CssFontsResolveToTheBuiltInFaces)
{
    struct Case {
        const char* css;
        const char* family;
        bool italic;
        int weight;
    } cases[] = {
        { "normal 400 16px \"Inter\"", "Inter", false, 400 },
        { "italic 700 12.5px \"Tessaline\"", "Tessaline", true, 700 },
        { "normal 300 9px 'Tessaline', sans-serif", "Tessaline", false, 300 },
    };
    for (const Case& c : cases) {
        std::optional<ScaledFont> scaled = fontFromCss(c.css);
        ASSERT_TRUE(scaled) << c.css;
        const QFont* font = &scaled->font;
        QFontInfo info(*font);
        EXPECT_EQ(info.family().toStdString(), c.family) << c.css;
        EXPECT_EQ(info.italic(), c.italic) << c.css;
        EXPECT_EQ(font->weight(), c.weight) << c.css;
    }
    for (const char* bad :
        { "normal 400 -1px \"Inter\"", "16px", "heavy 16px \"Inter\"", "", "normal 400 NaNpx \"Inter\"" })
        EXPECT_FALSE(fontFromCss(bad)) << bad;
}

TEST_F(RealFontLayout, FractionalSizesScaleLinearly)
{
    // An unhinted advance at size 2s is twice the advance at s: nothing snaps to pixels.
    QtFontMetrics metrics;
    for (const char* family : { "Inter", "Tessaline" }) {
        for (double size : { 7.3, 13.0, 16.5 }) {
            metrics.setFont("normal 400 " + std::to_string(size) + "px \"" + family + "\"");
            TextMetric one = metrics.textMetric("The quick brown fox, jumps!");
            metrics.setFont("normal 400 " + std::to_string(2 * size) + "px \"" + family + "\"");
            TextMetric two = metrics.textMetric("The quick brown fox, jumps!");
            EXPECT_NEAR(two.width, 2 * one.width, 1e-9 * one.width) << family << " " << size;
            EXPECT_NEAR(two.ascent, 2 * one.ascent, 1e-9) << family << " " << size;
        }
    }
}

TEST_F(RealFontLayout, InvalidFontKeepsThePreviousOne)
{
    QtFontMetrics metrics;
    metrics.setFont("normal 400 20px \"Inter\"");
    double width = metrics.textMetric("abc").width;
    metrics.setFont("normal 400 -1px \"Inter\"");
    EXPECT_DOUBLE_EQ(metrics.textMetric("abc").width, width);
}

} // namespace
} // namespace brivo::textLayout

namespace brivo::textLayout {
namespace {

TEST(ReferenceMeasure, FacesRegisteredLaterReplaceTheFallback)
{
    testing::ensureGuiApplication();
    const std::string css = "normal 400 20px \"Tessaline\"";
    // Measured before the face is known (when this runs in a fresh process).
    measureAtReferenceSize(css, "Handwritten");
    ASSERT_GT(testing::loadTestFonts(), 0);
    QFontMetricsF fresh(fontFromCss(css)->font);
    EXPECT_NEAR(measureAtReferenceSize(css, "Handwritten").width,
        fresh.horizontalAdvance("Handwritten") * 20 / kReferencePixelSize, 1e-9);
}

TEST(ReferenceMeasure, ScalesWithTheSizeAndIgnoresInvalidFonts)
{
    ASSERT_GT(testing::loadTestFonts(), 0);
    const ::brivo::TextMetric small = measureAtReferenceSize("normal 400 10px \"Inter\"", "Hello, world");
    const ::brivo::TextMetric large = measureAtReferenceSize("normal 400 40px \"Inter\"", "Hello, world");
    EXPECT_NEAR(large.width, small.width * 4, 1e-9);
    EXPECT_NEAR(large.ascent, small.ascent * 4, 1e-9);
    EXPECT_GT(large.actualAscent, 0);
    EXPECT_LE(large.actualAscent, large.ascent + 1e-9);
    EXPECT_EQ(measureAtReferenceSize("-1px Inter", "Hello").width, 0);
}

TEST(ReferenceMeasure, ExtremeSizesPaintAndMeasureSafely)
{
    ASSERT_GT(testing::loadTestFonts(), 0);
    RasterElement element(100, 40);
    Canvas canvas(element);
    canvas.fontColor = "#000000";
    for (const char* font : { "1e-300px Inter", "0.0001px Inter", "1e300px Inter", "1e6px Inter" }) {
        canvas.font = font;
        const ::brivo::TextMetric m = canvas.textMetric("Hello");
        EXPECT_TRUE(std::isfinite(m.width) && std::isfinite(m.ascent)) << font;
        canvas.fillText(10, 30, "Hello");
    }
    canvas.font = "20px Inter";
    canvas.fillText(10, 30, "Hello");
    const QImage& image = element.image();
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += qAlpha(image.pixel(x, y)) > 0;
    EXPECT_GT(inked, 50);
}

} // namespace
} // namespace brivo::textLayout
