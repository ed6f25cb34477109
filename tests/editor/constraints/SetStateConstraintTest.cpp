/*
 * Runs set-state-from-property entries, which take a property's value, pass it through an optional
 * expression and assign it to a field of the shape itself or of a shape found by a query. A value
 * that does not fit the field is logged and the field keeps what it had. The tests share the shape
 * S; after the table of plain cases they cover a script that fails, one that reads the shape and
 * one that never ends.
 */
#include "tests/editor/constraints/ConstraintFixture.h"

namespace brivo::test {
namespace {

class SetStateTest : public ConstraintFixture {
protected:
    void SetUp() override
    {
        ConstraintFixture::SetUp();
        // list and flags are declared as strings but hold arrays, so the cases show that the value
        // counts and not the declared type. child and line have names for queries to find, and
        // child's right alignment reappears in the text it is given.
        load(
            R"({"id":"S","type":"Rectangle","left":0,"top":0,"width":40,"height":20,"opacity":0.8,"properties":[
              {"name":"on","type":"boolean","value":true},{"name":"off","type":"boolean","value":false},
              {"name":"word","type":"string","value":"yes"},{"name":"fs","type":"string","value":"dots"},
              {"name":"greeting","type":"string","value":"Hello"},{"name":"list","type":"string","value":[1,2,3]},
              {"name":"flags","type":"string","value":[true,false,true,false]}],
             "children":[{"id":"child","type":"Rectangle","name":"target","horzAlign":"right"},
                         {"id":"line","type":"Line","name":"stroke","path":[[0,0],[1,1]]}]})");
    }
};

TEST_F(SetStateTest, AssignsFittingValuesAndLogsTheRest)
{
    const std::string boolean
        = "[set-state-from-property] The value should be boolean type for 'visible' state";
    // A rejected value leaves the field as it was: opacity stays 0.8, and the three numbers of
    // list do not fit shadowOffset, which stays [0,0]. Entries with an expression in parentheses
    // use the j delimiter, because a closing parenthesis followed by a quote would end a plain raw
    // string.
    struct Case {
        const char* entry;
        const char* target;
        const char* field;
        const char* value; // the field's JSON afterwards
        std::vector<std::string> log;
    } cases[] = {
        { R"({"property":"off","state":"visible"})", "S", "visible", "false", {} },
        { R"({"property":"on","state":"visible"})", "S", "visible", "true", {} },
        { R"({"property":"word","state":"visible"})", "S", "visible", "true", { boolean } },
        { R"({"property":"missing","state":"visible"})", "S", "visible", "true", { boolean } },
        { R"j({"property":"on","state":"opacity","expression":"(if value 1 0.5)"})j", "S", "opacity", "1",
            {} },
        { R"j({"property":"off","state":"opacity","expression":"(if value 1 0.5)"})j", "S", "opacity", "0.5",
            {} },
        { R"({"property":"on","state":"opacity"})", "S", "opacity", "0.8",
            { "[set-state-from-property] The value should be number type for 'opacity' state" } },
        { R"({"property":"fs","state":"fillStyle"})", "S", "fillStyle", R"("solid")",
            { R"([set-state-from-property] The value should be one of "none", "solid", "hachure", "cross-hatch" for 'fillStyle' state)" } },
        // Keywords arrive as their names.
        { R"({"property":"fs","state":"fillStyle","expression":":hachure"})", "S", "fillStyle",
            R"("hachure")", {} },
        { R"({"property":"greeting","state":"text","query":"target"})", "child", "text",
            R"({"type":"doc","content":[{"type":"paragraph","attrs":{"textAlign":"right"},"content":[{"type":"text","text":"Hello"}]}]})",
            {} },
        { R"({"property":"list","state":"strokePattern","query":"@Line"})", "line", "strokePattern",
            "[1,2,3]", {} },
        { R"({"property":"list","state":"shadowOffset"})", "S", "shadowOffset", "[0,0]",
            { "[set-state-from-property] The value should be number[2] type for 'shadowOffset' state" } },
        { R"({"property":"list","state":"padding"})", "S", "padding", "[0,0,0,0]",
            { "[set-state-from-property] The value should be number[4] type for 'padding' state" } },
        { R"({"property":"flags","state":"borders"})", "S", "borders", "[true,false,true,false]", {} },
        // An already parsed query.
        { R"({"property":"off","state":"enable","query":[{"name":"target"}]})", "child", "enable", "false",
            {} },
        { R"({"property":"off","query":"nobody"})", "S", "enable", "true",
            { "[set-state-from-property] No shape matched with query 'nobody'" } },
        // Without a state nothing is assigned.
        { R"({"property":"off"})", "S", "enable", "true", {} },
        // A field the target's kind lacks has nowhere to go.
        { R"({"property":"greeting","state":"text","query":"stroke"})", "line", "strokeColor",
            R"("$foreground")", {} },
    };
    for (const Case& c : cases) {
        // Messages of the previous case would otherwise count for this one.
        logged.clear();
        const std::string before = text();
        Json entry = Json::parse(c.entry);
        entry["id"] = "set-state-from-property";
        resolveWith("S", entry);
        EXPECT_EQ(toJsonText(shape(c.target).getField(c.field)), c.value) << c.entry;
        // The same trouble is logged on every pass that meets it.
        std::vector<std::string> texts = loggedTexts();
        // unique drops only neighbouring repeats, which is enough because a case expects at most
        // one distinct message.
        texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
        EXPECT_EQ(texts, c.log) << c.entry;
        EXPECT_EQ(shape("S").constraints.get()[0].dump(), entry.dump()) << "the entry itself never changes";
        transform.undo();
        EXPECT_EQ(text(), before) << c.entry;
    }
}

TEST_F(SetStateTest, AFailedExpressionStillAssignsTheRawValue)
{
    resolveWith("S", Json::parse(R"j({"id":"set-state-from-property","property":"off","state":"visible",
        "expression":"(no-such-function value)"})j"));
    // off is false, and that raw value reaches visible although the script gave no result.
    EXPECT_FALSE(shape("S").visible);
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged[0].level, log::Level::Error);
    // Only the start is compared, which leaves the wording of the script's own error open.
    EXPECT_TRUE(logged[0].text.starts_with("[set-state-from-property] Script Error ")) << logged[0].text;
}

TEST_F(SetStateTest, TheExpressionSeesTheShape)
{
    // No property is named, so the expression works from shape alone: width 40 plus right edge 0 +
    // 40 gives 80. A field can be asked for by keyword or by string.
    resolveWith("S", Json::parse(R"j({"id":"set-state-from-property","state":"strokeWidth",
        "expression":"(+ (. shape :width) (. shape \"right\"))"})j"));
    EXPECT_EQ(shape("S").strokeWidth, 80);
}

TEST_F(SetStateTest, AnEndlessExpressionIsCutOffAndLogged)
{
    // f calls itself without end, so the evaluation has to be stopped from outside the script, or
    // this test would hang. As with the unknown function above, off's own false is then assigned.
    resolveWith("S", Json::parse(R"j({"id":"set-state-from-property","property":"off","state":"visible",
        "expression":"(do (def! f (fn* [] (f))) (f))"})j"));
    EXPECT_FALSE(shape("S").visible);
    EXPECT_FALSE(logged.empty());
}

} // namespace
} // namespace brivo::test
