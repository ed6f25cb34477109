#include "tests/editor/constraints/ConstraintFixture.h"

namespace brivo::test {
namespace {

class SetSizeTest : public ConstraintFixture {
protected:
    void SetUp() override
    {
        ConstraintFixture::SetUp();
        load(
            R"({"id":"outer","type":"Rectangle","left":0,"top":0,"width":100,"height":80,"padding":[5,10,5,10],
             "children":[{"id":"inner","type":"Rectangle","left":20,"top":20,"width":10,"height":10}]},
            {"id":"T","type":"Text","left":0,"top":200,"width":40,"height":20,"padding":[2,3,2,3],
             "fontSize":10,"wordWrap":false})");
    }
    // Gives T the text and resolves its entry in the same change.
    void typeText(const std::string& plain, const Json& entry)
    {
        transform.transact([&](Transaction& tx) {
            tx.assign(obj("T"), "text", convertStringToTextNode(plain, "left"));
            tx.assign(obj("T"), "constraints", Json::array({ entry }));
            operations::resolveAllConstraints(tx, page(), &canvas);
        });
    }
};

TEST_F(SetSizeTest, ValueChildrenAndParentModesUndoToTheSameDocument)
{
    struct Case {
        const char* id;
        const char* entry;
        double width, height;
    } cases[] = {
        { "inner", R"({"id":"set-size","width":"value","widthValue":200})", 200, 10 },
        { "inner", R"({"id":"set-size","height":"value","heightValue":50})", 10, 50 },
        { "inner", R"({"id":"set-size","width":"value","widthValue":50,"height":"parent"})", 50, 70 },
        { "inner", R"({"id":"set-size","width":"parent"})", 80, 10 },
        { "inner", R"({"id":"set-size"})", 10, 10 },
        // Either axis on "children" fits both: child 10 x 10 plus the padding.
        { "outer", R"({"id":"set-size","width":"children","height":"ignore"})", 30, 20 },
        { "outer", R"({"id":"set-size","width":"ignore","height":"children"})", 30, 20 },
        // A later step wins on its axis: "children" then overrides the value.
        { "outer", R"({"id":"set-size","width":"value","widthValue":300,"height":"children"})", 30, 20 },
        // A page parent is no box: "parent" keeps the size.
        { "outer", R"({"id":"set-size","width":"parent","height":"parent"})", 100, 80 },
        // Values of the wrong type read as missing.
        { "inner", R"({"id":"set-size","width":"value","widthValue":"7","height":3})", 0, 10 },
    };
    for (const Case& c : cases) {
        const std::string before = text();
        resolveWith(c.id, Json::parse(c.entry));
        EXPECT_EQ(shape(c.id).width, c.width) << c.entry;
        EXPECT_EQ(shape(c.id).height, c.height) << c.entry;
        EXPECT_FALSE(resolveOnce(c.id)) << c.entry << ": a second run changes nothing";
        transform.undo();
        EXPECT_EQ(text(), before) << c.entry;
    }
}

TEST_F(SetSizeTest, NoVisibleChildLogsAndKeepsTheSize)
{
    const std::string before = text();
    resolveWith("inner", Json::parse(R"({"id":"set-size","width":"children"})"));
    EXPECT_EQ(shape("inner").width, 10);
    EXPECT_EQ(loggedTexts(), std::vector<std::string>({ "No visible children" }));
    transform.undo();
    EXPECT_EQ(text(), before);
}

TEST_F(SetSizeTest, TextMinWidthGrowsOnlyWhileTextHeightFollowsBothWays)
{
    // Characters are 5 wide and lines 12 high at size 10; padding 3 + 3 across, 2 + 2 down.
    const Json entry = Json::parse(R"({"id":"set-size","width":"text-min","height":"text"})");
    struct Step {
        const char* text;
        double width, height;
    } steps[] = {
        { "Hi", 40, 16 }, // narrower than the box: it keeps its width
        { "Hello wide world", 86, 16 }, // 80 wide
        { "Hi\nthere", 86, 28 }, // shorter again: the width stays, the height follows
        { "x", 86, 16 },
    };
    const std::string before = text();
    for (const Step& s : steps) {
        typeText(s.text, entry);
        EXPECT_EQ(shape("T").width, s.width) << s.text;
        EXPECT_EQ(shape("T").height, s.height) << s.text;
    }
    for (size_t i = 0; i < std::size(steps); ++i)
        transform.undo();
    EXPECT_EQ(text(), before);
}

TEST_F(SetSizeTest, TextModesFitTheWidestLine)
{
    struct Case {
        const char* entry;
        double width, height;
    } cases[] = {
        // "text" follows the widest line both ways; "text-min" never shrinks.
        { R"({"id":"set-size","width":"text","height":"text-min"})", 31, 20 }, // "Hello" 25 + 6
        { R"({"id":"set-size","width":"text-min","height":"text-min"})", 40, 20 },
        { R"({"id":"set-size","width":"text","height":"ignore"})", 31, 20 },
    };
    for (const Case& c : cases) {
        typeText("Hello", Json::parse(c.entry));
        EXPECT_EQ(shape("T").width, c.width) << c.entry;
        EXPECT_EQ(shape("T").height, c.height) << c.entry;
        transform.undo();
    }
}

TEST_F(SetSizeTest, WithoutACanvasTextMeasuresAsNothing)
{
    transform.transact([&](Transaction& tx) {
        tx.assign(
            obj("T"), "constraints", Json::parse(R"([{"id":"set-size","width":"text","height":"text"}])"));
        operations::resolveAllConstraints(tx, page(), nullptr);
    });
    EXPECT_EQ(shape("T").width, 6);
    EXPECT_EQ(shape("T").height, 4);
}

} // namespace
} // namespace brivo::test
