// Layout with the real built-in faces: measurements come from unhinted
// outlines at fractional sizes, so they are the same at every zoom.

#include "FakeTextRecorder.h"
#include "TestFonts.h"
#include "engine/model/JsonWriter.h"
#include "engine/model/format/DocFormat.h"
#include "engine/render/Canvas.h"
#include "engine/render/CanvasElement.h"
#include "engine/render/text/QtFontMetrics.h"
#include "engine/render/text/RichText.h"
#include "engine/render/text/TextLayout.h"

#include <QFontInfo>
#include <gtest/gtest.h>

namespace brivo::textLayout {
namespace {

// Each test here starts in SetUp, where a fatal assertion stops the body from running when no face
// could be registered. loadTestFonts keeps its count in a static, so the faces are added once per
// process and later tests only read the number.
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
        // The optional is empty when the CSS cannot be read, so it is asserted before the font
        // inside is used. The size is not compared here, because the returned font is set at the
        // reference size rather than the size written in the CSS.
        std::optional<ScaledFont> scaled = fontFromCss(c.css);
        ASSERT_TRUE(scaled) << c.css;
        const QFont* font = &scaled->font;
        // QFontInfo reports the face Qt matched, not the one asked for, so a silent fallback to
        // another family shows up here. The weight below is read from the QFont itself and is the
        // requested one.
        QFontInfo info(*font);
        EXPECT_EQ(info.family().toStdString(), c.family) << c.css;
        EXPECT_EQ(info.italic(), c.italic) << c.css;
        EXPECT_EQ(font->weight(), c.weight) << c.css;
    }
    // Each of these must be refused as a whole instead of being patched with defaults: a negative
    // size, a size without a family, an unknown weight word, a size that is not a number.
    for (const char* bad :
        { "normal 400 -1px \"Inter\"", "16px", "heavy 16px \"Inter\"", "", "normal 400 NaNpx \"Inter\"" })
        EXPECT_FALSE(fontFromCss(bad)) << bad;
}

TEST_F(RealFontLayout, FractionalSizesScaleLinearly)
{
    // An unhinted advance at size 2s is twice the advance at s: nothing snaps to pixels.
    QtFontMetrics metrics;
    // One metrics object serves all sizes, so each setFont must really replace the font before it.
    // A size of 7.3 is written as 7.300000 and its double as 14.600000, so the text form loses
    // nothing that would disturb the ratio.
    for (const char* family : { "Inter", "Tessaline" }) {
        for (double size : { 7.3, 13.0, 16.5 }) {
            metrics.setFont("normal 400 " + std::to_string(size) + "px \"" + family + "\"");
            TextMetric one = metrics.textMetric("The quick brown fox, jumps!");
            metrics.setFont("normal 400 " + std::to_string(2 * size) + "px \"" + family + "\"");
            TextMetric two = metrics.textMetric("The quick brown fox, jumps!");
            // The tolerance grows with the width, since rounding errors add up over the glyphs.
            // Advances snapped to whole pixels would miss it by many orders of magnitude.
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
    // The refused font must leave the 20px one in force, so the next measure gives the same width
    // as before. Layouts rely on this when a run carries a size that cannot be read.
    metrics.setFont("normal 400 -1px \"Inter\"");
    EXPECT_DOUBLE_EQ(metrics.textMetric("abc").width, width);
}

} // namespace
} // namespace brivo::textLayout

namespace brivo::textLayout {
namespace {

// A width measured with a fallback must not outlive the registration of the real face. If an
// earlier test in the same process has already loaded the fonts, this only checks that the two
// ways of measuring agree.
TEST(ReferenceMeasure, FacesRegisteredLaterReplaceTheFallback)
{
    testing::ensureGuiApplication();
    const std::string css = "normal 400 20px \"Tessaline\"";
    // Measured before the face is known (when this runs in a fresh process).
    measureAtReferenceSize(css, "Handwritten");
    ASSERT_GT(testing::loadTestFonts(), 0);
    // This goes to Qt directly with a newly resolved font, so nothing remembered by
    // measureAtReferenceSize can enter the expected value. The advance is at kReferencePixelSize,
    // hence the scaling by 20 / kReferencePixelSize below to reach the 20px of the CSS.
    QFontMetricsF fresh(fontFromCss(css)->font);
    EXPECT_NEAR(measureAtReferenceSize(css, "Handwritten").width,
        fresh.horizontalAdvance("Handwritten") * 20 / kReferencePixelSize, 1e-9);
}

TEST(ReferenceMeasure, ScalesWithTheSizeAndIgnoresInvalidFonts)
{
    ASSERT_GT(testing::loadTestFonts(), 0);
    const ::brivo::TextMetric small = measureAtReferenceSize("normal 400 10px \"Inter\"", "Hello, world");
    const ::brivo::TextMetric large = measureAtReferenceSize("normal 400 40px \"Inter\"", "Hello, world");
    // From 10px to 40px is a factor of 4, and both width and ascent must follow it, as the two are
    // scaled from one measure.
    EXPECT_NEAR(large.width, small.width * 4, 1e-9);
    EXPECT_NEAR(large.ascent, small.ascent * 4, 1e-9);
    EXPECT_GT(large.actualAscent, 0);
    EXPECT_LE(large.actualAscent, large.ascent + 1e-9);
    // An unreadable font gives a width of zero here, while QtFontMetrics::setFont keeps the font
    // before it. Callers of the two must not expect the same fallback.
    EXPECT_EQ(measureAtReferenceSize("-1px Inter", "Hello").width, 0);
}

TEST(ReferenceMeasure, ExtremeSizesPaintAndMeasureSafely)
{
    ASSERT_GT(testing::loadTestFonts(), 0);
    // One canvas takes all the sizes in turn, so a font left behind by an extreme one would also
    // spoil the ordinary text drawn at the end.
    RasterElement element(100, 40);
    Canvas canvas(element);
    canvas.fontColor = "#000000";
    for (const char* font : { "1e-300px Inter", "0.0001px Inter", "1e300px Inter", "1e6px Inter" }) {
        canvas.font = font;
        const ::brivo::TextMetric m = canvas.textMetric("Hello");
        EXPECT_TRUE(std::isfinite(m.width) && std::isfinite(m.ascent)) << font;
        // No assertion follows the drawing itself: the call only has to return, whatever the size
        // does to coordinates and glyph outlines.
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

// Shapes not yet drawn are culled by a bound on where their text may paint:
// it holds every run and line the layout paints, as the painter bounds them,
// counted from the parsed document or from its written text alike.
TEST_F(RealFontLayout, TheBoundOfTextHoldsAllItsLayoutPaints)
{
    // Joins the lines with newlines, one paragraph each: "one" and "two" become "one\ntwo". The
    // newline is left out while the text is still empty, so an empty first line would vanish
    // instead of giving a paragraph.
    auto paragraphs = [](std::initializer_list<const char*> lines, const char* align = "center") {
        std::string text;
        for (const char* line : lines)
            text += (text.empty() ? "" : "\n") + std::string(line);
        return convertStringToTextNode(text, align);
    };
    // The 48px run shares its line with plain text, so a bound worked out from the shape's own
    // font size alone would be too small.
    const Json marked = Json::parse(R"({"type":"doc","content":[{"type":"paragraph","content":[
        {"type":"text","text":"small "},
        {"type":"text","text":"LARGE","marks":[{"type":"textStyle","attrs":{"fontSize":"48px"}}]},
        {"type":"hardBreak"},{"type":"text","text":"slanted","marks":[{"type":"italic"},{"type":"bold"}]}]}]})");
    // The numbers run 998, 999, 1000, so the marker grows from three digits to four within one
    // list. The nested bullet list adds a second level of indent.
    const Json lists = Json::parse(R"({"type":"doc","content":[{"type":"orderedList","attrs":{"start":998},
        "content":[{"type":"listItem","content":[{"type":"paragraph","content":[{"type":"text","text":"one"}]},
        {"type":"bulletList","content":[{"type":"listItem","content":[{"type":"paragraph","content":[
        {"type":"text","text":"nested item"}]}]}]}]},
        {"type":"listItem","content":[{"type":"paragraph","content":[{"type":"text","text":"two"}]}]},
        {"type":"listItem","content":[{"type":"paragraph","content":[{"type":"text","text":"three"}]}]}]}]})");
    struct Case {
        const char* what;
        Json doc;
        double width, height;
        bool wrap;
        const char* vertAlign;
        double lineHeight = 1.2, spacing = 0;
    };
    const Case cases[] = {
        { "a label wrapped in a narrow box", paragraphs({ "label 16" }), 10, 30, true, "middle" },
        { "one long word", paragraphs({ "Supercalifragilistic" }), 40, 20, true, "middle" },
        { "a long line unwrapped, right", paragraphs({ "The quick brown fox jumps over" }, "right"), 50, 20,
            false, "top" },
        { "justified", paragraphs({ "The quick brown fox jumps over the lazy dog" }, "justify"), 60, 10, true,
            "bottom" },
        { "lines over a short box", paragraphs({ "one", "two", "three", "four", "five" }), 80, 12, false,
            "middle" },
        { "tight lines", paragraphs({ "Tight", "ÅÉÎ gjpq" }), 80, 12, false, "top", 0.5 },
        { "tall lines", paragraphs({ "Tall", "lines" }), 80, 12, true, "bottom", 3 },
        { "negative spacing", paragraphs({ "first", "second", "third" }), 80, 40, false, "top", 1.2, -2 },
        { "a larger font and a break", marked, 30, 20, true, "middle" },
        { "lists", lists, 30, 20, true, "top" },
        { "lists in a wide box", lists, 300, 20, true, "top" },
        { "a box narrower than nothing", paragraphs({ "narrow box" }), -10, 20, true, "middle" },
        { "escapes", paragraphs({ "\"quoted\" back\\slash \t tab — “curly” é 😀-x" }), 20, 20, true, "middle" },
    };
    for (const Case& c : cases) {
        TextShape shape;
        shape.text = c.doc;
        shape.innerLeft = 100;
        shape.innerTop = 50;
        shape.innerWidth = c.width;
        shape.innerHeight = c.height;
        shape.wordWrap = c.wrap;
        shape.vertAlign = c.vertAlign;
        shape.lineHeight = c.lineHeight;
        shape.paragraphSpacing = c.spacing;
        // The recorder keeps the drawing calls instead of painting, but measures with the real
        // faces, so the positions are those of an actual layout.
        testing::FakeTextRecorder recorder(std::make_unique<QtFontMetrics>());
        renderTextShape(recorder, shape);
        ASSERT_FALSE(recorder.ops.empty()) << c.what;
        // This counts from the serialized JSON without a parsed tree and may decline. Only when it
        // gives counts is a second bound checked beside the one from the parsed document.
        const std::optional<TextCounts> written = countWrittenText(toJsonText(c.doc));
        std::vector<std::pair<const char*, std::optional<Rect>>> bounds { { "parsed",
            textBound(shape, countText(c.doc)) } };
        if (written)
            bounds.push_back({ "written", textBound(shape, *written) });
        for (const auto& [how, bound] : bounds) {
            ASSERT_TRUE(bound) << c.what << " " << how;
            for (const testing::TextOp& op : recorder.ops) {
                Rect ink;
                if (op.isLine()) {
                    // Half the stroke lies on either side of the line, and 2 more units are
                    // margin: a stroke of 1 reaches 2.5. The smaller and larger ends are sorted
                    // out below because a line may be recorded in either direction.
                    const double reach = op.strokeWidth / 2 + 2;
                    ink = { Point { std::min(op.x, op.x2) - reach, std::min(op.y, op.y2) - reach },
                        Point { std::max(op.x, op.x2) + reach, std::max(op.y, op.y2) + reach } };
                } else {
                    const ::brivo::TextMetric m = measureAtReferenceSize(op.font, op.text);
                    // Glyphs may overhang their advance box, so half the font's height is added on
                    // every side. With an ascent of 15 and a descent of 5 the slack is 10, and the
                    // box runs from 25 above the baseline to 15 below it.
                    const double slack = (m.ascent + m.descent) / 2;
                    ink = { Point { op.x - slack, op.y - m.ascent - slack },
                        Point { op.x + m.width + slack, op.y + m.descent + slack } };
                }
                // A Rect holds its top left corner at 0 and its bottom right at 1, each as x then
                // y. Touching edges count as held.
                EXPECT_TRUE((*bound)[0][0] <= ink[0][0] && (*bound)[0][1] <= ink[0][1]
                    && ink[1][0] <= (*bound)[1][0] && ink[1][1] <= (*bound)[1][1])
                    << c.what << " " << how << ": \"" << op.text << "\" paints " << ink[0][0] << ","
                    << ink[0][1] << " " << ink[1][0] << "," << ink[1][1] << " outside " << (*bound)[0][0]
                    << "," << (*bound)[0][1] << " " << (*bound)[1][0] << "," << (*bound)[1][1];
            }
        }
    }
    // The written text is read plainly, or left to the parsed document where it cannot be.
    const Json plain = paragraphs({ "label 16", "two words" });
    const std::optional<TextCounts> written = countWrittenText(toJsonText(plain));
    ASSERT_TRUE(written);
    const TextCounts parsed = countText(plain);
    // All four counts must agree, or the same shape would get a different bound depending on which
    // form of its text was at hand.
    EXPECT_EQ(written->bytes, parsed.bytes);
    EXPECT_EQ(written->pieces, parsed.pieces);
    EXPECT_EQ(written->longestPiece, parsed.longestPiece);
    EXPECT_EQ(written->lines, parsed.lines);
    // Marks and lists change sizes and indents that plain counts do not carry, so such text is
    // declined. So is JSON cut off midway, which must give no counts instead of an error.
    EXPECT_FALSE(countWrittenText(toJsonText(marked)));
    EXPECT_FALSE(countWrittenText(toJsonText(lists)));
    EXPECT_FALSE(countWrittenText(R"({"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","te)"));
    // Nothing to paint, nothing to bound.
    TextShape empty;
    EXPECT_FALSE(textBound(empty, countText(paragraphs({ "" }))));
}

} // namespace
} // namespace brivo::textLayout
