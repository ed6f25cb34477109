#include "engine/editor/constraints/BuiltinConstraints.h"
#include "engine/model/JsonWriter.h"
#include "engine/model/Store.h"
#include "engine/model/Transform.h"
#include "engine/model/constraints/ConstraintManager.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/operations/ConstraintResolution.h"
#include "engine/model/shapes/Rectangle.h"

#include <gtest/gtest.h>

namespace brivo {
namespace {

void registerOnce()
{
    static bool done = false;
    if (!done)
        constraints::registerBuiltinConstraints(ConstraintManager::getInstance());
    done = true;
}

TEST(BuiltinConstraintsTest, CreateSetSizeGivesTheDefaults)
{
    registerOnce();
    EXPECT_EQ(ConstraintManager::getInstance().create("set-size")->dump(),
        R"({"id":"set-size","width":"ignore","height":"ignore","widthValue":0,"heightValue":0})");
}

class SetSizeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerOnce();
        installDocumentFormat();
        store.fromJSON(Json::parse(R"({"id":"D","type":"Doc","children":[{"id":"P","type":"Page","children":[
            {"id":"outer","type":"Rectangle","left":0,"top":0,"width":100,"height":80,"padding":[5,10,5,10],
             "children":[{"id":"inner","type":"Rectangle","left":20,"top":20,"width":10,"height":10}]}]}]})"));
    }
    std::string text() const { return toJsonText(store.toJSON()); }
    Shape& shape(const std::string& id) { return static_cast<Shape&>(*store.getById(id)); }
    // Sets the entry on `inner` and resolves, as one undoable change.
    void resolveWith(const std::string& id, const Json& entry)
    {
        transform.transact([&](Transaction& tx) {
            tx.assign(store.getById(id), "constraints", Json::array({ entry }));
            operations::resolveAllConstraints(tx, store.getById("P"), nullptr);
        });
    }

    Store store { shapeInstantiator() };
    Transform transform { store };
};

TEST_F(SetSizeTest, ModesAndUndo)
{
    struct Case {
        const char* id;
        const char* entry;
        double width, height;
    } cases[] = {
        { "inner", R"({"id":"set-size","width":"value","widthValue":50,"height":"parent"})", 50, 70 },
        { "inner", R"({"id":"set-size","width":"parent"})", 80, 10 },
        { "inner", R"({"id":"set-size"})", 10, 10 },
        // Page parents are no boxes: "parent" keeps the size.
        { "outer", R"({"id":"set-size","width":"parent","height":"children"})", 100, 20 },
    };
    for (const Case& c : cases) {
        const std::string before = text();
        resolveWith(c.id, Json::parse(c.entry));
        EXPECT_EQ(shape(c.id).width, c.width) << c.entry;
        EXPECT_EQ(shape(c.id).height, c.height) << c.entry;
        transform.undo();
        EXPECT_EQ(text(), before) << c.entry;
    }
}

TEST_F(SetSizeTest, NoVisibleChildrenKeepsTheSize)
{
    const std::string before = text();
    resolveWith("inner", Json::parse(R"({"id":"set-size","width":"children"})"));
    EXPECT_EQ(shape("inner").width, 10);
    transform.undo();
    EXPECT_EQ(text(), before);
}

} // namespace
} // namespace brivo
