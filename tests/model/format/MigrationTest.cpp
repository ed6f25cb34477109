/*
 * Loads small JSON documents into a Store through fromJSON and checks the object tree that
 * results. The inputs use older type names, shapes outside pages, plain strings as text, damaged
 * connector geometry, misleading parent ids or content that cannot be built. Accepted input must
 * come out in the current form, while rejected input must throw and leave the loaded document in
 * place. The document format has to be installed before the first load, which the fixture does for
 * each test.
 */
#include "engine/model/JsonWriter.h"
#include "engine/model/Store.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/log.h"
#include "engine/model/shapes/Connector.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Rectangle.h"

#include <gtest/gtest.h>

namespace brivo {
namespace {

class MigrationTest : public ::testing::Test {
protected:
    // The store member is already constructed when this runs, so the format has to be installed
    // before the first fromJSON, not before the Store exists.
    void SetUp() override { installDocumentFormat(); }
    Store store { shapeInstantiator() };
    // A bad index or a child that is not a Page throws here, so a wrong tree fails the test
    // instead of being read as a page.
    Page& page(size_t i) { return dynamic_cast<Page&>(*store.root->children.at(i)); }
};

TEST_F(MigrationTest, DiagramRootWithPageSizeBecomesDocWithSizedPages)
{
    // One page has no parent and the other an empty one; both must end up under the root.
    store.fromJSON(Json::parse(R"({"id":"d","type":"Diagram","pageSize":[800,600],
        "children":[{"id":"p1","type":"Page"},{"id":"p2","type":"Page","parent":""}]})"));
    EXPECT_EQ(store.root->type, "Doc");
    ASSERT_EQ(store.root->children.size(), 2u);
    // The single pageSize of the root is given to both pages, so each one reads 800 by 600.
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(page(i).size);
        EXPECT_EQ(*page(i).size, (Point { 800, 600 }));
        EXPECT_EQ(page(i).parent, store.root.get());
    }
    // The migration edits its argument in place, which is why the children are read from doc
    // afterwards. A document without children gains an empty array.
    Json doc = { { "type", "Document" } };
    EXPECT_EQ(migrateDocJson(doc)["type"], "Doc");
    EXPECT_EQ(doc["children"], Json::array());
}

TEST_F(MigrationTest, ShapesDirectlyInTheDocMoveIntoOneNewPage)
{
    // Both rectangles name "d" as their parent, yet after the load their parent must be the page
    // that was put between them and the document.
    store.fromJSON(
        Json::parse(R"({"id":"d","type":"Doc","name":"Old","description":"notes","pageSize":[100,50],
        "children":[{"id":"r1","type":"Rectangle","parent":"d"},{"id":"r2","type":"Rectangle","parent":"d"}]})"));
    ASSERT_EQ(store.root->children.size(), 1u);
    Page& p = page(0);
    EXPECT_EQ(p.name, "Old");
    EXPECT_EQ(p.description, "notes");
    // Name and description pass to the new page but the size does not, unlike pages that were
    // already in the file.
    EXPECT_FALSE(p.size);
    ASSERT_EQ(p.children.size(), 2u);
    EXPECT_EQ(p.children[0]->id, "r1");
    EXPECT_EQ(p.children[1]->parent, &p);
    EXPECT_EQ(store.getById("r2")->parent, &p);
    // The input has no id for this page, so a 21-character one is generated.
    EXPECT_EQ(p.id.size(), 21u);
}

TEST_F(MigrationTest, PlainTextsBecomeRichTextAlignedByHorzAlign)
{
    // The raw string keeps the backslash, so the JSON parser turns \n into a real line break, and
    // "a\nb" becomes two paragraphs. Shape a has no horzAlign and gets left.
    Json json = Json::parse(R"({"id":"d","type":"Doc","children":[{"id":"p","type":"Page","children":[
        {"id":"a","type":"Rectangle","text":"a\nb"},
        {"id":"b","type":"Text","text":"x","horzAlign":"right"}]}]})");
    store.fromJSON(json);
    auto a = std::dynamic_pointer_cast<Box>(store.getById("a"));
    EXPECT_EQ(toJsonText(a->text),
        R"({"type":"doc","content":[{"type":"paragraph","attrs":{"textAlign":"left"},"content":[{"type":"text","text":"a"}]},{"type":"paragraph","attrs":{"textAlign":"left"},"content":[{"type":"text","text":"b"}]}]})");
    auto b = std::dynamic_pointer_cast<Box>(store.getById("b"));
    EXPECT_EQ(b->text["content"][0]["attrs"]["textAlign"], "right");
    // Empty text gives the default box text even though an alignment is passed.
    EXPECT_EQ(toJsonText(convertStringToTextNode("", "center")), toJsonText(defaultBoxText()));
}

TEST_F(MigrationTest, RepairClampsAnchorsAndRebuildsShortConnectorPaths)
{
    // The connectors differ in what is broken: c1 has anchors out of range, c2 an empty path and
    // no ends, c3 a single point, c4 a path that is not an array but two attached ends, and c5
    // just one attached end.
    store.fromJSON(Json::parse(R"({"id":"d","type":"Doc","children":[{"id":"p","type":"Page","children":[
        {"id":"box","type":"Rectangle","left":100,"top":100,"width":100,"height":50},
        {"id":"c1","type":"Connector","tailAnchor":[-0.5,2],"headAnchor":[1.7,-2],"path":[[0,0],[5,5]]},
        {"id":"c2","type":"Connector","path":[]},
        {"id":"c3","type":"Connector","path":[[7,8]]},
        {"id":"c4","type":"Connector","path":"bad","tail":"box","head":"box","tailAnchor":[0,0],"headAnchor":[1,1]},
        {"id":"c5","type":"Connector","path":[],"tail":"box"}]}]})"));
    auto c = [&](const char* id) { return std::dynamic_pointer_cast<Connector>(store.getById(id)); };
    // Each coordinate is clamped to 0..1 separately: -0.5 becomes 0 and 2 becomes 1.
    EXPECT_EQ(c("c1")->tailAnchor, (Point { 0, 1 }));
    EXPECT_EQ(c("c1")->headAnchor, (Point { 1, 0 }));
    EXPECT_EQ(c("c2")->path, (brivo::Path { { 0, 0 }, { 100, 100 } }));
    EXPECT_EQ(c("c2")->width, 100);
    EXPECT_EQ(c("c2")->height, 100);
    // A lone point is kept and doubled, giving the two points a path needs.
    EXPECT_EQ(c("c3")->path, (brivo::Path { { 7, 8 }, { 7, 8 } }));
    // With both ends attached, the points come from the anchors on the box: 100 + 0 * 100 and 100
    // + 0 * 50 give (100, 100), while 100 + 1 * 100 and 100 + 1 * 50 give (200, 150).
    EXPECT_EQ(c("c4")->path, (brivo::Path { { 100, 100 }, { 200, 150 } }));
    // The bounds follow the rebuilt path: left is the smaller x, and height is 150 - 100.
    EXPECT_EQ(c("c4")->left, 100);
    EXPECT_EQ(c("c4")->height, 50);
    // One attached end is not enough to place the path, so it gets the same default as c2.
    EXPECT_EQ(c("c5")->path, (brivo::Path { { 0, 0 }, { 100, 100 } }));
}

TEST_F(MigrationTest, StoredParentIdsNeverOverrideTheHolder)
{
    store.fromJSON(
        Json::parse(R"({"id":"d","type":"Doc","children":[{"id":"p","type":"Page","parent":"elsewhere",
        "children":[{"id":"r","type":"Rectangle","parent":"not-in-this-document"},{"id":"q","type":"Rectangle"}]}]})"));
    Obj* p = store.getById("p").get();
    EXPECT_EQ(p->parent, store.root.get());
    EXPECT_EQ(store.getById("r")->parent, p);
    EXPECT_EQ(store.getById("q")->parent, p);
    // Saving writes the id of the actual holder, so the stale id does not return to the file.
    EXPECT_EQ(store.getById("r")->toJSON()["parent"], "p");
}

TEST_F(MigrationTest, JsonThatBuildsNoDocumentFailsAndKeepsTheDocument)
{
    store.fromJSON(Json::parse(R"({"id":"d","type":"Doc","children":[{"id":"p","type":"Page"}]})"));
    // Holding the old root keeps it alive, so the pointer comparison below cannot match a new
    // object at a reused address.
    ObjPtr before = store.root;
    const char* bad[] = {
        R"({"id":"x","children":[]})", // no type
        R"({"id":"x","type":"Page"})", // not a document
        R"({"id":"x","type":"Rectangle"})",
        R"([1,2,3])",
        R"("Doc")",
        R"({"id":"x","type":"Doc","children":[{"type":"Nope"}]})", // unknown type
        R"({"id":"x","type":"Doc","children":[5]})",
    };
    // The same store takes each bad input in turn, so a failed load must leave both the root and
    // the lookup by id intact for the next one.
    for (const char* text : bad) {
        EXPECT_THROW(store.fromJSON(Json::parse(text)), Error) << text;
        EXPECT_EQ(store.root, before) << text;
        EXPECT_TRUE(store.getById("p")) << text;
    }
    // The loop above already requires this input to throw; here the message is checked.
    try {
        store.fromJSON(Json::parse(R"({"id":"x","type":"Page"})"));
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Not a document");
    }
}

} // namespace
} // namespace brivo
