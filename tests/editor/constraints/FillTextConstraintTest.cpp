/*
 * Runs the fill-text constraint on a loaded document and checks which words end up in the box.
 * loadBox builds the page, fill assigns the constraint and resolves it in one transaction, and
 * plain reads the text back. The fixed-width canvas lets results be worked out by hand: at font
 * size 10 a line holds width / 5 characters.
 */
#include "engine/editor/constraints/FillTextConstraint.h"

#include "engine/editor/constraints/ConstraintArgs.h"
#include "engine/editor/constraints/PlaceholderText.h"
#include "engine/render/text/RichText.h"
#include "tests/editor/constraints/ConstraintFixture.h"

#include <sstream>

namespace brivo::test {
namespace {

std::vector<std::string> split(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

class FillTextTest : public ConstraintFixture {
protected:
    // A box of the given size; characters are 5 wide, lines 12 high.
    void loadBox(double width, double height, bool wordWrap = false, double fontSize = 10)
    {
        load(R"({"id":"B","type":"Rectangle","left":0,"top":0,"width":)" + std::to_string(width)
            + R"(,"height":)" + std::to_string(height) + R"(,"fontSize":)" + std::to_string(fontSize)
            + R"(,"wordWrap":)" + (wordWrap ? "true" : "false") + R"(,"horzAlign":"left"},
            {"id":"line","type":"Line","path":[[0,0],[10,10]]})");
    }
    std::string plain() { return textLayout::convertTextNodeToString(shape<Box>("B").text); }
    void fill(const std::string& words)
    {
        resolveWith("B", Json { { "id", "fill-text" }, { "text", words } });
    }
};

TEST_F(FillTextTest, RepeatsTheWordsWhileTheyFit)
{
    // The tab row shows that a tab stays part of its word: "a \tb a" is 6 characters, 30 wide, and
    // another " \tb" would make it 45.
    struct Case {
        double width, height;
        const char* text;
        const char* expected;
    } cases[] = {
        { 40, 14, "a b", "a b a b" }, // 35 wide; one more word is 45
        { 45, 14, "a b", "a b a b a" }, // exactly the width still fits
        { 40, 14, " \t a  b \n", "a b a b" }, // trimmed; the empty word adds nothing
        { 40, 14, "a \tb", "a \tb a" }, { 60, 14, "tiny", "tiny tiny" },
        { 3, 14, "a b", "" }, // not even one word
        { 40, 10, "a b", "" }, // a line is 12 high
    };
    for (const Case& c : cases) {
        loadBox(c.width, c.height);
        const std::string before = text();
        fill(c.text);
        EXPECT_EQ(plain(), c.expected) << c.text << " in " << c.width;
        EXPECT_FALSE(resolveOnce("B")) << c.text << ": a second run changes nothing";
        // One undo must take back both the text and the constraints entry that fill assigned, so
        // the idle second run may not leave an undo step of its own.
        transform.undo();
        EXPECT_EQ(text(), before) << c.text;
    }
}

TEST_F(FillTextTest, AnEmptyResultIsOneEmptyParagraphAlignedLikeTheBox)
{
    loadBox(40, 14);
    // Starting from "old" makes the empty result a real change. The 16-character word below needs
    // 80 in a box 40 wide.
    transform.transact(
        [&](Transaction& tx) { tx.assign(obj("B"), "text", convertStringToTextNode("old", "left")); });
    fill("toolongforthebox");
    EXPECT_EQ(shape<Box>("B").text.dump(), convertStringToTextNode("", "left").dump());
}

TEST_F(FillTextTest, WrappedTextStopsAtTheBoxHeight)
{
    loadBox(40, 30, true);
    fill("ab cd");
    const std::vector<std::string> words = split(plain());
    ASSERT_FALSE(words.empty());
    for (size_t i = 0; i < words.size(); ++i)
        EXPECT_EQ(words[i], i % 2 ? "cd" : "ab");
    // Two lines of 12 fit in 30, a third does not.
    EXPECT_LE(canvas.measureText(constraints::textBoxOf(shape<Box>("B"), shape<Box>("B").text)).height, 30);
    // "ab cd ab" is exactly 40 wide, so a line holds three words and a fourth proves wrapping. Two
    // full lines give six; the upper bound leaves slack.
    EXPECT_GT(words.size(), 3u);
    EXPECT_LT(words.size(), 10u);
}

TEST_F(FillTextTest, BlankTextFillsWithThePlaceholderPassage)
{
    const std::string& passage = constraints::placeholderText();
    EXPECT_EQ(passage.size(), 3330u);
    EXPECT_EQ(split(passage).size(), 488u);
    EXPECT_EQ(passage.find("  "), std::string::npos);
    EXPECT_TRUE(passage.starts_with("Lorem ipsum dolor sit amet, consectetur adipiscing elit. "));

    // Every kind of blank, in the test and in the trimming alike.
    for (const char* blank : { "", "   ", "\t", "\n", " \u00a0 " }) {
        // 3000 wide is 600 characters, well short of the passage's 3330, so the result must be a
        // prefix of it.
        loadBox(3000, 14);
        fill(blank);
        const std::string filled = plain();
        EXPECT_GT(filled.size(), 500u) << "blank " << blank;
        EXPECT_TRUE(passage.starts_with(filled)) << "blank " << blank;
    }
    // A box larger than the passage repeats it from the start.
    loadBox(40000, 14);
    // 8000 characters fit here, while the passage twice with a space takes 6661, so the repeat is
    // reached.
    fill("");
    EXPECT_TRUE(plain().starts_with(passage + " Lorem ipsum"));
}

TEST_F(FillTextTest, EndsWhereWordsTakeNoRoom)
{
    // Without a canvas nothing measures, so every word would fit.
    loadBox(10, 10);
    // Written out because resolveWith passes the fixture's canvas. With null, kMaxFillWords is
    // what ends the filling, so the count must equal it.
    transform.transact([&](Transaction& tx) {
        tx.assign(obj("B"), "constraints", Json::parse(R"([{"id":"fill-text","text":"a"}])"));
        operations::resolveAllConstraints(tx, page(), nullptr);
    });
    EXPECT_EQ(split(plain()).size(), static_cast<size_t>(constraints::kMaxFillWords));
}

TEST_F(FillTextTest, OnlyBoxesAreFilled)
{
    loadBox(40, 14);
    const std::string before = text();
    resolveWith("line", Json::parse(R"({"id":"fill-text","text":"a"})"));
    // Removes the entry resolveWith put on the line, which would otherwise make the two texts
    // differ.
    transform.undo();
    EXPECT_EQ(text(), before);
    EXPECT_EQ(canvas.measured, 0);
}

} // namespace
} // namespace brivo::test
