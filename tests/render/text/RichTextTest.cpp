/*
 * Checks the helpers that turn plain text into a document tree and back, cut it into pieces, walk
 * its nodes and work out the font of a run. Nothing is measured or painted, so no font or
 * application object is needed. convertStringToTextNode builds the input for several of the other
 * tests, so a fault in it shows in their results as well. The tests share no state and can run in
 * any order.
 */
#include "engine/render/text/RichText.h"

#include "engine/render/text/TextLayout.h"

#include <gtest/gtest.h>

namespace brivo::textLayout {
namespace {

TEST(SplitWords, CutsAfterBlanksAndHyphens)
{
    // A blank or hyphen stays at the end of the piece it closes, so the pieces joined together
    // give the text back. Each leading blank is a piece of its own, and a closing blank leaves no
    // empty piece after it.
    struct Case {
        std::string text;
        std::vector<std::string> pieces;
    } cases[] = {
        { "", {} },
        { "one", { "one" } },
        { "a-b", { "a-", "b" } },
        { "two words", { "two ", "words" } },
        { "ends with ", { "ends ", "with " } },
        { "  x", { " ", " ", "x" } },
        { "well-known fact-", { "well-", "known ", "fact-" } },
        { "héllo wörld", { "héllo ", "wörld" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitWords(c.text), c.pieces) << c.text;
}

TEST(StripUnit, PixelTextsAndNumbers)
{
    // -1 stands for a value that cannot be read as pixels. Only a number or a number followed by
    // px is taken: other units, a bare px, booleans and arrays are refused and not converted.
    struct Case {
        Json value;
        double expected;
    } cases[] = {
        { "12px", 12 },
        { 12, 12 },
        { "1em", -1 },
        { "20.5px", 20.5 },
        { "px", -1 },
        { "abcpx", -1 },
        { nullptr, -1 },
        { true, -1 },
        { Json::array({ 12 }), -1 },
        { 0.5, 0.5 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(stripUnit(c.value), c.expected) << c.value.dump();
}

TEST(ConvertStringToTextNode, EmptyTextIsTheDefaultBoxText)
{
    // Comparing the dump pins the order of the keys as well as their values.
    EXPECT_EQ(convertStringToTextNode("", "center").dump(),
        R"({"type":"doc","content":[{"type":"paragraph","attrs":{"textAlign":"center"},"content":[]}]})");
}

TEST(ConvertStringToTextNode, OneParagraphPerLine)
{
    // The blank line in the middle becomes a paragraph with no content key at all, while a wholly
    // empty text gives one with an empty content array. Code that reads content must cope with
    // both.
    Json doc = convertStringToTextNode("a\n\nb");
    EXPECT_EQ(doc.dump(),
        R"({"type":"doc","content":[)"
        R"({"type":"paragraph","attrs":{"textAlign":"left"},"content":[{"type":"text","text":"a"}]},)"
        R"({"type":"paragraph","attrs":{"textAlign":"left"}},)"
        R"({"type":"paragraph","attrs":{"textAlign":"left"},"content":[{"type":"text","text":"b"}]}]})");
}

TEST(ConvertStringToTextNode, RoundTripsThroughPlainText)
{
    const char* texts[]
        = { "", "hello", "two words", "line one\nline two", "a\n\nb", "  x y  ", "ünïcödé — ok" };
    for (const char* text : texts)
        EXPECT_EQ(convertTextNodeToString(convertStringToTextNode(text)), trimWhiteSpace(text)) << text;
    // Inner blank lines and inner spacing survive; only the ends are trimmed as a whole text.
    EXPECT_EQ(convertTextNodeToString(convertStringToTextNode("a\n\nb")), "a\n\nb");
}

TEST(ConvertTextNodeToString, ListsAndBreaks)
{
    auto item = [](const char* text) {
        return Json {
            { "type", "listItem" },
            { "content",
                { { { "type", "paragraph" }, { "content", { { { "type", "text" }, { "text", text } } } } } } }
        };
    };
    // The ordered list starts at 3, yet its items come out as 1 and 2: the plain text counts from
    // one whatever the start says. The break at the end leaves no trailing newline, and the
    // mention node adds nothing.
    Json doc = { { "type", "doc" },
        { "content",
            { { { "type", "orderedList" }, { "attrs", { { "start", 3 } } },
                  { "content", { item("x"), item("y") } } },
                { { "type", "bulletList" }, { "content", { item("z") } } },
                { { "type", "paragraph" },
                    { "content",
                        { { { "type", "text" }, { "text", "p" } }, { { "type", "hardBreak" } },
                            { { "type", "mention" } } } } } } } };
    EXPECT_EQ(convertTextNodeToString(doc), "1 x\n2 y\n- z\np");
    // A bare string is returned as it stands. Any other value that is not a node, or a content
    // that is not an array, gives empty text and no error.
    EXPECT_EQ(convertTextNodeToString(Json("plain")), "plain");
    EXPECT_EQ(convertTextNodeToString(Json(42)), "");
    EXPECT_EQ(convertTextNodeToString(Json { { "type", "doc" }, { "content", "bad" } }), "");
}

TEST(VisitTextNodes, DepthFirstInOrder)
{
    Json doc = convertStringToTextNode("a\nb");
    std::vector<std::string> seen;
    // A parent is visited before its children, and siblings in document order.
    visitTextNodes(doc, [&](const Json& node) {
        seen.push_back(node["type"].get<std::string>()
            + (node.contains("text") ? ":" + node["text"].get<std::string>() : ""));
    });
    EXPECT_EQ(seen, (std::vector<std::string> { "doc", "paragraph", "text:a", "paragraph", "text:b" }));

    // With a visitor that takes a mutable node the same walk edits the document in place.
    visitTextNodes(doc, [](Json& node) {
        if (node.contains("text"))
            node["text"] = node["text"].get<std::string>() + "!";
    });
    EXPECT_EQ(convertTextNodeToString(doc), "a!\nb!");
}

TEST(ExtractTextFromShapes, JoinsNonEmptyTexts)
{
    Json a = convertStringToTextNode("  first ");
    Json empty = convertStringToTextNode("");
    Json b = convertStringToTextNode("second\nline");
    // Null entries and blank texts are skipped without leaving a gap. The others are trimmed and
    // joined by one space, while a newline inside a text stays.
    const Json* texts[] = { &a, &empty, nullptr, &b };
    EXPECT_EQ(extractTextFromShapes(texts), "first second\nline");
}

TEST(GetTextNodeFont, MarksApplyInOrder)
{
    FontSettings base { "Inter", 16, "$foreground", "400", "normal" };
    // An unreadable size such as 1em comes through as -1 and does not fall back to the base's 16,
    // so it is the font metrics that later refuse it. In the last case the second textStyle resets
    // the colour to the base, but the weight of 300 from the first one stays.
    struct Case {
        Json marks;
        FontSettings expected;
    } cases[] = {
        { Json(), base },
        { Json::array({ { { "type", "bold" } } }), { "Inter", 16, "$foreground", "700", "normal" } },
        { Json::array({ { { "type", "italic" } }, { { "type", "underline" } } }),
            { "Inter", 16, "$foreground", "400", "italic" } },
        { Json::array({ { { "type", "textStyle" },
              { "attrs",
                  { { "fontFamily", "Tessaline" }, { "fontSize", "20px" }, { "color", "$red9" },
                      { "fontWeight", "700" } } } } }),
            { "Tessaline", 20, "$red9", "700", "normal" } },
        { Json::array({ { { "type", "textStyle" }, { "attrs", { { "fontSize", "1em" } } } } }),
            { "Inter", -1, "$foreground", "400", "normal" } },
        // textStyle without a weight, then bold: bold.
        { Json::array({ { { "type", "textStyle" },
                            { "attrs", { { "color", "#ff0000" }, { "fontWeight", nullptr } } } },
              { { "type", "bold" } } }),
            { "Inter", 16, "#ff0000", "700", "normal" } },
        // A later textStyle falls back to the base, not to the earlier mark.
        { Json::array(
              { { { "type", "textStyle" }, { "attrs", { { "color", "#ff0000" }, { "fontWeight", 300 } } } },
                  { { "type", "textStyle" }, { "attrs", { { "fontFamily", "Archivo" } } } } }),
            { "Archivo", 16, "$foreground", "300", "normal" } },
    };
    for (const Case& c : cases) {
        Json node = { { "type", "text" }, { "text", "x" } };
        // The first case leaves the key out entirely, as an unmarked run has none.
        if (!c.marks.is_null())
            node["marks"] = c.marks;
        FontSettings f = getTextNodeFont(node, base);
        EXPECT_EQ(f.fontFamily, c.expected.fontFamily) << c.marks.dump();
        EXPECT_EQ(f.fontSize, c.expected.fontSize) << c.marks.dump();
        EXPECT_EQ(f.fontColor, c.expected.fontColor) << c.marks.dump();
        EXPECT_EQ(f.fontWeight, c.expected.fontWeight) << c.marks.dump();
        EXPECT_EQ(f.fontStyle, c.expected.fontStyle) << c.marks.dump();
    }
    EXPECT_EQ(toCssFont(base), "normal 400 16px \"Inter\"");
}

} // namespace
} // namespace brivo::textLayout
