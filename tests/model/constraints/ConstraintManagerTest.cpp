/*
 * Tests the constraint registry, the schemas that check and complete a constraint's arguments, and
 * the resolver that runs the constraints listed on a page and its shapes. A constraint is a
 * function that edits through a transaction and returns whether it changed something; the resolver
 * uses that answer to decide if another pass is needed. Failures inside the resolver show up only
 * as log messages, so the tests replace the log sink and compare the messages exactly.
 */
#include "engine/model/constraints/ConstraintManager.h"

#include "engine/model/Store.h"
#include "engine/model/Transaction.h"
#include "engine/model/log.h"
#include "engine/model/operations/ConstraintResolution.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Rectangle.h"
#include "engine/model/shapes/ShapeTypes.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <iostream>

namespace brivo {
namespace {

// Collects log messages while it lives. The sink holds a pointer to this object, so the destructor
// must replace it. It installs one that writes to stderr, not the one from before, so captures
// must not be nested: the end of an inner one would cut off the outer.
struct LogCapture {
    std::vector<std::string> messages;
    LogCapture()
    {
        log::setSink([this](log::Level, const std::string& m) { messages.push_back(m); });
    }
    ~LogCapture()
    {
        log::setSink([](log::Level, const std::string& m) { std::cerr << m << '\n'; });
    }
    bool has(const std::string& m) const
    {
        return std::find(messages.begin(), messages.end(), m) != messages.end();
    }
};

// For tests that only register constraints and never run them.
bool noChange(Transaction&, const ObjPtr&, const ObjPtr&, ShapeCanvas*, const Json&)
{
    return false;
}

TEST(ConstraintManagerTest, DefineGetSchemaAndCreate)
{
    ConstraintManager manager;
    using T = ArgRule::Type;
    // A rule gives the key, the type, the default and the allowed values; an empty list, as for
    // "n", allows any value of the type.
    manager.define("first", noChange,
        ArgSchema({ { "mode", T::String, "a", { "a", "b" } }, { "n", T::Number, 0, {} } }));
    // The default 5 is neither a string nor in the list, so this schema rejects what it fills in
    // itself.
    manager.define("second", noChange, ArgSchema({ { "mode", T::String, 5, { "a" } } }));
    EXPECT_EQ(manager.getIds(), (std::vector<std::string> { "first", "second" }));

    try {
        manager.define("first", noChange, ArgSchema());
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "A constraint of 'first' already defined.");
    }
    try {
        manager.get("nope");
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Constraint not found of id 'nope'");
    }

    // The entry is the id followed by the schema's defaults in the order of the rules.
    EXPECT_EQ(manager.create("first")->dump(), R"({"id":"first","mode":"a","n":0})");
    // A default the schema rejects leaves the bare entry.
    EXPECT_EQ(manager.create("second")->dump(), R"({"id":"second"})");

    LogCapture log;
    EXPECT_FALSE(manager.getSchema("nope"));
    EXPECT_FALSE(manager.create("nope"));
    // The first message comes from getSchema, the other two from create, which reports the missing
    // schema and then the unknown id.
    EXPECT_EQ(log.messages,
        (std::vector<std::string> { "Constraint schema not found of id 'nope'",
            "Constraint schema not found of id 'nope'", "Unknown constraint id: nope" }));
}

TEST(ArgSchemaTest, ParseChecksPresentKeysAndFillsAbsentOnes)
{
    using T = ArgRule::Type;
    // Keys that are present are checked, unlisted ones pass through, and absent ones are added
    // behind them in rule order. So mode "b" with an extra key keeps both and gains n and flag.
    ArgSchema schema({ { "mode", T::String, "a", { "a", "b" } }, { "n", T::Number, 1, {} },
        { "flag", T::Boolean, false, {} } });
    struct Case {
        const char* input;
        const char* output; // "" when rejected
    } cases[] = {
        { R"({})", R"({"mode":"a","n":1,"flag":false})" },
        { R"({"mode":"b","extra":1})", R"({"mode":"b","extra":1,"n":1,"flag":false})" },
        { R"({"mode":"c"})", "" },
        { R"({"n":"1"})", "" },
        { R"({"flag":0})", "" },
        { R"([])", "" },
    };
    for (const Case& c : cases) {
        // Nothing is converted to fit: the text "1" is no number, 0 is no boolean, and an array is
        // not taken for an empty set of arguments.
        auto out = schema.parse(Json::parse(c.input));
        EXPECT_EQ(out ? out->dump() : "", c.output) << c.input;
    }
}

class ResolutionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp runs before each test, but the manager is shared by the whole process and throws
        // on an id it already has, so the definitions are made only once.
        static bool defined = false;
        if (defined)
            return;
        defined = true;
        auto& manager = ConstraintManager::getInstance();
        // "test-left" and "test-right" undo each other on the same shape.
        manager.define(
            "test-left",
            [](Transaction& tx, const ObjPtr&, const ObjPtr& s, ShapeCanvas*, const Json&) {
                return tx.assign(s, "left", 0);
            },
            ArgSchema());
        manager.define(
            "test-right",
            [](Transaction& tx, const ObjPtr&, const ObjPtr& s, ShapeCanvas*, const Json&) {
                return tx.assign(s, "left", 10);
            },
            ArgSchema());
        manager.define(
            "test-order",
            [](Transaction&, const ObjPtr&, const ObjPtr& s, ShapeCanvas*, const Json&) {
                // Records the visit and reports no change, so it does not cause another pass.
                order().push_back(s->id);
                return false;
            },
            ArgSchema());
        manager.define(
            "test-throw",
            [](Transaction&, const ObjPtr&, const ObjPtr&, ShapeCanvas*, const Json&) -> bool {
                throw Error("broken constraint");
            },
            ArgSchema());
        manager.define(
            "test-width",
            [](Transaction& tx, const ObjPtr&, const ObjPtr& s, ShapeCanvas*, const Json& e) {
                // The last argument is the constraint's own entry from the shape, which is how
                // "width":30 gets here; without the key the width becomes 0.
                return tx.assign(s, "width", e.value("width", 0));
            },
            ArgSchema());
    }
    // Static because the lambda in "test-order" is registered once and outlives the fixture of the
    // test that registered it. The list therefore carries over between tests, and a test must
    // clear it first.
    static std::vector<std::string>& order()
    {
        static std::vector<std::string> ids;
        return ids;
    }
    // The shape is neither linked to a parent nor added to the store; the caller does what its
    // test needs.
    ObjPtr shape(const std::string& id, Json constraints)
    {
        auto s = std::make_shared<Rectangle>();
        s->id = id;
        s->constraints = std::move(constraints);
        return s;
    }

    Store store { shapeInstantiator() };
};

TEST_F(ResolutionTest, QuietPageSettlesInOnePass)
{
    auto page = std::make_shared<Page>();
    page->children.push_back(shape("a", Json::array()));
    Transaction tx(store);
    LogCapture log;
    EXPECT_FALSE(operations::resolveAllConstraints(tx, page, nullptr));
    EXPECT_TRUE(tx.mutations.empty());
    EXPECT_TRUE(log.messages.empty());
}

TEST_F(ResolutionTest, ConstraintsUndoingEachOtherStopAfterThreePasses)
{
    auto page = std::make_shared<Page>();
    // From the second pass on, left goes from 10 to 0 and back to 10. The pass ends where it began
    // but still reports a change, so only the limit of three stops the loop, with the value of the
    // later entry.
    auto a = shape("a", Json::parse(R"([{"id":"test-left"},{"id":"test-right"}])"));
    a->parent = page.get();
    page->children.push_back(a);
    Transaction tx(store);
    LogCapture log;
    EXPECT_TRUE(operations::resolveAllConstraints(tx, page, nullptr));
    EXPECT_EQ(log.messages, (std::vector<std::string> { "Constraints are not resolved within 3 times" }));
    EXPECT_EQ(a->getField("left"), 10);
}

TEST_F(ResolutionTest, FailingEntriesAreLoggedAndTheNextRuns)
{
    // An unknown id, a constraint that throws and a working one: the first two are logged in
    // order, and the third still sets the width to 30.
    auto a
        = shape("a", Json::parse(R"([{"id":"missing"},{"id":"test-throw"},{"id":"test-width","width":30}])"));
    Transaction tx(store);
    LogCapture log;
    // The shape fills both object places, as no page is needed here.
    EXPECT_TRUE(operations::resolveShapeConstraints(tx, a, a, nullptr));
    EXPECT_EQ(a->getField("width"), 30);
    EXPECT_EQ(log.messages,
        (std::vector<std::string> { "Constraint not found of id 'missing'", "broken constraint" }));
}

TEST_F(ResolutionTest, PageFirstThenEachParentBeforeItsChildren)
{
    const Json entry = Json::parse(R"([{"id":"test-order"}])");
    auto page = std::make_shared<Page>();
    page->id = "page";
    page->constraints = entry;
    auto bottom = shape("bottom", entry);
    auto top = shape("top", entry);
    auto child = shape("child", entry);
    top->children.push_back(child);
    child->parent = top.get();
    // The page's children are bottom and then top, yet top is visited first: siblings run from
    // last to first, and child follows its parent top before bottom has its turn.
    for (const ObjPtr& s : { bottom, top }) {
        page->children.push_back(s);
        s->parent = page.get();
    }
    order().clear();
    Transaction tx(store);
    // Nothing reports a change, so there is one pass and each id is listed once.
    EXPECT_FALSE(operations::resolveAllConstraints(tx, page, nullptr));
    EXPECT_EQ(order(), (std::vector<std::string> { "page", "top", "child", "bottom" }));
}

} // namespace
} // namespace brivo
