/*
 * Tests the conversion between the JSON form of rich text and a QTextDocument, in both directions.
 * Documents are loaded with setDocumentJson, read back with documentJson and compared, either with
 * the input or with the normal form it should take. The last test covers the colour and style
 * strings by themselves and needs neither an application nor a document.
 */
#include "engine/view/RichTextDocument.h"

#include "ViewTestApp.h"

#include <QFile>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace brivo {
namespace {

Json readFixture(const char* name)
{
    QFile file(QString(BRIVO_TEST_DATA) + "/" + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return Json::parse(file.readAll().toStdString());
}

// Any colour resolves to black here, so a colour that comes back from a document must have been
// stored beside the resolved one, not worked out from it.
richText::RunStyle style()
{
    richText::RunStyle s;
    s.resolveColor = [](const std::string&) { return QColor(Qt::black); };
    return s;
}

TEST(RichTextDocumentTest, EveryNodeMarkAndAttributeSurvivesTheTrip)
{
    viewtest::ensureApplication();
    const Json doc = readFixture("rich-text-all-kinds.json");
    QTextDocument document;
    richText::setDocumentJson(document, doc, style());
    const Json back = richText::documentJson(document);
    // Comparing indented dumps rather than the values makes a failure show the differing lines of
    // a large document.
    EXPECT_EQ(back.dump(1), doc.dump(1));

    // And again from the result: nothing drifts on a second trip.
    QTextDocument again;
    richText::setDocumentJson(again, back, style());
    EXPECT_EQ(richText::documentJson(again).dump(1), doc.dump(1));
}

TEST(RichTextDocumentTest, ShapeDefaultsAndDegenerateDocuments)
{
    viewtest::ensureApplication();
    struct Case {
        const char* in;
        const char* out;
    };
    // The first case shows that an empty content list and its alignment are kept, while the next
    // two gain a paragraph that has no content key at all. The cases compare parsed values, so
    // spacing in the literals plays no part.
    const Case cases[] = {
        { R"({"type":"doc","content":[{"type":"paragraph","attrs":{"textAlign":"center"},"content":[]}]})",
            R"({"type":"doc","content":[{"type":"paragraph","attrs":{"textAlign":"center"},"content":[]}]})" },
        // A document always keeps one paragraph to type into.
        { R"({"type":"doc","content":[]})", R"({"type":"doc","content":[{"type":"paragraph"}]})" },
        { R"({"type":"doc"})", R"({"type":"doc","content":[{"type":"paragraph"}]})" },
        // Unknown nodes take no space and are not kept.
        { R"({"type":"doc","content":[{"type":"image"},{"type":"paragraph","content":[{"type":"text","text":"x"},{"type":"mention"}]}]})",
            R"({"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":"x"}]}]})" },
        // Adjacent runs with the same marks are one run.
        { R"({"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":"a"},{"type":"text","text":"b"}]}]})",
            R"({"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":"ab"}]}]})" },
    };
    for (const Case& c : cases) {
        QTextDocument document;
        richText::setDocumentJson(document, Json::parse(c.in), style());
        EXPECT_EQ(richText::documentJson(document), Json::parse(c.out)) << c.in;
    }
}

TEST(RichTextDocumentTest, ColourTokensAndStyles)
{
    struct Case {
        const char* style;
        const char* color;
    };
    // Leading blanks and a surrounding quote are skipped before the variable is recognised. Only
    // the colors prefix followed by a name becomes a token: another variable, or the prefix with
    // nothing after it, comes back unchanged, as do plain colours.
    const Case read[] = {
        { "var(--colors-blue9)", "$blue9" },
        { "  var(--colors-red10)", "$red10" },
        { "\"var(--colors-slate2)\"", "$slate2" },
        { "#ff0000", "#ff0000" },
        { "rgb(1, 2, 3)", "rgb(1, 2, 3)" },
        { "var(--other)", "var(--other)" },
        { "var(--colors-)", "var(--colors-)" },
        { "", "" },
    };
    for (const Case& c : read)
        EXPECT_EQ(richText::colorFromStyle(c.style), c.color) << c.style;
    // This is the way back from the cases above: a token turns into its variable again, while a
    // plain colour is written as it is.
    EXPECT_EQ(richText::styleForTextStyle("color", "$blue9"), "color: var(--colors-blue9)");
    EXPECT_EQ(richText::styleForTextStyle("color", "#123456"), "color: #123456");
    EXPECT_EQ(richText::styleForTextStyle("fontSize", "20px"), "font-size: 20px");
    EXPECT_EQ(richText::styleForTextStyle("fontWeight", "700"), "font-weight: 700");
    // A null value means the attribute is not set, so it yields no declaration at all, not one
    // with an empty value.
    EXPECT_EQ(richText::styleForTextStyle("color", nullptr), "");
}

} // namespace
} // namespace brivo
