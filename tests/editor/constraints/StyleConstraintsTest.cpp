/*
 * Checks how a shape takes over style fields from its parent when an inherit-styles entry is
 * resolved on it. The fixture loads one nested document, and a table of cases then runs against
 * it, naming a shape, the entry's options and the field values expected afterwards. A case
 * resolves the entry, compares fields, resolves again to see that nothing more changes, and
 * undoes. Because undo restores the starting text, the cases share one document without affecting
 * one another.
 */
#include "tests/editor/constraints/ConstraintFixture.h"

namespace brivo::test {
namespace {

class InheritStylesTest : public ConstraintFixture {
protected:
    void SetUp() override
    {
        ConstraintFixture::SetUp();
        // S and L carry no style of their own, so a value such as fontSize 20 on S can only have
        // come from card, while 16 shows that nothing was copied.
        load(R"({"id":"G","type":"Group","opacity":0.5,"children":[
            {"id":"card","type":"Rectangle","name":"card","left":0,"top":0,"width":100,"height":100,"opacity":0.5,
             "strokeColor":"#ff0000","strokeWidth":3,"strokePattern":[4,2],"roughness":1,"fillColor":"#00ff00",
             "fillStyle":"hachure","fontColor":"#0000ff","fontFamily":"Tessaline","fontSize":20,"fontStyle":"italic",
             "fontWeight":700,"horzAlign":"left","vertAlign":"top","wordWrap":true,"lineHeight":1.5,
             "paragraphSpacing":4,"children":[
               {"id":"S","type":"Rectangle","left":10,"top":10,"width":20,"height":20},
               {"id":"L","type":"Line","path":[[0,0],[10,10]],"left":0,"top":0,"width":10,"height":10}]},
            {"id":"loose","type":"Rectangle","left":0,"top":0,"width":10,"height":10}]})");
    }
};

TEST_F(InheritStylesTest, CopiesTheChosenGroupsOnceAndUndoes)
{
    struct Case {
        const char* id;
        const char* entry;
        const char* fields; // the shape's fields afterwards, as JSON
    } cases[] = {
        { "S", R"({"font":true})",
            R"({"fontColor":"#0000ff","fontFamily":"Tessaline","fontSize":20,"fontStyle":"italic","fontWeight":700,"strokeColor":"$foreground"})" },
        // The parent's computed opacity: its own times its group's.
        { "S", R"({"opacity":true})", R"({"opacity":0.25,"fontSize":16})" },
        { "S", R"({"stroke":true,"fill":true})",
            R"({"strokeColor":"#ff0000","strokeWidth":3,"strokePattern":[4,2],"roughness":1,"fillColor":"#00ff00","fillStyle":"hachure"})" },
        { "S", R"({"textAlignment":true,"query":"card"})",
            R"({"horzAlign":"left","vertAlign":"top","wordWrap":true,"lineHeight":1.5,"paragraphSpacing":4})" },
        // A line has no text fields; its stroke is still copied.
        { "L", R"({"textAlignment":true,"stroke":true})", R"({"strokeWidth":3})" },
        // The parent must match the query; a non-text query counts as "".
        { "S", R"({"font":true,"query":"other"})", R"({"fontSize":16})" },
        { "S", R"({"font":true,"query":5})", R"({"fontSize":20})" },
        // Flags must be booleans.
        { "S", R"({"font":"yes"})", R"({"fontSize":16})" },
        // Under a group or the page nothing is inherited.
        { "card", R"({"opacity":true})", R"({"opacity":0.5})" },
        { "G", R"({"opacity":true})", R"({"opacity":0.5})" },
    };
    for (const Case& c : cases) {
        // Taken inside the loop, so a case that fails to undo cleanly is compared with its own
        // start and does not make the later ones fail too.
        const std::string before = text();
        Json entry = Json::parse(c.entry);
        // The table holds only the options; the id that selects the constraint is added here.
        entry["id"] = "inherit-styles";
        resolveWith(c.id, entry);
        const Json fields = Json::parse(c.fields);
        for (const auto& [field, value] : fields.items())
            EXPECT_EQ(toJsonText(shape(c.id).getField(field)), toJsonText(value))
                << c.id << " " << c.entry << " " << field;
        EXPECT_FALSE(resolveOnce(c.id)) << c.entry << ": a second run changes nothing";
        transform.undo();
        EXPECT_EQ(text(), before) << c.entry;
    }
    // Entries with a wrongly typed flag or query are ignored without a log message.
    EXPECT_TRUE(logged.empty());
}

} // namespace
} // namespace brivo::test
