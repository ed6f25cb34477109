/*
 * Checks that a text setting changes both the shape's own field and the rich text JSON inside it.
 * Each edit runs through the fixture as one action, is inspected in the live shape, and is then
 * undone against the text saved by load. A line serves as the shape that has no text to style.
 */
#include "OperationsFixture.h"
#include "engine/model/operations/Operations.h"
#include "engine/model/shapes/Box.h"

namespace brivo {
namespace {

using namespace operations;

class TextOperationsTest : public test::OperationsFixture {
protected:
    void SetUp() override
    {
        // The runs differ on purpose: one has a coloured textStyle beside bold, one a textStyle
        // without attrs, and the run in the list has no marks. The nested paragraph has textAlign
        // null, which still counts as having it.
        load(R"([{"id":"P","type":"Page","children":[
            {"id":"T","type":"Rectangle","horzAlign":"left","text":{"type":"doc","content":[
              {"type":"paragraph","attrs":{"textAlign":"left"},"content":[
                {"type":"text","text":"a","marks":[{"type":"textStyle","attrs":{"color":"red"}},{"type":"bold"}]},
                {"type":"text","text":"b","marks":[{"type":"textStyle"}]}]},
              {"type":"bulletList","content":[{"type":"listItem","content":[
                {"type":"paragraph","attrs":{"textAlign":null},"content":[{"type":"text","text":"c"}]}]}]}]}},
            {"id":"L","type":"Line","path":[[0,0],[1,1]]}]}])");
    }
    // This refers into the live shape, so call it again after an edit or an undo instead of
    // keeping the reference.
    const Json& richText() { return as<Box>("T").text; }
    const Json& run(size_t i) { return richText()["content"][0]["content"][i]; }
};

TEST_F(TextOperationsTest, AlignmentReachesEveryNodeThatHasIt)
{
    EXPECT_TRUE(edit([&](Transaction& tx) { return setHorzAlign(tx, get("T"), "right"); }));
    EXPECT_EQ(as<Box>("T").horzAlign, "right");
    EXPECT_EQ(richText()["content"][0]["attrs"]["textAlign"], "right");
    const Json& nested = richText()["content"][1]["content"][0]["content"][0];
    EXPECT_EQ(nested["attrs"]["textAlign"], "right");
    // The list had no attrs, and alignment must not create them.
    EXPECT_FALSE(richText()["content"][1].contains("attrs"));
    expectUndoRestores();
}

TEST_F(TextOperationsTest, StylesReachEveryTextStyleMark)
{
    // The field and the mark can differ in name and form: size 24.5 is a number in the field but
    // "24.5px" in the mark.
    struct Case {
        const char* name;
        std::function<bool(Transaction&, const ObjPtr&)> op;
        const char* field;
        Json fieldValue;
        const char* attribute;
        Json markValue;
    };
    const Case cases[] = {
        { "size", [](auto& tx, auto& b) { return setFontSize(tx, b, 24.5); }, "fontSize", 24.5, "fontSize",
            "24.5px" },
        { "family", [](auto& tx, auto& b) { return setFontFamily(tx, b, "Newsreader"); }, "fontFamily",
            "Newsreader", "fontFamily", "Newsreader" },
        { "colour", [](auto& tx, auto& b) { return setFontColor(tx, b, "$blue9"); }, "fontColor", "$blue9",
            "color", "$blue9" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(edit([&](Transaction& tx) { return c.op(tx, get("T")); }));
        EXPECT_EQ(get("T")->getField(c.field), c.fieldValue);
        EXPECT_EQ(run(0)["marks"][0]["attrs"][c.attribute], c.markValue);
        EXPECT_EQ(run(0)["marks"][1], Json::parse(R"({"type":"bold"})"));
        // This mark started without attrs, so the operation has to add them.
        EXPECT_EQ(run(1)["marks"][0]["attrs"][c.attribute], c.markValue);
        EXPECT_FALSE(richText()["content"][1]["content"][0]["content"][0]["content"][0].contains("marks"));
        expectUndoRestores();
        // This edit is not undone, so the comparison after the loop also shows that a refused edit
        // leaves no trace.
        EXPECT_FALSE(edit([&](Transaction& tx) { return c.op(tx, get("L")); }));
    }
    EXPECT_EQ(text(), before);
}

} // namespace
} // namespace brivo
