// Characters of more than one UTF-16 unit (pairs of surrogates, letters with combining marks,
// emoji sequences) leave the surface's lines holding the characters the canvas puts on each
// line, and the caret steps over the lines the canvas shows.
#include "ViewTestApp.h"
#include "engine/render/CssColor.h"
#include "engine/render/text/QtFontMetrics.h"
#include "engine/view/CanvasTextLayout.h"
#include "engine/view/RichTextSurface.h"

#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace brivo {
namespace {
namespace surrogatelines {

// The canvas measure gives unscaled row heights, while the surface lays out scaled by kScale and
// shifted by kOrigin. With a scale other than 1 and an origin other than (0, 0), a conversion that
// forgets either one puts the clicks on the wrong place.
constexpr double kScale = 1.25;
const QPointF kOrigin(3, 2);

// The surface and measureText both get a shape from here with the same width, so a difference
// between their lines comes from the layout and not from the input. The "top" alignment matters to
// the caret test, which counts row positions from the origin downwards.
textLayout::TextShape narrowShape(double width)
{
    textLayout::TextShape s;
    s.wordWrap = true;
    s.innerWidth = width;
    s.innerHeight = 100;
    s.vertAlign = "top";
    s.fontColor = "#000000";
    return s;
}

// The canvas may split one line into several runs, for example where marks change, so the runs are
// joined in order and a line compares as one string.
std::string lineText(const textLayout::PreprocessedLine& line)
{
    std::string text;
    for (const textLayout::PreprocessedRun& run : line.content)
        text += run.text;
    return text;
}

// Justification drops a line's closing blank; Qt's line keeps it.
QString withoutClosingBlanks(QString text)
{
    // Line separators go along with blanks, in whatever order they close the text: "on", a blank
    // and a separator come back as "on". A text of blanks alone becomes empty, and the loop tests
    // for that before it calls back().
    while (!text.isEmpty() && (text.back() == QLatin1Char(' ') || text.back() == QChar::LineSeparator))
        text.chop(1);
    return text;
}

// Null marks leave the key out of the run altogether, so a plain run has no "marks": null.
Json text(const std::string& value, Json marks = nullptr)
{
    Json run = { { "type", "text" }, { "text", value } };
    if (!marks.is_null())
        run["marks"] = std::move(marks);
    return run;
}

// The document holds exactly one paragraph, which is why the tests may read content[0] on the
// canvas side and the first text block on the Qt side. Json::array is spelled out because a bare
// brace list of string-led pairs would turn into an object.
Json paragraphOf(const std::string& align, Json content)
{
    return { { "type", "doc" },
        { "content",
            Json::array({ { { "type", "paragraph" }, { "attrs", { { "textAlign", align } } },
                { "content", std::move(content) } } }) } };
}

struct Case {
    const char* name;
    Json content; // the paragraph's inline nodes
    double width;
};

// Each width must be narrow enough to wrap its text into at least three lines, which the first
// test asserts. A new case has to meet that too, with its width chosen together with its text.
std::vector<Case> cases()
{
    const Json bold = Json::array({ { { "type", "bold" } } });
    return {
        { "emoji inside wrapped words",
            Json::array({ text("ab😀cd ef😀😀gh ij😀 kl 😀mn op😀qr st😀uv wx😀yz board-😀ing 😀-😀 end😀") }), 90 },
        { "emoji closing every word",
            Json::array({ text("word😀 word😀 word😀 word😀 word😀 word😀 word😀 word😀 word😀") }), 100 },
        { "a run of emoji wider than the box",
            Json::array({ text("go 😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀 on 😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀 and on") }), 70 },
        { "combining marks beside emoji",
            Json::array({ text("e\u0301😀e\u0301 a\u0308\u0301b 😀\u0301c n\u0303o\u0302 ca\u0301fe\u0301 "
                               "😀\u0308😀 z\u0336\u0336z e\u0301e\u0301e\u0301e\u0301 q\u0323\u0307 fin") }),
            80 },
        { "emoji sequences",
            Json::array({ text(
                "👩‍💻 codes, 🇫🇷🇩🇪 flags, 👍🏽 thumbs, 1️⃣ keys, ❤️ hearts, "
                "👨‍👩‍👧‍👦 families, 🏳️‍🌈 banners") }),
            90 },
        { "letters beyond 16 bits", Json::array({ text("𝒜𝒷𝒸 𠀀𠀁𠀂 𝔘𝔫𝔦𝔠𝔬𝔡𝔢 𝒜-𝒷-𝒸-𝒹 𐐷𐐷 𠀀-𠀁 𝟘𝟙𝟚𝟛 fine") }),
            80 },
        { "runs of several marks and hard breaks",
            Json::array({ text("plain 😀 and "), text("bold😀 words 𝒜𝒜 that", bold), text(" wrap 😀😀 on"),
                { { "type", "hardBreak" } }, text("😀 after a break 😀😀😀"), { { "type", "hardBreak" } },
                text("𝒜 fi fl ffi ligatures 😀 beside") }),
            90 },
    };
}

// The holder owns the surface and the returned reference is good only as long as the holder keeps
// it, so callers declare a fresh holder for each round. A surface already in the holder is
// destroyed.
RichTextSurface& surfaceFor(std::unique_ptr<RichTextSurface>& holder, const Json& doc, double width)
{
    holder = std::make_unique<RichTextSurface>();
    RichTextSurface& surface = *holder;
    richText::RunStyle style;
    style.scale = kScale;
    // A colour that cannot be parsed falls back to black instead of leaving the run without one.
    style.resolveColor = [](const std::string& c) { return parseCssColor(c).value_or(QColor(Qt::black)); };
    surface.setRunStyle(style);
    surface.setContent(doc);
    surface.canvasLayout().setShape(narrowShape(width), kScale, kOrigin);
    // The caret test clicks at viewport coordinates, so the surface must be large enough to
    // contain the middle of each row after scaling.
    surface.resize(500, 700);
    surface.show();
    surface.setFocus();
    return surface;
}

TEST(SurrogateLinesTest, QtLinesHoldTheCanvasLines)
{
    viewtest::ensureApplication();
    // Both alignments run because justification treats a line's closing blank differently, and
    // that must not move a line break.
    for (const Case& c : cases())
        for (const char* align : { "left", "justify" }) {
            const std::string where = std::string(c.name) + ", " + align;
            const Json doc = paragraphOf(align, c.content);
            std::unique_ptr<RichTextSurface> holder;
            RichTextSurface& surface = surfaceFor(holder, doc, c.width);

            textLayout::QtFontMetrics metrics;
            const textLayout::TextMeasure canvas
                = textLayout::measureText(metrics, narrowShape(c.width), doc);
            // Asserted before content[0] is read, since an empty document would make that access
            // invalid.
            ASSERT_EQ(canvas.preprocessedDoc.content.size(), size_t(1)) << where;
            const auto& lines = canvas.preprocessedDoc.content[0].lines;
            ASSERT_GT(lines.size(), size_t(2)) << where << ": the text should wrap";

            const QTextBlock block = surface.document()->begin();
            // The returned rectangle is dropped on purpose: the call is made so that the block is
            // laid out before its QTextLayout is asked for lines.
            surface.canvasLayout().blockBoundingRect(block);
            const QTextLayout* layout = block.layout();
            // This has to stop the test on a mismatch, because the loop below uses the canvas line
            // index with lineAt().
            ASSERT_EQ(size_t(layout->lineCount()), lines.size()) << where;
            for (size_t i = 0; i < lines.size(); ++i) {
                // textStart() and textLength() count UTF-16 units, not characters: "ab😀cd" is six
                // units long, with the emoji at 2 and 3. A line that ended at 3 would leave half a
                // pair on each side, and the comparison would fail.
                const QTextLine line = layout->lineAt(int(i));
                EXPECT_EQ(
                    withoutClosingBlanks(block.text().mid(line.textStart(), line.textLength())).toStdString(),
                    withoutClosingBlanks(QString::fromStdString(lineText(lines[i]))).toStdString())
                    << where << ", line " << i;
            }
        }
}

TEST(SurrogateLinesTest, TheCaretStepsOverTheCanvasLines)
{
    viewtest::ensureApplication();
    for (const Case& c : cases())
        for (const char* align : { "left", "justify" }) {
            const std::string where = std::string(c.name) + ", " + align;
            const Json doc = paragraphOf(align, c.content);
            std::unique_ptr<RichTextSurface> holder;
            RichTextSurface& surface = surfaceFor(holder, doc, c.width);
            // Mouse and key events are sent to a real window, so the test waits until it is
            // exposed before the first click.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&surface));

            textLayout::QtFontMetrics metrics;
            const textLayout::TextMeasure canvas
                = textLayout::measureText(metrics, narrowShape(c.width), doc);
            const auto& lines = canvas.preprocessedDoc.content[0].lines;
            // Sum of the unscaled heights of the rows above. If rows were 20 high, the second
            // would be clicked at (20 + 10) * 1.25 + 2 = 39.5, cut to pixel 39.
            double top = 0;
            for (size_t i = 0; i < lines.size(); ++i) {
                // A click left of the line, in the middle of its row, then Shift+End: the
                // selection is the line as the canvas draws it.
                const QPoint at(
                    int(kOrigin.x()) + 1, int(kOrigin.y() + (top + lines[i]._height / 2) * kScale));
                top += lines[i]._height;
                QTest::mouseClick(surface.viewport(), Qt::LeftButton, Qt::NoModifier, at);
                // Shift+End extends the selection from the clicked caret position to the end of
                // the visual row, not of the paragraph, so one paragraph yields one selection per
                // wrapped line.
                QTest::keyClick(&surface, Qt::Key_End, Qt::ShiftModifier);
                const QString selected = surface.textCursor().selectedText();
                EXPECT_EQ(withoutClosingBlanks(selected).toStdString(),
                    withoutClosingBlanks(QString::fromStdString(lineText(lines[i]))).toStdString())
                    << where << ", line " << i;
            }
            // Down from the start walks line by line to the last one.
            QTest::keyClick(&surface, Qt::Key_Home, Qt::ControlModifier);
            for (size_t i = 1; i < lines.size(); ++i)
                QTest::keyClick(&surface, Qt::Key_Down);
            // Ctrl+Home left the caret at the start of its row and Down keeps that horizontal
            // place, so this selects the last line from its beginning.
            QTest::keyClick(&surface, Qt::Key_End, Qt::ShiftModifier);
            EXPECT_EQ(withoutClosingBlanks(surface.textCursor().selectedText()).toStdString(),
                withoutClosingBlanks(QString::fromStdString(lineText(lines.back()))).toStdString())
                << where << ": the last line, reached by the arrow keys";
        }
}

} // namespace surrogatelines
} // namespace
} // namespace brivo
