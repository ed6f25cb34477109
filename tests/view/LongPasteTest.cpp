// A long text pasted into the surface is laid out as the canvas lays out the
// same document in one go, and Qt's lines hold exactly the characters the
// canvas puts on each line.
#include "ViewTestApp.h"
#include "engine/render/CssColor.h"
#include "engine/render/text/QtFontMetrics.h"
#include "engine/view/CanvasTextLayout.h"
#include "engine/view/RichTextSurface.h"

#include <QClipboard>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace brivo {
namespace {

// Lines of varied length, some wrapping, some empty, with characters of two and three bytes
// and, when asked, of four.
QString longText(int lines, bool beyond16Bits)
{
    // The accented and Cyrillic letters take two bytes in UTF-8, the long dash three and the emoji
    // four. The emoji is also two units in a QString, so counting in the wrong unit would move the
    // line breaks.
    const char* const words[]
        = { "diagram ", "board-", "élan ", beyond16Bits ? "😀 " : "жук ", "a ", "of ", "the ", "shape— " };
    std::string text;
    for (int i = 0; i < lines; ++i) {
        if (i % 13 == 5) {
            text += '\n';
            continue;
        }
        for (int w = 0; w < 3 + (i * 7) % 23; ++w)
            text += words[(w * 3 + i) % 8];
        text += '\n';
    }
    text += "end";
    return QString::fromStdString(text);
}

// Both the surface and the direct measurement get this same shape, so a difference between them
// can come only from the way the text was laid out.
textLayout::TextShape shape()
{
    textLayout::TextShape s;
    s.wordWrap = true;
    s.innerWidth = 240;
    s.innerHeight = 100;
    s.vertAlign = "top";
    s.fontColor = "#000000";
    s.paragraphSpacing = 0.25;
    return s;
}

std::string lineText(const textLayout::PreprocessedLine& line)
{
    std::string text;
    for (const textLayout::PreprocessedRun& run : line.content)
        text += run.text;
    return text;
}

TEST(LongPasteTest, PastedLinesAreTheCanvasLinesOfTheSameDocument)
{
    viewtest::ensureApplication();
    struct Paste {
        const char* align;
        bool beyond16Bits;
    };
    for (const auto [align, beyond16Bits] :
        { Paste { "left", false }, Paste { "justify", true }, Paste { "left", true } }) {
        const std::string where = std::string(align) + (beyond16Bits ? " beyond 16 bits" : "");
        RichTextSurface surface;
        richText::RunStyle style;
        style.resolveColor
            = [](const std::string& c) { return parseCssColor(c).value_or(QColor(Qt::black)); };
        surface.setRunStyle(style);
        surface.setContent({ { "type", "doc" },
            { "content",
                Json::array({ { { "type", "paragraph" }, { "attrs", { { "textAlign", align } } } } }) } });
        // The 1.25 and the offset go to the surface alone, while measureText below knows nothing
        // of them. The measures can only agree if the surface keeps its own in unscaled shape
        // units.
        surface.canvasLayout().setShape(shape(), 1.25, { 3, 2 });
        surface.resize(400, 300);
        surface.show();
        surface.setFocus();
        const bool left = std::string(align) == "left";
        const QString pasted = longText(1500, beyond16Bits);
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(&surface, Qt::Key_V, Qt::ControlModifier);

        const Json doc = surface.getJSON();
        // The text has 1500 line breaks and closes with a word, so the paste must give 1501
        // paragraphs, the empty lines included.
        ASSERT_EQ(doc["content"].size(), size_t(pasted.count(QLatin1Char('\n')) + 1)) << where;
        // The pasted text starts with a word and ends with one, so trimming takes nothing from it
        // and the whole text is compared.
        EXPECT_EQ(surface.getText(), pasted.trimmed().toStdString()) << where;

        // The measure, line by line, of the document laid out in one go.
        textLayout::QtFontMetrics metrics;
        const textLayout::TextMeasure expected = textLayout::measureText(metrics, shape(), doc);
        const textLayout::TextMeasure& measured = surface.canvasLayout().measure();
        EXPECT_EQ(measured.width, expected.width) << where;
        EXPECT_EQ(measured.height, expected.height) << where;
        EXPECT_EQ(measured.minWidth, expected.minWidth) << where;
        const auto& paragraphs = expected.preprocessedDoc.content;
        ASSERT_EQ(measured.preprocessedDoc.content.size(), paragraphs.size()) << where;
        // Counts the paragraphs that take more than one line. Without the check on it after the
        // loop, a shape too wide to wrap anything would let the comparison of line breaks pass
        // unnoticed.
        int wrapped = 0;
        for (size_t n = 0; n < paragraphs.size(); ++n) {
            const auto& want = paragraphs[n];
            const auto& got = measured.preprocessedDoc.content[n];
            EXPECT_EQ(got._height, want._height) << where << " paragraph " << n;
            ASSERT_EQ(got.lines.size(), want.lines.size()) << where << " paragraph " << n;
            wrapped += want.lines.size() > 1;
            for (size_t i = 0; i < want.lines.size(); ++i) {
                EXPECT_EQ(lineText(got.lines[i]), lineText(want.lines[i])) << where << " " << n << ":" << i;
                EXPECT_EQ(got.lines[i]._width, want.lines[i]._width) << where << " " << n << ":" << i;
                EXPECT_EQ(got.lines[i]._gap, want.lines[i]._gap) << where << " " << n << ":" << i;
            }
        }
        EXPECT_GT(wrapped, 100) << where;

        // Qt's lines, cut when first asked for, hold the characters of the canvas's lines; a
        // justified line drops the blank that closes it, which Qt's line keeps.
        auto closed = [&](std::string text) {
            // Blanks are dropped from both sides of the comparison, and only for justified text;
            // with left alignment the closing blank has to match too.
            while (!left && !text.empty() && text.back() == ' ')
                text.pop_back();
            return text;
        };
        QTextBlock block = surface.document()->begin();
        for (size_t n = 0; n < paragraphs.size(); ++n, block = block.next()) {
            ASSERT_TRUE(block.isValid());
            // Asking for the bounding rectangle is what makes the layout cut this block's lines,
            // so it has to come before the line count is read.
            surface.canvasLayout().blockBoundingRect(block);
            const QTextLayout* layout = block.layout();
            const auto& lines = paragraphs[n].lines;
            // An empty paragraph may have no lines in the measure, but Qt's layout still holds one
            // for the cursor, hence the minimum of one.
            ASSERT_EQ(size_t(layout->lineCount()), std::max<size_t>(lines.size(), 1))
                << where << " paragraph " << n;
            for (size_t i = 0; i < lines.size(); ++i) {
                const QTextLine line = layout->lineAt(int(i));
                // Qt's start and length count 16-bit units, so the piece is cut from the QString
                // first and turned into UTF-8 afterwards, to match the canvas's strings.
                EXPECT_EQ(closed(block.text().mid(line.textStart(), line.textLength()).toStdString()),
                    closed(lineText(lines[i])))
                    << where << " paragraph " << n << " line " << i;
            }
        }
    }
}

} // namespace
} // namespace brivo
