/*
 * Checks the sizes measured for a shape's text. The first test calls measureShapeText with a
 * fixed-width metric, so exact numbers can be expected; the second goes through a recording bound
 * to a canvas, where real fonts allow only comparisons between texts. Both take their input from
 * boxWith.
 */
#include "engine/render/shapes/ShapeTextMeasure.h"

#include "engine/model/format/DocFormat.h"
#include "engine/render/Canvas.h"
#include "engine/render/QPainterContext2D.h"
#include "engine/render/shapes/CanvasShapeTarget.h"
#include "engine/render/shapes/ShapeRecording.h"
#include "engine/render/text/FixedFontMetrics.h"

#include <QImage>
#include <gtest/gtest.h>

namespace brivo {
namespace {

ShapeTextBox boxWith(const std::string& text, double innerWidth, bool wordWrap = false)
{
    ShapeTextBox box;
    box.text = convertStringToTextNode(text, "left");
    box.innerWidth = innerWidth;
    box.innerHeight = 100;
    box.wordWrap = wordWrap;
    box.fontSize = 10;
    return box;
}

// Width is the larger of the inner width and the widest line: "Hello" is 5 * 5 = 25 wide and fills
// 100, while "Hello there" is 55 wide and exceeds 20. Without wrapping, the text stays on one line
// even then.
TEST(ShapeTextMeasureTest, WidthIsAtLeastTheInnerWidthAndMinWidthTheWidestLine)
{
    textLayout::FixedFontMetrics metrics; // 5 wide per character at size 10
    struct Case {
        const char* text;
        double innerWidth;
        bool wrap;
        double width, minWidth;
        // With wrapping at 50, "aaaa bbbb " takes 10 * 5 = 50 and "cccc" goes to a second line,
        // giving a height of 24.
        int lines;
    } cases[] = {
        { "Hello", 100, false, 100, 25, 1 }, { "Hello there", 20, false, 55, 55, 1 },
        { "ab\nabcdef", 10, false, 30, 30, 2 },
        { "aaaa bbbb cccc", 50, true, 50, 50, 2 }, // a wrapped line keeps its space
    };
    for (const Case& c : cases) {
        const ShapeCanvas::TextMeasure m = measureShapeText(metrics, boxWith(c.text, c.innerWidth, c.wrap));
        EXPECT_EQ(m.width, c.width) << c.text;
        EXPECT_EQ(m.minWidth, c.minWidth) << c.text;
        EXPECT_EQ(m.height, 12 * c.lines) << c.text;
    }
}

TEST(ShapeTextMeasureTest, ARecordingMeasuresThroughItsCanvasAndKeepsItsFont)
{
    // Without a canvas there is nothing to measure with, and all three sizes are expected to be
    // zero.
    ShapeRecording unbound;
    const ShapeCanvas::TextMeasure none = unbound.measureText(boxWith("Hello", 0));
    EXPECT_EQ(none.width + none.minWidth + none.height, 0);

    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    QPainterContext2D context(image);
    Canvas canvas(&context);
    CanvasShapeTarget target(canvas);
    ShapeRecording recording;
    target.bind(recording);
    recording.setFont("normal 400 30px \"Inter\"");
    // An inner width of 0 leaves the widest line to decide, so width and minWidth agree.
    const ShapeCanvas::TextMeasure shortText = recording.measureText(boxWith("Hi", 0));
    const ShapeCanvas::TextMeasure longText = recording.measureText(boxWith("Hi there, world", 0));
    const ShapeCanvas::TextMeasure twoLines = recording.measureText(boxWith("Hi\nthere", 0));
    EXPECT_GT(shortText.minWidth, 0);
    // The text has 15 characters against 2, so a factor of 3 leaves ample room for narrow letters.
    EXPECT_GT(longText.minWidth, 3 * shortText.minWidth);
    EXPECT_EQ(longText.width, longText.minWidth);
    EXPECT_GT(shortText.height, 0);
    EXPECT_GT(twoLines.height, 1.5 * shortText.height);
    // The boxes ask for size 10, yet the recording's own 30px font must survive the measuring.
    EXPECT_EQ(recording.memo.font, "normal 400 30px \"Inter\"");
}

} // namespace
} // namespace brivo
