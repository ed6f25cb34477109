// A long document laid out in pieces on several threads comes out exactly as
// laid out in one go: every line, run and measure, with the real faces too.

#include "FakeTextRecorder.h"
#include "TestFonts.h"
#include "engine/render/text/FixedFontMetrics.h"
#include "engine/render/text/QtFontMetrics.h"
#include "engine/render/text/TextLayout.h"
#include "engine/render/text/TextRender.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace brivo::textLayout {
namespace {

// Without marks the key is left out, so the node looks like a plain run and not like one with null
// marks.
Json text(const std::string& t, Json marks = nullptr)
{
    Json node = { { "type", "text" }, { "text", t } };
    if (!marks.is_null())
        node["marks"] = std::move(marks);
    return node;
}

// Attributes not given are written as null instead of being left out, which the font lookup must
// read as "use the base". The colour is always null, since it has no part in measuring.
Json textStyle(Json size, Json family = nullptr, Json weight = nullptr)
{
    return Json::array({ { { "type", "textStyle" },
        { "attrs",
            { { "fontSize", size }, { "fontFamily", family }, { "color", nullptr },
                { "fontWeight", weight } } } } });
}

// Null content leaves the key out, while an empty array is kept. longDocument uses both forms, as
// the layout has to accept either.
Json paragraph(const char* align, Json content)
{
    Json node = { { "type", "paragraph" }, { "attrs", { { "textAlign", align } } } };
    if (!content.is_null())
        node["content"] = std::move(content);
    return node;
}

Json item(Json blocks)
{
    return { { "type", "listItem" }, { "content", std::move(blocks) } };
}

// Blocks of every kind the layout treats apart, in turn: aligned and justified words,
// marks and fonts that change the measure, hard breaks, empty paragraphs, nested lists,
// a word wider than the box and a node the layout does not know.
Json longDocument(size_t blocks)
{
    static const char* const aligns[] = { "left", "center", "right", "justify" };
    static const std::string words[] = { "diagram ", "board-", "shape ", "a ", "of ", "the ", "élan ", "😀 " };
    Json content = Json::array();
    // The loop runs on the number of blocks, not on i, because the case of the empty paragraphs
    // adds two at once. Nine steps therefore give ten blocks, and the result can exceed the
    // requested number by one when that case comes last.
    for (size_t i = 0; content.size() < blocks; ++i) {
        std::string line;
        // Lines have 6 to 16 words. Stepping by 5 through eight words reaches each before
        // repeating, and i shifts the start: for i = 0 the picks are 0, 5, 2, 7, 4, 1.
        for (size_t w = 0; w < 6 + i % 11; ++w)
            line += words[(w * 5 + i) % 8];
        // Four alignments against nine kinds of block share no factor, so after 36 steps, or 40
        // blocks, every kind has met every alignment. Even the short document of 40 blocks covers
        // them all.
        const char* align = aligns[i % 4];
        switch (i % 9) {
        case 0:
        case 1:
            content.push_back(paragraph(align, Json::array({ text(line) })));
            break;
        case 2:
            content.push_back(paragraph(align,
                Json::array({ text(line, Json::array({ { { "type", "bold" } } })), text(" then "),
                    text(line, Json::array({ { { "type", "italic" } }, { { "type", "underline" } } })),
                    text(line, textStyle("24px", "Tessaline", "700")) })));
            break;
        case 3:
            // The paragraph opens with a break and has two in a row further on, so it holds lines
            // without any text, whose height cannot come from a run of their own.
            content.push_back(paragraph(align,
                Json::array({ { { "type", "hardBreak" } }, text(line), { { "type", "hardBreak" } },
                    { { "type", "hardBreak" } }, text(line, Json::array({ { { "type", "strike" } } })) })));
            break;
        case 4:
            content.push_back(paragraph(align, nullptr));
            content.push_back(paragraph(align, Json::array()));
            break;
        case 5:
            // The second item holds a paragraph and then an ordered list starting at 3, so
            // numbering and indent are also worked out one level down.
            content.push_back({ { "type", "bulletList" },
                { "content",
                    Json::array({ item(Json::array({ paragraph(align, Json::array({ text(line) })) })),
                        item(Json::array({ paragraph(align, Json::array({ text("nested") })),
                            { { "type", "orderedList" }, { "attrs", { { "start", 3 } } },
                                { "content",
                                    Json::array({ item(Json::array({ paragraph(
                                                      align, Json::array({ text(line + line) })) })),
                                        item(Json::array({ paragraph(
                                            align, Json::array({ text("x") })) })) }) } } })) }) } });
            break;
        case 6:
            content.push_back(paragraph(
                align, Json::array({ text("Supercalifragilisticexpialidocious-and-on-and-on " + line) })));
            break;
        case 7:
            content.push_back({ { "type", "horizontalRule" } });
            break;
        default:
            // Two sizes stand side by side here, 9.5px and the shape's own, so a line can mix runs
            // of different ascent and descent.
            content.push_back(paragraph(align, Json::array({ text(line, textStyle("9.5px")), text(line) })));
        }
    }
    return { { "type", "doc" }, { "content", content } };
}

// The wrapped shape comes first and the other last. Tests below pick them with front() and back(),
// so the order matters.
std::vector<TextShape> shapes()
{
    TextShape wrapped;
    wrapped.wordWrap = true;
    wrapped.innerWidth = 180;
    wrapped.paragraphSpacing = 0.5;
    TextShape plain;
    plain.fontSize = 13;
    plain.lineHeight = 0.8;
    plain.fontWeight = 700;
    plain.innerWidth = 300;
    return { wrapped, plain };
}

// The first difference between two laid-out nodes, or nothing.
std::string difference(const PreprocessedTextNode& a, const PreprocessedTextNode& b, const std::string& at)
{
    std::ostringstream out;
    // Seventeen digits are enough to tell any two doubles apart, so a difference in the last bit
    // is visible in the message.
    out.precision(17);
    // Writes a message only when the values differ and returns true then, so a chain of these
    // joined by || stops at the first difference and reports that one alone.
    auto differs = [&](const char* what, const auto& x, const auto& y) {
        if (x == y)
            return false;
        out << at << " " << what << ": " << x << " vs " << y;
        return true;
    };
    // Numbers are compared exactly, with no tolerance. The sizes of content and lines are part of
    // this chain, so the loops below can index b by the positions of a without running past its
    // end.
    if (differs("type", a.type, b.type) || differs("attrs", a.attrs.dump(), b.attrs.dump())
        || differs("_width", a._width, b._width) || differs("_height", a._height, b._height)
        || differs("_minWidth", a._minWidth, b._minWidth) || differs("_list", a._list, b._list)
        || differs("_order", a._order, b._order)
        || differs("untouched", a.untouched.dump(), b.untouched.dump())
        || differs("children", a.content.size(), b.content.size())
        || differs("lines", a.lines.size(), b.lines.size()))
        return out.str();
    for (size_t i = 0; i < a.lines.size(); ++i) {
        const PreprocessedLine& x = a.lines[i];
        const PreprocessedLine& y = b.lines[i];
        const std::string line = at + " line " + std::to_string(i);
        out.str("");
        if (differs("_width", x._width, y._width) || differs("_height", x._height, y._height)
            || differs("_ascent", x._ascent, y._ascent) || differs("_descent", x._descent, y._descent)
            || differs("_align", x._align, y._align) || differs("_gap", x._gap, y._gap)
            || differs("_spaceSum", x._spaceSum, y._spaceSum) || differs("_last", x._last, y._last)
            || differs("runs", x.content.size(), y.content.size()))
            return line + ": " + out.str();
        for (size_t r = 0; r < x.content.size(); ++r) {
            const PreprocessedRun& p = x.content[r];
            const PreprocessedRun& q = y.content[r];
            // The CSS form of a font carries no colour, so the colour is compared separately.
            // Without that, two runs that differ only in colour would pass as equal.
            if (differs("text", p.text, q.text) || differs("marks", p.marks.dump(), q.marks.dump())
                || differs("font", toCssFont(p.font), toCssFont(q.font))
                || differs("colour", p.font.fontColor, q.font.fontColor)
                || differs("underline", p.underline, q.underline) || differs("strike", p.strike, q.strike)
                || differs("_width", p._width, q._width) || differs("_height", p._height, q._height)
                || differs("_ascent", p._ascent, q._ascent) || differs("_descent", p._descent, q._descent)
                || differs("_spaces", p._spaces, q._spaces)
                || differs("_spaceWidth", p._spaceWidth, q._spaceWidth) || differs("_gap", p._gap, q._gap))
                return line + " run " + std::to_string(r) + ": " + out.str();
        }
    }
    // Children are compared in order and each adds its index to the path, so a message starting
    // with doc/3/0 points to the first child of the fourth block.
    for (size_t i = 0; i < a.content.size(); ++i) {
        std::string d = difference(a.content[i], b.content[i], at + "/" + std::to_string(i));
        if (!d.empty())
            return d;
    }
    return {};
}

// The totals are compared exactly, as the pieces must add up to the very same doubles. The last
// check prints where the first difference lies, which the totals cannot show.
void expectSameMeasure(const TextMeasure& whole, const TextMeasure& pieces, const std::string& name)
{
    EXPECT_EQ(whole.width, pieces.width) << name;
    EXPECT_EQ(whole.height, pieces.height) << name;
    EXPECT_EQ(whole.minWidth, pieces.minWidth) << name;
    EXPECT_EQ(whole.lineHeight, pieces.lineHeight) << name;
    EXPECT_EQ(difference(whole.preprocessedDoc, pieces.preprocessedDoc, "doc"), "") << name;
}

using Maker = std::function<std::unique_ptr<FontMetrics>()>;

TEST(TextLayoutInPieces, RealFacesMeasureOnEveryThreadAsInOneGo)
{
    ASSERT_GT(testing::loadTestFonts(), 0) << "font packages missing: run scripts/setup";
    // Short documents go in one go; long ones in pieces, over the threads there are.
    for (const size_t blocks : { size_t(40), size_t(3000) }) {
        const Json doc = longDocument(blocks);
        for (const TextShape& shape : shapes()) {
            const std::string name
                = std::to_string(blocks) + " blocks, wrap " + std::to_string(shape.wordWrap);
            QtFontMetrics whole;
            const TextMeasure expected = measureText(whole, shape, doc);
            // Guards against two empty layouts passing as equal.
            ASSERT_GT(expected.height, 0) << name;
            // The same object serves both calls below, so the second one starts with whatever font
            // and cached measures the first left in it.
            QtFontMetrics own;
            const Maker maker = [] { return std::make_unique<QtFontMetrics>(); };
            expectSameMeasure(expected, measureTextInPieces(own, maker, shape, doc), name);
            // Again, with every thread's measurements cached from the first time.
            expectSameMeasure(expected, measureTextInPieces(own, maker, shape, doc), name + ", again");
        }
    }
}

TEST(TextLayoutInPieces, HelpersWithoutMetricsLeaveTheirShareToTheOthers)
{
    const Json doc = longDocument(2000);
    const TextShape shape = shapes().front();
    FixedFontMetrics whole(0.5, 0.8, 0.2, 1.3);
    const TextMeasure expected = measureText(whole, shape, doc);
    // The makers cover a working one, one that returns null and one that throws. None of these may
    // change the result or let an exception out of measureTextInPieces.
    const std::vector<std::pair<const char*, Maker>> makers = {
        { "fixed", [] { return std::make_unique<FixedFontMetrics>(0.5, 0.8, 0.2, 1.3); } },
        { "none", [] { return std::unique_ptr<FontMetrics>(); } },
        { "throws", []() -> std::unique_ptr<FontMetrics> { throw std::runtime_error("no metrics"); } },
    };
    for (const auto& [name, maker] : makers) {
        // The four numbers must match those of the metrics used for the expected layout and of the
        // first maker, or the widths would differ for reasons that have nothing to do with the
        // pieces.
        FixedFontMetrics own(0.5, 0.8, 0.2, 1.3);
        expectSameMeasure(expected, measureTextInPieces(own, maker, shape, doc), name);
        // Left in the font the document set last, as a layout in one go leaves them.
        EXPECT_EQ(own.textMetric("probe").width, whole.textMetric("probe").width) << name;
    }
}

TEST(TextLayoutInPieces, AFontTheMetricsRefuseMeasuresInTheFontBeforeIt)
{
    // A size the metrics refuse keeps the size set last, here the run of the block before:
    // only a layout from the document's start knows it, wherever a piece begins.
    Json doc = longDocument(2000);
    Json& content = doc["content"];
    // Pairs of blocks are replaced at every 37th position, a step that does not line up with round
    // piece sizes. The block before sets a size that varies with i, 11px at i = 1 and 18px at i =
    // 38, so taking the size from a wrong pair gives a different width.
    for (size_t i = 1; i < content.size(); i += 37) {
        content[i - 1] = paragraph(
            "left", Json::array({ text("before", textStyle(std::to_string(10 + i % 30) + "px")) }));
        content[i] = paragraph("left", Json::array({ text("refused size", textStyle("1em")) }));
    }
    // The first block's size is refused too: it measures in the font the metrics came with.
    content[0] = paragraph("left", Json::array({ text("first", textStyle("1em")) }));
    const TextShape shape = shapes().back();
    FixedFontMetrics whole;
    // The starting font is an input to this layout: block 0 is refused, and so is block 1 from the
    // first pair, so both measure at 40px. The metrics from the maker below are not given this
    // font, so it has to come from the caller's own.
    whole.setFont("normal 400 40px \"Inter\"");
    const TextMeasure expected = measureText(whole, shape, doc);
    FixedFontMetrics own;
    own.setFont("normal 400 40px \"Inter\"");
    expectSameMeasure(expected,
        measureTextInPieces(
            own, [] { return std::make_unique<FixedFontMetrics>(); }, shape, doc),
        "refused");
    // The caller's metrics must also end in the font that a layout in one go leaves, even though
    // other threads may have laid out the last blocks.
    EXPECT_EQ(own.textMetric("probe").width, whole.textMetric("probe").width);
}

TEST(TextLayoutInPieces, RunsPaintInTheirOwnFontsOneAfterAnother)
{
    // Runs in turn in the same font, another size, family, weight or style: each is drawn
    // in its own, the colour aside.
    const Json runs
        = Json::array({ text("a"), text("b"), text("c", textStyle("20px")), text("d", textStyle("20px")),
            text("e", textStyle("20px", "Tessaline")), text("f", Json::array({ { { "type", "bold" } } })),
            text("g", Json::array({ { { "type", "italic" } } })), text("h") });
    TextShape shape;
    shape.innerWidth = 400;
    shape.text = { { "type", "doc" }, { "content", Json::array({ paragraph("left", runs) }) } };
    testing::FakeTextRecorder recorder;
    renderTextShape(recorder, shape);
    const std::vector<testing::TextOp> ops = recorder.texts();
    // One text is drawn for each run, so neighbours in the same font, such as a and b, are not
    // joined. The indexing below depends on this.
    ASSERT_EQ(ops.size(), runs.size());
    for (size_t i = 0; i < ops.size(); ++i) {
        EXPECT_EQ(ops[i].text, runs[i]["text"]);
        // The expected font is worked out from each run and the shape's base alone. The last run
        // is unmarked, so it must return to the base after the italic one before it.
        EXPECT_EQ(ops[i].font, toCssFont(getTextNodeFont(runs[i], shape.font()))) << ops[i].text;
    }
}

// The fonts opened on a worker as a program starts, while the GUI thread
// already measures and paints text: the same measures and pixels as fonts
// opened by the GUI thread itself.
QImage paintedText(const QFont& font, const QString& text)
{
    QImage image(160, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont small = font;
    // fontFromCss returns fonts at the reference size, which would not fit this image, so all are
    // painted at 20px whatever their CSS says. The text sits on a baseline at y = 40.
    small.setPixelSize(20);
    painter.setFont(small);
    painter.drawText(QPointF(4, 40), text);
    return image;
}

TEST(FontsAheadTest, TextMeasuredAndPaintedMeanwhileIsTheSameAsAfter)
{
    const std::vector<std::string> fonts = { "normal 400 16px \"Inter\"", "normal 400 13px sans-serif",
        "italic 700 20px serif", "normal 400 16px monospace" };
    const std::vector<std::string> texts = { "Box 1", "Wide words of a label", "0123456789", "" };
    // Called twice on purpose, as is the wait further down: a repeated call must do no harm.
    prepareFontsAhead();
    prepareFontsAhead();
    std::vector<double> widths;
    std::vector<QImage> images;
    for (const std::string& css : fonts) {
        // The result is used without a check, so each CSS string in the list has to be one that
        // fontFromCss accepts. Three of them name generic families, which Qt matches to whatever
        // the system offers.
        const QFont font = fontFromCss(css)->font;
        for (const std::string& text : texts) {
            widths.push_back(QFontMetricsF(font).horizontalAdvance(QString::fromStdString(text)));
            images.push_back(paintedText(font, QString::fromStdString(text)));
        }
    }
    waitForFontsAhead();
    waitForFontsAhead();
    // Results were stored font by font and text by text, so this pass has to walk the two lists in
    // the same order for i to find its counterpart.
    size_t i = 0;
    for (const std::string& css : fonts) {
        const QFont font = fontFromCss(css)->font;
        for (const std::string& text : texts) {
            // Widths and pixels must match exactly, since a font that resolved differently while
            // the worker was still busy could be off by only a little.
            EXPECT_EQ(QFontMetricsF(font).horizontalAdvance(QString::fromStdString(text)), widths[i])
                << css << " " << text;
            EXPECT_EQ(paintedText(font, QString::fromStdString(text)), images[i]) << css << " " << text;
            ++i;
        }
    }
}

// Only the GUI thread starts it; another thread's wait returns at once.
TEST(FontsAheadTest, OtherThreadsNeitherStartNorBlock)
{
    std::thread other([] {
        prepareFontsAhead();
        waitForFontsAhead();
        // Measuring has to work on this thread too, although it prepared nothing and waited for
        // nothing.
        EXPECT_GT(advanceAtReferenceSize("normal 400 16px \"Inter\"", "Box 1").width, 0);
    });
    // If the wait did block, the test would hang here instead of failing with a message. The join
    // also keeps the thread from outliving the test.
    other.join();
}

} // namespace
} // namespace brivo::textLayout
