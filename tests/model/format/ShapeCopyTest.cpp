/*
 * Copies shapes by serializing them and building new objects from the JSON, then checks where the
 * links of the copies point. Connector ends must lead to shapes in the copied set or be dropped.
 * References and mirror subjects prefer the document's shape when the link crosses from one copied
 * tree to another, and fall back to a copy when the document's shapes are not offered. The copies
 * stay outside the store, with fresh ids and no parent.
 */
#include "engine/model/format/ShapeCopy.h"

#include "engine/model/JsonWriter.h"
#include "engine/model/Store.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/shapes/Connector.h"
#include "engine/model/shapes/Group.h"
#include "engine/model/shapes/Mirror.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Rectangle.h"

#include <gtest/gtest.h>

namespace brivo {
namespace {

class ShapeCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The format must be installed before the load on the next statement.
        installDocumentFormat();
        // The links chain together: c runs from a, which sits inside group g, to x; x refers to a;
        // and m mirrors x. Choosing which shapes to copy therefore decides which links stay inside
        // the set.
        store.fromJSON(Json::parse(R"({"id":"d","type":"Doc","children":[{"id":"p","type":"Page","children":[
            {"id":"g","type":"Group","children":[{"id":"a","type":"Rectangle"},{"id":"b","type":"Rectangle"}]},
            {"id":"c","type":"Connector","tail":"a","head":"x","path":[[0,0],[1,1]]},
            {"id":"x","type":"Rectangle","reference":"a"},
            {"id":"m","type":"Mirror","subject":"x"}]}]})"));
    }
    ObjPtr get(const char* id) { return store.getById(id); }
    Store store { shapeInstantiator() };
};

TEST_F(ShapeCopyTest, SerializeKeepsOnlyTopLevelShapes)
{
    // Shape a is left out of the result because its group g is also in the list and already
    // carries it; x stands alone and stays.
    auto jsons = serializeShapes({ get("g"), get("a"), get("x") });
    ASSERT_EQ(jsons.size(), 2u);
    EXPECT_EQ(jsons[0]["id"], "g");
    EXPECT_EQ(jsons[0]["children"].size(), 2u);
    EXPECT_EQ(jsons[1]["reference"], "a");
    // An empty selection yields no result at all, which callers must test before dereferencing.
    EXPECT_FALSE(duplicateShapes(store, {}));
}

TEST_F(ShapeCopyTest, LinksInsideTheCopiedSetFollowTheCopies)
{
    // Copies come back in the order of the request, so the indexes below match g, c, x and m.
    auto copies = *duplicateShapes(store, { get("g"), get("c"), get("x"), get("m") });
    ASSERT_EQ(copies.size(), 4u);
    auto group = copies[0];
    auto connector = std::dynamic_pointer_cast<Connector>(copies[1]);
    auto x = std::dynamic_pointer_cast<Rectangle>(copies[2]);
    auto mirror = std::dynamic_pointer_cast<Mirror>(copies[3]);
    // Connector ends follow the copies, even to shapes that another copy refers to.
    EXPECT_EQ(connector->tail.object(), group->children[0]);
    EXPECT_EQ(connector->head.object(), x);
    // A mirror copied with its subject keeps showing the document's shape, as does a reference.
    EXPECT_EQ(mirror->subject.object(), get("x"));
    EXPECT_EQ(x->reference.object(), get("a"));
    // Without g in the set, x still refers to the document's a, so the outcome does not depend on
    // whether a was copied too.
    auto alone = *duplicateShapes(store, { get("x"), get("m") });
    EXPECT_EQ(std::dynamic_pointer_cast<Rectangle>(alone[0])->reference.object(), get("a"));
    EXPECT_EQ(std::dynamic_pointer_cast<Mirror>(alone[1])->subject.object(), get("x"));
    // No copy is in the store yet: top-level copies have no parent, and each object in their trees
    // has a new 21-character id that the store does not know.
    for (const ObjPtr& copy : copies) {
        EXPECT_EQ(copy->parent, nullptr);
        copy->traverse([&](Obj& o, Obj*) {
            EXPECT_FALSE(store.getById(o.id)) << o.id;
            EXPECT_EQ(o.id.size(), 21u);
        });
    }
    // Only the top of a copied tree is parentless; below it, parents point at the copies.
    EXPECT_EQ(group->children[0]->parent, group.get());
}

TEST_F(ShapeCopyTest, LinksWithinOneCopiedTreeFollowTheCopy)
{
    // This load replaces the fixture's document. Here s, its mirror m and connector k share group
    // g, while mirror n sits outside it.
    store.fromJSON(Json::parse(R"({"id":"d","type":"Doc","children":[{"id":"p","type":"Page","children":[
        {"id":"g","type":"Group","children":[{"id":"s","type":"Rectangle"},
            {"id":"m","type":"Mirror","subject":"s"},{"id":"k","type":"Connector","tail":"s","path":[[0,0],[1,1]]}]},
        {"id":"n","type":"Mirror","subject":"s"}]}]})"));
    auto copies = *duplicateShapes(store, { get("g"), get("n") });
    const ObjPtr s = copies[0]->children[0];
    EXPECT_EQ(std::dynamic_pointer_cast<Mirror>(copies[0]->children[1])->subject.object(), s);
    EXPECT_EQ(std::dynamic_pointer_cast<Connector>(copies[0]->children[2])->tail.object(), s);
    // The mirror beside the group is another tree: it keeps the document's shape.
    EXPECT_EQ(std::dynamic_pointer_cast<Mirror>(copies[1])->subject.object(), get("s"));
    // Once the document no longer holds it, the copy is shown.
    auto detached = deserializeShapes(store, serializeShapes({ get("g"), get("n") }),
        [](Store&, const std::vector<ObjPtr>&) { return IdMap(); });
    // The callback returns an empty map, so the document's s is not available as a target and the
    // mirror falls back to the copy of s inside the other tree.
    EXPECT_EQ(std::dynamic_pointer_cast<Mirror>(detached[1])->subject.object(), detached[0]->children[0]);
}

TEST_F(ShapeCopyTest, ConnectorEndsOutsideTheSetAreDropped)
{
    // Shapes a and x are still in the document, but a connector end does not fall back to them as
    // a reference does.
    auto copies = *duplicateShapes(store, { get("c") });
    auto connector = std::dynamic_pointer_cast<Connector>(copies[0]);
    EXPECT_TRUE(connector->tail.isEmpty());
    EXPECT_TRUE(connector->head.isEmpty());
    // Without extraRefs a reference to the document is dropped too.
    auto pasted = deserializeShapes(store, serializeShapes({ get("x"), get("m") }));
    // The reference of x names a, which was not pasted, so it is emptied; the subject of m is x,
    // which was, so it leads to the pasted x.
    EXPECT_TRUE(std::dynamic_pointer_cast<Rectangle>(pasted[0])->reference.isEmpty());
    EXPECT_EQ(std::dynamic_pointer_cast<Mirror>(pasted[1])->subject.object(), pasted[0]);
}

TEST_F(ShapeCopyTest, JsonThatBuildsNoShapeFails)
{
    // A missing type and an unknown type both throw, rather than giving a shorter list.
    EXPECT_THROW(deserializeShapes(store, { Json::parse(R"({"id":"q"})") }), Error);
    EXPECT_THROW(deserializeShapes(store, { Json::parse(R"({"type":"Nope"})") }), Error);
}

} // namespace
} // namespace brivo
