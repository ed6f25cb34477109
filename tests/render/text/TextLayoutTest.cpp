// Layout with a fixed-width metric: at font size 10 every character is 5
// wide, the font box has ascent 8 and descent 2, and a line is 12 high.

#include "FakeTextRecorder.h"
#include "engine/render/text/RichText.h"

#include <gtest/gtest.h>

namespace brivo::textLayout {
namespace {

using testing::FakeTextRecorder;
using testing::TextOp;

// Checks text measurement and drawing against numbers worked out by hand. Small builders assemble
// a document tree as Json, shapeWith puts it into a shape with a fixed box, and the tests pass
// that shape to measureText or renderTextShape. Measuring tests read the lines and runs of the
// returned tree; drawing tests read the texts and strokes a recorder collected. The recorder can
// also stand in as the metrics, so one object may serve both steps. Expected coordinates start
// from the box corner at x 100, y 200.
Json text(const std::string& t, Json marks = Json())
{
    Json node = { { "type", "text" }, { "text", t } };
    // Unmarked text carries no "marks" key at all, so the layout sees an absent key rather than a
    // null one.
    if (!marks.is_null())
        node["marks"] = marks;
    return node;
}
Json hardBreak()
{
    return { { "type", "hardBreak" } };
}
// Lists of nodes as vectors: a Json parameter given { oneNode } is that node
// with some compilers and a list of it with others.
using Nodes = std::vector<Json>;
// The alignment is stored unchecked, which lets tests pass unknown names such as "bogus".
Json para(const std::string& align, Nodes content)
{
    return { { "type", "paragraph" }, { "attrs", { { "textAlign", align } } }, { "content", content } };
}
Json doc(Nodes blocks)
{
    return { { "type", "doc" }, { "content", blocks } };
}
Json item(Nodes blocks)
{
    return { { "type", "listItem" }, { "content", blocks } };
}

// The default width of 50 holds exactly ten characters. The box spans y 200 to 300, and the
// alignment tests derive their baselines from those edges. Changing any value here shifts expected
// numbers throughout the tests.
TextShape shapeWith(Json document, double width = 50, bool wrap = true)
{
    TextShape s;
    s.text = std::move(document);
    s.fontSize = 10;
    s.fontFamily = "Mono";
    s.wordWrap = wrap;
    s.innerLeft = 100;
    s.innerTop = 200;
    s.innerWidth = width;
    s.innerHeight = 100;
    s.vertAlign = "top";
    s.seed = 77;
    return s;
}

// Joins the runs of each line, so line breaks can be compared however the text is split into runs.
// A line without runs gives an empty string, which is how the hard break cases see a blank line.
std::vector<std::string> lineTexts(const PreprocessedTextNode& paragraph)
{
    std::vector<std::string> out;
    for (const PreprocessedLine& line : paragraph.lines) {
        std::string t;
        for (const PreprocessedRun& run : line.content)
            t += run.text;
        out.push_back(t);
    }
    return out;
}

// The reference points into m, so the measurement must outlive every use of the result. An empty
// document makes at(0) throw instead of reading out of range.
const PreprocessedTextNode& firstParagraph(const TextMeasure& m)
{
    return m.preprocessedDoc.content.at(0);
}

// A line may fill the box exactly: "abcde fghij" is 11 x 5 = 55 wide, so it stays whole in a box
// of 55 but breaks in one of 50. A hyphen also allows a break, after itself.
TEST(TextLayout, WrapsAtTheBoxWidth)
{
    FixedFontMetrics metrics;
    struct Case {
        std::string text;
        double width;
        bool wrap;
        std::vector<std::string> lines;
        // minWidth is the widest line after breaking, with its trailing blank: "verylongword " is
        // 13 x 5 = 65. In these cases the measured width is the larger of that and the box width,
        // so the first case gives 50 although its widest line is 30.
        double measuredWidth, minWidth;
    } cases[] = {
        // "abcde " measures 30, "fghij" 25.
        { "abcde fghij", 50, true, { "abcde ", "fghij" }, 50, 30 },
        { "abcde fghij", 50, false, { "abcde fghij" }, 55, 55 },
        { "abcde fghij", 55, true, { "abcde fghij" }, 55, 55 },
        // The trailing blank of a piece must fit too.
        { "abcd efghi", 25, true, { "abcd ", "efghi" }, 25, 25 },
        { "a-b", 5, true, { "a-", "b" }, 10, 10 },
        // A word wider than the box goes whole onto a line of its own.
        { "a verylongword b", 30, true, { "a ", "verylongword ", "b" }, 65, 65 },
        { "verylongword b", 30, true, { "verylongword ", "b" }, 65, 65 },
    };
    for (const Case& c : cases) {
        TextShape s = shapeWith(doc({ para("left", { text(c.text) }) }), c.width, c.wrap);
        TextMeasure m = measureText(metrics, s, s.text);
        EXPECT_EQ(lineTexts(firstParagraph(m)), c.lines) << c.text << " in " << c.width;
        EXPECT_DOUBLE_EQ(m.width, c.measuredWidth) << c.text;
        EXPECT_DOUBLE_EQ(m.minWidth, c.minWidth) << c.text;
        EXPECT_DOUBLE_EQ(m.height, 12.0 * c.lines.size()) << c.text;
        for (const PreprocessedLine& line : firstParagraph(m).lines)
            EXPECT_DOUBLE_EQ(line._height, 12) << "no empty line before a wide first word: " << c.text;
    }
}

TEST(TextLayout, RunsKeepTheirFontsAndBlankCounts)
{
    FixedFontMetrics metrics;
    // The mark gives the size as a string with a unit. At 20 the fixed metric doubles: characters
    // 10 wide, ascent 16, descent 4.
    Json big = Json::array({ { { "type", "textStyle" }, { "attrs", { { "fontSize", "20px" } } } } });
    TextShape s = shapeWith(doc({ para("left", { text("ab cd "), text("ef g", big) }) }), 500);
    TextMeasure m = measureText(metrics, s, s.text);
    const PreprocessedLine& line = firstParagraph(m).lines.at(0);
    ASSERT_EQ(line.content.size(), 2u);
    // The blank at the end of "ab cd " counts too, because another run follows it on the same
    // line.
    EXPECT_EQ(line.content[0]._spaces, 2);
    EXPECT_DOUBLE_EQ(line.content[0]._spaceWidth, 5);
    EXPECT_DOUBLE_EQ(line.content[1]._width, 40);
    EXPECT_DOUBLE_EQ(line.content[1]._spaceWidth, 10);
    // 6 characters of 5 plus 4 characters of 10.
    EXPECT_DOUBLE_EQ(line._width, 70);
    EXPECT_DOUBLE_EQ(line._height, 24); // the larger run sets the line height
    EXPECT_DOUBLE_EQ(line._ascent, 16);
    EXPECT_DOUBLE_EQ(line._descent, 4);
}

TEST(TextLayout, JustifiedLinesSpreadTheirBlanks)
{
    // "aaa bb " fills 35 of 48; "cc dd" is the last line.
    TextShape s = shapeWith(doc({ para("justify", { text("aaa bb cc dd") }) }), 48);
    // Used as the metrics here and as the drawing target below, so both steps measure text the
    // same way.
    FakeTextRecorder recorder;
    TextMeasure m = measureText(recorder, s, s.text);
    const PreprocessedTextNode& p = firstParagraph(m);
    // "cc " would bring the first line to 35 + 15 = 50, past 48, so the break falls before it.
    ASSERT_EQ(p.lines.size(), 2u);
    const PreprocessedRun& run = p.lines[0].content.at(0);
    EXPECT_EQ(run.text, "aaa bb"); // trailing blank cut
    EXPECT_EQ(run._spaces, 1);
    // 48 - 35, where 35 still includes the blank that was cut from the text. Subtracting the cut
    // text's 30 instead would give 18.
    EXPECT_DOUBLE_EQ(p.lines[0]._gap, 13); // the width keeps the blank
    EXPECT_DOUBLE_EQ(run._gap, 13);
    EXPECT_TRUE(p.lines[1]._last);

    renderTextShape(recorder, s);
    std::vector<TextOp> texts = recorder.texts();
    // The spread line is drawn word by word, giving two texts, while the last line is drawn as
    // one.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, "aaa");
    EXPECT_DOUBLE_EQ(texts[0].x, 100);
    // "bb" starts at 100 + 15 for "aaa" + 5 for the blank + 13 for the gap = 133.
    EXPECT_EQ(texts[1].text, "bb");
    // The last word ends one blank width before the right edge.
    EXPECT_DOUBLE_EQ(texts[1].x + 10, 100 + 48 - 5);
    // The last line is not spread.
    EXPECT_EQ(texts[2].text, "cc dd");
    EXPECT_DOUBLE_EQ(texts[2].x, 100);
}

TEST(TextLayout, JustifiedGapsAreProportionalToBlankWidths)
{
    FixedFontMetrics metrics;
    Json big = Json::array({ { { "type", "textStyle" }, { "attrs", { { "fontSize", "20px" } } } } });
    // Runs "a b c " (3 blanks of 5) and "d e" (1 blank of 10) fill 60 of 100.
    TextShape s = shapeWith(doc({ para("justify", { text("a b c "), text("d e", big) }) }), 100, false);
    // Kept in a named variable because line refers into it.
    const TextMeasure measured = measureText(metrics, s, s.text);
    const PreprocessedLine& line = firstParagraph(measured).lines.at(0);
    // 3 x 5 + 1 x 10. The spare 40 is shared by blank width, so the runs get 24 and 16: each blank
    // of 5 grows by 8 and the blank of 10 by 16. This is the paragraph's only line, yet its gaps
    // are still computed.
    EXPECT_DOUBLE_EQ(line._spaceSum, 25);
    EXPECT_DOUBLE_EQ(line.content[0]._gap, 40 * 15 / 25.0);
    EXPECT_DOUBLE_EQ(line.content[1]._gap, 40 * 10 / 25.0);

    // A justified line wider than its box is left as it is.
    TextShape narrow = shapeWith(doc({ para("justify", { text("a b c "), text("d e", big) }) }), 20, false);
    // The line is 60 wide in a box of 20. Sharing out the difference of -40 would pull the words
    // over each other, so the gaps must stay 0.
    const TextMeasure measuredNarrow = measureText(metrics, narrow, narrow.text);
    for (const PreprocessedRun& run : firstParagraph(measuredNarrow).lines.at(0).content)
        EXPECT_DOUBLE_EQ(run._gap, 0);
}

// The text is 55 wide in a box of 100, leaving 45: right alignment adds all of it to 100, centring
// adds 22.5. An unknown alignment falls back to left. The justified text is a single line, so it
// is drawn unspread as one text.
TEST(TextLayout, HorizontalAlignment)
{
    struct Case {
        const char* align;
        double x;
    } cases[]
        = { { "left", 100 }, { "right", 145 }, { "center", 122.5 }, { "justify", 100 }, { "bogus", 100 } };
    for (const Case& c : cases) {
        TextShape s = shapeWith(doc({ para(c.align, { text("abcde fghij") }) }), 100);
        FakeTextRecorder recorder;
        renderTextShape(recorder, s);
        ASSERT_EQ(recorder.texts().size(), 1u) << c.align;
        EXPECT_DOUBLE_EQ(recorder.texts()[0].x, c.x) << c.align;
    }
    // Built by hand because para takes a string and cannot express a null alignment.
    Json nullAlign = doc({ { { "type", "paragraph" }, { "attrs", { { "textAlign", nullptr } } },
        { "content", { text("x") } } } });
    FixedFontMetrics metrics;
    // The temporary measurement lives until the comparison ends, so reading through the reference
    // is valid here. Storing the reference for a later statement would leave it dangling.
    EXPECT_EQ(firstParagraph(measureText(metrics, shapeWith(nullAlign), nullAlign)).lines[0]._align, "left");
}

TEST(TextLayout, ListsAreIndentedAndNumbered)
{
    Json ordered = { { "type", "orderedList" }, { "attrs", { { "start", 3 }, { "type", nullptr } } },
        { "content", { item({ para("left", { text("one") }) }), item({ para("left", { text("two") }) }) } } };
    Json bullets = { { "type", "bulletList" },
        { "content",
            { item({ para("left", { text("dot") }),
                { { "type", "bulletList" },
                    { "content", { item({ para("left", { text("deep") }) }) } } } }) } } };
    TextShape s = shapeWith(doc({ ordered, bullets }), 200);
    FakeTextRecorder recorder;
    TextMeasure m = measureText(recorder, s, s.text);
    EXPECT_DOUBLE_EQ(m.height, 4 * 12);
    // The narrowest width must include the indents, or a box of that size would be too small for
    // the nested item.
    EXPECT_DOUBLE_EQ(m.minWidth, 30 + 20); // "deep" under two indents of 15
    EXPECT_EQ(m.preprocessedDoc.content[0].content[1]._list, "ordered");
    // The second item of a list that starts at 3.
    EXPECT_EQ(m.preprocessedDoc.content[0].content[1]._order, 4);

    renderTextShape(recorder, s);
    // Each list level indents its text by 15, and a marker is placed so that it ends, blank
    // included, where the text begins. "• " is 10 wide, so the bullets sit at 115 - 10 = 105 and
    // 130 - 10 = 120. Baselines start at 200 + 1 + 8 = 209, half the spare line height plus the
    // ascent, and step by 12.
    struct Expected {
        std::string text;
        double x, y;
    } expected[] = {
        // "3. " is 15 wide, so the marker ends with a blank exactly where the text starts.
        { "3.", 100, 209 },
        { "one", 115, 209 },
        { "4.", 100, 221 },
        { "two", 115, 221 },
        { "•", 105, 233 },
        { "dot", 115, 233 },
        { "•", 120, 245 },
        { "deep", 130, 245 },
    };
    std::vector<TextOp> texts = recorder.texts();
    // Stops the test on a count mismatch, since the loop indexes both arrays together.
    ASSERT_EQ(texts.size(), std::size(expected));
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i].text, expected[i].text);
        EXPECT_DOUBLE_EQ(texts[i].x, expected[i].x) << expected[i].text;
        EXPECT_DOUBLE_EQ(texts[i].y, expected[i].y) << expected[i].text;
    }
    EXPECT_EQ(texts[0].font, "normal 400 10px \"Mono\"");
    // The plain-text form numbers these items from 1, not from the list's start of 3.
    EXPECT_EQ(convertTextNodeToString(ordered), "1 one\n2 two\n");
}

// The indent leaves 25 of the 40, far less than the 65 of "widewordhere ". If the layout closed an
// empty line before that word, the marker would land on it, one line above the text.
TEST(TextLayout, MarkerSitsOnTheBaselineOfAWideFirstWord)
{
    Json list = { { "type", "bulletList" },
        { "content", { item({ para("left", { text("widewordhere next") }) }) } } };
    TextShape s = shapeWith(doc({ list }), 40);
    FakeTextRecorder recorder;
    renderTextShape(recorder, s);
    std::vector<TextOp> texts = recorder.texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, "•");
    // Left-aligned text keeps its trailing blank; the justified line earlier had it cut.
    EXPECT_EQ(texts[1].text, "widewordhere ");
    EXPECT_DOUBLE_EQ(texts[0].y, texts[1].y);
}

// A break closes the current line, so two in a row leave an empty line of full height, and so does
// a leading one. A trailing break adds no line. An inline node of another type contributes
// nothing, and the texts around it join up.
TEST(TextLayout, HardBreaks)
{
    FixedFontMetrics metrics;
    struct Case {
        const char* name;
        Nodes content;
        std::vector<std::string> lines;
        std::vector<double> heights;
    } cases[] = {
        { "one break", { text("ab"), hardBreak(), text("cd") }, { "ab", "cd" }, { 12, 12 } },
        { "two breaks", { text("ab"), hardBreak(), hardBreak(), text("cd") }, { "ab", "", "cd" },
            { 12, 12, 12 } },
        { "leading break", { hardBreak(), text("cd") }, { "", "cd" }, { 12, 12 } },
        { "trailing break", { text("ab"), hardBreak() }, { "ab" }, { 12 } },
        { "other inline", { text("ab"), { { "type", "mention" } }, text("cd") }, { "abcd" }, { 12 } },
    };
    for (const Case& c : cases) {
        // Filled by the left-aligned pass, which must run first; the justified pass is then
        // compared with it text by text.
        std::vector<TextOp> leftOps;
        for (const char* align : { "left", "justify" }) {
            TextShape s = shapeWith(doc({ para(align, c.content) }), 100);
            TextMeasure m = measureText(metrics, s, s.text);
            const PreprocessedTextNode& p = firstParagraph(m);
            EXPECT_EQ(lineTexts(p), c.lines) << c.name;
            std::vector<double> heights;
            for (const PreprocessedLine& line : p.lines) {
                heights.push_back(line._height);
                // Requires the flag on the paragraph's final line; earlier lines pass with either
                // value.
                EXPECT_TRUE(line._last || &line != &p.lines.back());
            }
            EXPECT_EQ(heights, c.heights) << c.name;
            // Lines closed by a break are last lines: never spread.
            FakeTextRecorder recorder;
            renderTextShape(recorder, s);
            std::vector<TextOp> ops = recorder.texts();
            if (leftOps.empty()) {
                leftOps = ops;
                continue;
            }
            ASSERT_EQ(ops.size(), leftOps.size()) << c.name;
            for (size_t i = 0; i < ops.size(); ++i)
                EXPECT_DOUBLE_EQ(ops[i].x, leftOps[i].x) << c.name;
        }
    }
}

TEST(TextLayout, HeightOfEmptyParagraphsAndSpacing)
{
    FixedFontMetrics metrics;
    // An empty string still yields one paragraph with one line, so empty text keeps its height
    // while its width is 0.
    TextShape s = shapeWith(convertStringToTextNode("", "center"));
    TextMeasure empty = measureText(metrics, s, s.text);
    EXPECT_DOUBLE_EQ(empty.height, 12);
    EXPECT_DOUBLE_EQ(empty.width, 0);
    // The measurement reports the line height as a length, while the shape's own lineHeight is a
    // factor of the font size.
    EXPECT_DOUBLE_EQ(empty.lineHeight, 12);

    // Also a factor of the font size: 0.5 x 10 adds 5 between paragraphs, and nothing after the
    // last one.
    s.paragraphSpacing = 0.5;
    // Each newline starts a new paragraph, so the empty middle one counts as a full line with
    // spacing on both sides.
    Json three = convertStringToTextNode("a\n\nb");
    // The document measured is the third argument; the shape still holds the empty text from
    // above.
    TextMeasure spaced = measureText(metrics, s, three);
    EXPECT_DOUBLE_EQ(spaced.height, 12 + 5 + 12 + 5 + 12);
}

// The font box is centred on its line. With factor 0.8 the line is 8 high and the box 10, so the
// box sticks out by 1 below, and the last line counts 9 instead of 8. Two lines therefore give 8 +
// 9 = 17. From 1.0 upwards the box fits and nothing is added.
TEST(TextLayout, LastLineCountsHalfOfATallerFontBox)
{
    FixedFontMetrics metrics;
    struct Case {
        double lineHeight;
        const char* text;
        double height;
    } cases[] = {
        { 1.2, "x", 12 },
        { 0.8, "x", (8 + 10) / 2.0 }, // a font box taller than the line
        { 0.8, "x\ny", 8 + (8 + 10) / 2.0 }, // only the last line counts it
        { 2.0, "x", 20 },
    };
    for (const Case& c : cases) {
        TextShape s = shapeWith(convertStringToTextNode(c.text));
        s.lineHeight = c.lineHeight;
        EXPECT_DOUBLE_EQ(measureText(metrics, s, s.text).height, c.height) << c.lineHeight << " " << c.text;
    }
}

// The text block is 12 high in a box of 100, so the spare 88 goes below it, is halved, or goes
// above it, giving baselines 209, 253 and 297. An unknown alignment acts as top.
TEST(TextLayout, VerticalAlignment)
{
    struct Case {
        const char* align;
        double baseline;
    } cases[] = {
        { "top", 200 + 1 + 8 },
        { "middle", 200 + (100 - 12) / 2.0 + 1 + 8 },
        { "bottom", 300 - 12 + 1 + 8 },
        { "elsewhere", 200 + 1 + 8 },
    };
    for (const Case& c : cases) {
        TextShape s = shapeWith(convertStringToTextNode("x"));
        s.vertAlign = c.align;
        FakeTextRecorder recorder;
        renderTextShape(recorder, s);
        ASSERT_EQ(recorder.texts().size(), 1u);
        EXPECT_DOUBLE_EQ(recorder.texts()[0].y, c.baseline) << c.align;
        EXPECT_EQ(recorder.depth, 0) << "style restored";
    }
}

TEST(TextLayout, UnderlineAndStrikePositions)
{
    // The first run has both decorations at twice the shape's font size, which shows which
    // measures follow the run and which follow the shape.
    Json marks = Json::array({ { { "type", "underline" } }, { { "type", "strike" } },
        { { "type", "textStyle" }, { "attrs", { { "color", "$red9" }, { "fontSize", "20px" } } } } });
    TextShape s
        = shapeWith(doc({ para("left",
                        { text("ab", marks), text("cd", Json::array({ { { "type", "underline" } } })) }) }),
            200);
    FakeTextRecorder recorder;
    renderTextShape(recorder, s);
    std::vector<TextOp> lines = recorder.lines();
    // Two strokes for "ab", underline before strike, then one underline for "cd". The checks below
    // rely on this order.
    ASSERT_EQ(lines.size(), 3u);
    // The spare 24 - 20 = 4 is split above and below the font box, then the ascent of 16 is added.
    // The smaller run shares this baseline.
    double baseline = 200 + 2 + 16; // line of the 20px run: height 24, font box 20
    // Thickness 0.1 x the shape's size, not the run's.
    EXPECT_DOUBLE_EQ(lines[0].strokeWidth, 1);
    EXPECT_DOUBLE_EQ(lines[0].y, baseline + 1);
    EXPECT_DOUBLE_EQ(lines[0].x, 100);
    EXPECT_DOUBLE_EQ(lines[0].x2, 120);
    EXPECT_EQ(lines[0].color, "$red9");
    // The shape's seed is handed on to the stroke.
    EXPECT_DOUBLE_EQ(lines[0].seed, 77);
    EXPECT_DOUBLE_EQ(lines[1].y, baseline - 16 / 3.0); // strike: a third of the run's ascent
    EXPECT_DOUBLE_EQ(lines[1].y2, lines[1].y);
    EXPECT_DOUBLE_EQ(lines[2].x, 120);
    EXPECT_DOUBLE_EQ(lines[2].x2, 130);
    // "cd" has no colour mark and shapeWith sets no colour, so the default applies; the colour of
    // the run before it must not leak over.
    EXPECT_EQ(lines[2].color, "$foreground");
    for (const auto& pattern : recorder.patterns)
        EXPECT_TRUE(pattern.empty());
}

TEST(TextLayout, UnderlineOfAJustifiedRunCoversItsGap)
{
    TextShape s = shapeWith(
        doc({ para("justify", { text("aaa bb cc dd", Json::array({ { { "type", "underline" } } })) }) }), 48);
    FakeTextRecorder recorder;
    renderTextShape(recorder, s);
    std::vector<TextOp> lines = recorder.lines();
    ASSERT_EQ(lines.size(), 2u);
    // 30 for "aaa bb", 5 for the cut blank and 13 for the gap, so the stroke reaches the right
    // edge although the last word ends 5 before it.
    EXPECT_DOUBLE_EQ(lines[0].x2 - lines[0].x, 48);
    // The last line is not spread, so its underline is just the 5 characters of "cc dd".
    EXPECT_DOUBLE_EQ(lines[1].x2 - lines[1].x, 25);
}

TEST(TextLayout, FontWeightsOfRuns)
{
    Json styled = Json::array({ { { "type", "textStyle" }, { "attrs", { { "fontWeight", "700" } } } } });
    // Two marks on one run must both take effect: the style mark sets only the colour, and the
    // weight comes from the bold mark.
    Json thenBold = Json::array(
        { { { "type", "textStyle" }, { "attrs", { { "color", "#00f" } } } }, { { "type", "bold" } } });
    TextShape s
        = shapeWith(doc({ para("left", { text("a", styled), text("b", thenBold), text("c") }) }), 200);
    // The last argument doubles the advance of bold text, so a run measured at the wrong weight
    // would shift the x of the run after it.
    FakeTextRecorder recorder(std::make_unique<FixedFontMetrics>(0.5, 0.8, 0.2, 2.0));
    renderTextShape(recorder, s);
    std::vector<TextOp> texts = recorder.texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].font, "normal 700 10px \"Mono\"");
    EXPECT_EQ(texts[1].font, "normal 700 10px \"Mono\"");
    EXPECT_EQ(texts[1].color, "#00f");
    EXPECT_EQ(texts[2].font, "normal 400 10px \"Mono\"");
    EXPECT_DOUBLE_EQ(texts[1].x, 110); // bold advances twice as wide here
    EXPECT_DOUBLE_EQ(texts[2].x, 120);
}

// Each string is valid JSON with a wrong structure: absent or mistyped content, text that is a
// number or missing, a start that is not a number, an item outside a list, attributes that are not
// an object, a font size that is an object. The expected layout is left open; only the absence of
// exceptions and a finite height are required.
TEST(TextLayout, ToleratesMalformedDocuments)
{
    FixedFontMetrics metrics;
    const char* docs[] = {
        R"(null)",
        R"({"type":"doc"})",
        R"({"type":"doc","content":"x"})",
        R"({"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":5},{"type":"text"}]}]})",
        R"({"type":"doc","content":[{"type":"orderedList","attrs":{"start":"x"},"content":[{"type":"listItem"}]}]})",
        R"({"type":"doc","content":[{"type":"listItem","content":[{"type":"bulletList","content":[]}]}]})",
        R"({"type":"doc","content":[{"type":"table","content":[1,2]},{"type":"paragraph","attrs":5}]})",
        R"({"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":"a","marks":[{"type":"textStyle","attrs":{"fontSize":{}}}]}]}]})",
    };
    for (const char* d : docs) {
        // Parsing happens outside the no-throw check, so a string with a syntax error would fail
        // the test here, before any layout runs.
        TextShape s = shapeWith(Json::parse(d));
        FakeTextRecorder recorder;
        EXPECT_NO_THROW(renderTextShape(recorder, s)) << d;
        TextMeasure m = measureText(metrics, s, s.text);
        // A bad size or number that slipped through as NaN or infinity would spread into the
        // height and show up here.
        EXPECT_TRUE(std::isfinite(m.height)) << d;
    }
}

} // namespace
} // namespace brivo::textLayout
