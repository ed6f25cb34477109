/*
 * Checks the built-in constraints through the shared ConstraintManager: their ids and order, the
 * entries built from defaults, which entries the schemas accept, and the error on a second
 * registration. Each test calls ensureBuiltinConstraints first, because the manager outlives a
 * single test and a test may run alone or in any order.
 */
#include "engine/editor/constraints/BuiltinConstraints.h"

#include "engine/model/constraints/ConstraintManager.h"

#include <gtest/gtest.h>

namespace brivo {
namespace {

TEST(BuiltinConstraintsTest, NineIdsInDefinitionOrder)
{
    // Called twice on purpose: a repeat must neither throw nor add ids, which the exact list below
    // would expose.
    constraints::ensureBuiltinConstraints();
    constraints::ensureBuiltinConstraints();
    EXPECT_EQ(ConstraintManager::getInstance().getIds(),
        std::vector<std::string>({ "align-children", "align-to-parent", "anchor-on-parent", "inherit-styles",
            "adjust-route", "set-state-from-property", "set-size", "set-line", "fill-text" }));
}

TEST(BuiltinConstraintsTest, CreateFillsEveryArgumentWithItsDefault)
{
    constraints::ensureBuiltinConstraints();
    const std::pair<const char*, const char*> cases[] = {
        { "align-children",
            R"({"id":"align-children","orient":"top","align":"left","query":"","gap":0,"fillLast":false})" },
        { "align-to-parent",
            R"({"id":"align-to-parent","horz":"left","vert":"top","horzOffset":0,"vertOffset":0,"query":"","innerArea":false})" },
        { "anchor-on-parent", R"({"id":"anchor-on-parent"})" },
        { "inherit-styles",
            R"({"id":"inherit-styles","opacity":false,"stroke":false,"fill":false,"font":false,"textAlignment":false,"query":""})" },
        { "adjust-route", R"({"id":"adjust-route"})" },
        { "set-state-from-property",
            R"({"id":"set-state-from-property","property":"","expression":"","query":"","state":"enable"})" },
        { "set-size",
            R"({"id":"set-size","width":"ignore","height":"ignore","widthValue":0,"heightValue":0})" },
        { "set-line", R"({"id":"set-line","type":"free"})" },
        { "fill-text", R"({"id":"fill-text","text":""})" },
    };
    for (const auto& [id, expected] : cases) {
        std::optional<Json> entry = ConstraintManager::getInstance().create(id);
        ASSERT_TRUE(entry) << id;
        // Comparing dumped text makes key order part of the check, id first and then the arguments
        // as listed, and a gap of 0 must not come out as 0.0 or "0".
        EXPECT_EQ(entry->dump(), expected);
    }
}

TEST(BuiltinConstraintsTest, EverySchemaAcceptsItsOwnValuesAndRejectsOthers)
{
    constraints::ensureBuiltinConstraints();
    const ConstraintManager& m = ConstraintManager::getInstance();
    // Entries here leave out id and often other arguments, so a valid row also shows that missing
    // ones are tolerated. A rejected row has one wrong value: "top" is the default for vert, yet
    // fails as horz.
    struct Case {
        const char* id;
        const char* entry;
        bool valid;
    } cases[] = {
        { "align-children", R"({"orient":"horz-fill","align":"bottom-border","gap":3,"fillLast":true})",
            true },
        { "align-children", R"({"orient":"diagonal"})", false },
        { "align-to-parent", R"({"horz":"outside","vert":"fill","innerArea":true})", true },
        { "align-to-parent", R"({"horz":"top"})", false },
        { "set-state-from-property", R"({"state":"tailEndType"})", true },
        { "set-state-from-property", R"({"state":"name"})", false },
        { "set-size", R"({"width":"text-min","height":"children"})", true },
        { "set-line", R"({"type":"vertical"})", true },
        { "set-line", R"({"type":"curved"})", false },
        { "fill-text", R"({"text":1})", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(m.getSchema(c.id)->parse(Json::parse(c.entry)).has_value(), c.valid) << c.id << c.entry;
}

TEST(BuiltinConstraintsTest, RegisteringTwiceFailsOnTheFirstId)
{
    // Must come first: registerBuiltinConstraints throws because the ids are already taken. The
    // message names align-children, first in definition order, so registration stopped at its
    // first id.
    constraints::ensureBuiltinConstraints();
    try {
        constraints::registerBuiltinConstraints(ConstraintManager::getInstance());
        FAIL() << "a second definition was accepted";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "A constraint of 'align-children' already defined.");
    }
}

} // namespace
} // namespace brivo
