/*
 * Checks the operations that reorder, move, reparent, group, delete and page the object tree. Most
 * tests run one operation through edit, look at child order, coordinates and references, then undo
 * and compare the whole document text. Child lists are read bottom first, so the last id is the
 * one painted on top. Connectors, referers and mirrors hold references to shapes elsewhere in the
 * tree, and much of the checking is about what becomes of those references when their target moves
 * or goes away.
 */
#include "OperationsFixture.h"
#include "engine/model/operations/Operations.h"
#include "engine/model/shapes/Connector.h"
#include "engine/model/shapes/Group.h"
#include "engine/model/shapes/Mirror.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Rectangle.h"

namespace brivo {
namespace {

using namespace operations;
using Ids = std::vector<std::string>;

// Page P: X, a group G of A and B, Y, an anchored box N, and a container Q
// holding M; connectors inside and out of the group; a referer and a mirror.
// Page P2: three plain boxes.
const char* const pages = R"([
  {"id":"P","type":"Page","children":[
    {"id":"X","type":"Rectangle","left":0,"top":0,"width":10,"height":10},
    {"id":"G","type":"Group","left":100,"top":100,"width":100,"height":100,"children":[
      {"id":"A","type":"Rectangle","left":100,"top":100,"width":20,"height":20},
      {"id":"B","type":"Rectangle","left":180,"top":180,"width":20,"height":20}]},
    {"id":"Y","type":"Rectangle","left":300,"top":0,"width":10,"height":10},
    {"id":"N","type":"Rectangle","left":0,"top":300,"width":10,"height":10,"anchored":true},
    {"id":"Q","type":"Rectangle","left":400,"top":400,"width":100,"height":100,"containable":true,"children":[
      {"id":"M","type":"Rectangle","left":410,"top":410,"width":10,"height":10}]},
    {"id":"CAB","type":"Connector","tail":"A","head":"B","left":110,"top":110,"width":80,"height":80,
     "path":[[110,110],[190,190]]},
    {"id":"CAY","type":"Connector","tail":"A","head":"Y","left":110,"top":5,"width":195,"height":105,
     "path":[[110,110],[305,5]]},
    {"id":"REF","type":"Rectangle","reference":"A"},
    {"id":"MIR","type":"Mirror","subject":"G"}]},
  {"id":"P2","type":"Page","children":[
    {"id":"a","type":"Rectangle","left":0,"top":0,"width":10,"height":10},
    {"id":"b","type":"Rectangle","left":20,"top":0,"width":10,"height":10},
    {"id":"c","type":"Rectangle","left":40,"top":0,"width":10,"height":10}]}
])";

class TreeOperationsTest : public test::OperationsFixture {
protected:
    void SetUp() override { load(pages); }
    // Lists the kinds of mutation from the latest edit in the order recorded. Each edit replaces
    // lastMutations, so call this before the next one.
    Ids ops() const
    {
        Ids out;
        for (const Json& m : lastMutations)
            out.push_back(m.value("op", ""));
        return out;
    }
    // This is the stored corner, in the same coordinates for a child as for its parent: A at (100,
    // 100) lies on the corner of G, also at (100, 100).
    Point corner(const std::string& id) const { return { as<Shape>(id).left, as<Shape>(id).top }; }
    const Path& path(const std::string& id) const { return as<Connector>(id).path; }
};

TEST_F(TreeOperationsTest, OrderChangesAtTheEdgesAndInTheMiddle)
{
    using Op = bool (*)(Transaction&, const ObjPtr&);
    struct Case {
        const char* name;
        Op op;
        const char* id;
        bool changed;
        Ids order;
    };
    // A single step at the edge reports no change, but bringToFront on the top shape reports true
    // even though the order stays a, b, c. Callers can't take true to mean that the order differs.
    const Case cases[] = {
        { "forward of the top", bringForward, "c", false, { "a", "b", "c" } },
        { "backward of the bottom", sendBackward, "a", false, { "a", "b", "c" } },
        { "forward in the middle", bringForward, "b", true, { "a", "c", "b" } },
        { "backward in the middle", sendBackward, "b", true, { "b", "a", "c" } },
        { "front of the top still records", bringToFront, "c", true, { "a", "b", "c" } },
        { "front of the bottom", bringToFront, "a", true, { "b", "c", "a" } },
        { "back of the top", sendToBack, "c", true, { "c", "a", "b" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(edit([&](Transaction& tx) { return c.op(tx, get(c.id)); }), c.changed);
        EXPECT_EQ(childIds("P2"), c.order);
        // The undo check first asserts that there is something to undo, so it fits only the
        // changed cases. It also puts the order back to a, b, c for the next case.
        if (c.changed)
            expectUndoRestores();
    }
}

TEST_F(TreeOperationsTest, ChangeParentAlwaysAppendsAtTheTop)
{
    // The new parent is the present one, yet the shape is still taken out and put back at the end:
    // a, b, c becomes b, c, a, with exactly one removal and one insertion.
    EXPECT_TRUE(edit([&](Transaction& tx) { return changeParent(tx, get("a"), get("P2")); }));
    EXPECT_EQ(childIds("P2"), (Ids { "b", "c", "a" }));
    EXPECT_EQ(ops(), (Ids { "remove-child", "insert-child" }));
    expectUndoRestores();

    EXPECT_TRUE(edit([&](Transaction& tx) { return changeParent(tx, get("b"), get("Q")); }));
    EXPECT_EQ(childIds("Q"), (Ids { "M", "b" }));
    EXPECT_EQ(get("b")->parent, get("Q").get());
    // A null parent is refused with false.
    EXPECT_FALSE(edit([&](Transaction& tx) { return changeParent(tx, get("c"), nullptr); }));
}

TEST_F(TreeOperationsTest, MovingAGroupMovesItsConnectorsWholeOrByTheAttachedEnd)
{
    // A is listed and is also a child of G. Moving it for both reasons would put it at (120, 140)
    // instead of (110, 120).
    EXPECT_TRUE(edit([&](Transaction& tx) { return moveShapes(tx, get("P"), objs({ "G", "A" }), 10, 20); }));
    EXPECT_EQ(corner("G"), (Point { 110, 120 }));
    EXPECT_EQ(corner("A"), (Point { 110, 120 })); // once, though listed with its group
    EXPECT_EQ(corner("B"), (Point { 190, 200 }));
    // Both ends of CAB are on moved shapes, so every point shifts by (10, 20) and the box goes
    // along.
    EXPECT_EQ(path("CAB"), (Path { { 120, 130 }, { 200, 210 } }));
    EXPECT_EQ(corner("CAB"), (Point { 120, 130 }));
    // Only the tail of CAY is on a moved shape, so its first point goes from (110, 110) to (120,
    // 130) while the end at Y stays at (305, 5).
    EXPECT_EQ(path("CAY"), (Path { { 120, 130 }, { 305, 5 } }));
    EXPECT_EQ(corner("CAY"), (Point { 110, 5 })); // the box waits for the route
    EXPECT_EQ(corner("X"), (Point { 0, 0 }));
    expectUndoRestores();

    // The same rule from the other end: Y carries the head of CAY, so the last point drops from 5
    // to 10 and the first one stays.
    EXPECT_TRUE(edit([&](Transaction& tx) { return moveShapes(tx, get("P"), objs({ "Y" }), 0, 5); }));
    EXPECT_EQ(path("CAY"), (Path { { 110, 110 }, { 305, 10 } }));
    EXPECT_EQ(path("CAB"), (Path { { 110, 110 }, { 190, 190 } }));
}

TEST_F(TreeOperationsTest, MovingIntoANewParentKeepsPaintOrderAndSkipsAnchoredAndPresentShapes)
{
    // The list runs against the paint order, but X still lands below Y as it did in P. M is
    // already in Q and keeps its place at the bottom. The anchored N stays in P, though it is
    // moved by (1, 1) like the others.
    EXPECT_TRUE(edit([&](Transaction& tx) {
        return moveShapes(tx, get("P"), objs({ "Y", "M", "N", "X" }), 1, 1, get("Q"));
    }));
    EXPECT_EQ(childIds("Q"), (Ids { "M", "X", "Y" }));
    EXPECT_EQ(get("N")->parent, get("P").get());
    EXPECT_EQ(corner("N"), (Point { 1, 301 }));
    expectUndoRestores();
}

TEST_F(TreeOperationsTest, DeletingAGroupDetachesEverythingThatPointsIntoIt)
{
    // Deleting G takes A and B with it, while the connectors stay in P with the lost ends emptied.
    // An end on a surviving shape is kept, as the head of CAY on Y shows.
    EXPECT_TRUE(edit([&](Transaction& tx) { return deleteSingleShape(tx, store.root, get("P"), get("G")); }));
    EXPECT_EQ(childIds("P"), (Ids { "X", "Y", "N", "Q", "CAB", "CAY", "REF", "MIR" }));
    for (const char* id : { "G", "A", "B" })
        EXPECT_FALSE(get(id)) << id;
    EXPECT_TRUE(as<Connector>("CAB").tail.isEmpty());
    EXPECT_TRUE(as<Connector>("CAB").head.isEmpty());
    EXPECT_TRUE(as<Connector>("CAY").tail.isEmpty());
    EXPECT_EQ(as<Connector>("CAY").headShape(), get("Y").get());
    EXPECT_TRUE(as<Shape>("REF").reference.isEmpty());
    EXPECT_TRUE(as<Mirror>("MIR").subject.isEmpty());
    expectUndoRestores();
    // The text holds only ids, so this also checks that the restored tail resolves to the object
    // the store now returns for A.
    EXPECT_EQ(as<Connector>("CAB").tailShape(), get("A").get());

    EXPECT_TRUE(edit([&](Transaction& tx) {
        return deleteShapes(tx, store.root, get("P2"), objs({ "a", "c" }));
    }));
    EXPECT_EQ(childIds("P2"), (Ids { "b" }));
}

TEST_F(TreeOperationsTest, GroupingKeepsPaintOrderAndCoordinates)
{
    ObjPtr group;
    EXPECT_TRUE(edit([&](Transaction& tx) {
        bool changed = groupShapes(tx, store.root, get("P"), nullptr, objs({ "Y", "X" }));
        // The group is made inside the operation and its id isn't known beforehand, so the test
        // picks up the object from the transaction while it is still at hand.
        group = tx.recentlyAppendedObj;
        return changed;
    }));
    ASSERT_TRUE(dynamic_cast<Group*>(group.get()));
    // The group goes on top of everything in P, not into the places X and Y had. Inside it they
    // keep their paint order, although Y was listed first.
    EXPECT_EQ(childIds("P"), (Ids { "G", "N", "Q", "CAB", "CAY", "REF", "MIR", group->id }));
    EXPECT_EQ(childIds(group->id), (Ids { "X", "Y" }));
    auto& g = as<Shape>(group->id);
    // The second point holds width and height, not a corner. X spans 0 to 10 and Y spans 300 to
    // 310 across, so the union is 310 wide and 10 high.
    EXPECT_EQ((Rect { Point { g.left, g.top }, Point { g.width, g.height } }),
        (Rect { Point { 0, 0 }, Point { 310, 10 } }));
    // Joining a group must not rewrite a child's coordinates, since they aren't relative to the
    // group.
    EXPECT_EQ(corner("Y"), (Point { 300, 0 }));
    expectUndoRestores();
    EXPECT_FALSE(get(group->id));

    EXPECT_TRUE(edit([&](Transaction& tx) {
        // The last argument puts the group in Q although its shapes come from P2. They leave their
        // old parent and again end up in paint order.
        bool changed = groupShapes(tx, store.root, get("P2"), nullptr, objs({ "c", "a" }), get("Q"));
        group = tx.recentlyAppendedObj;
        return changed;
    }));
    EXPECT_EQ(childIds("Q"), (Ids { "M", group->id }));
    EXPECT_EQ(childIds(group->id), (Ids { "a", "c" }));
}

TEST_F(TreeOperationsTest, GroupingFewerThanTwoShapesChangesNothing)
{
    // The refusal has to come before any mutation: the record must be empty, not merely cancel
    // out.
    for (const auto& shapes : { objs({}), objs({ "X" }) }) {
        EXPECT_FALSE(
            edit([&](Transaction& tx) { return groupShapes(tx, store.root, get("P"), nullptr, shapes); }));
        EXPECT_TRUE(lastMutations.empty());
        EXPECT_EQ(text(), before);
    }
}

TEST_F(TreeOperationsTest, UngroupingPutsTheChildrenOnTopInTheirOrder)
{
    const char* const group = R"({"id":"G","type":"Group","children":[
        {"id":"A","type":"Rectangle"},{"id":"B","type":"Rectangle"}]})";
    // Loading again replaces the document from SetUp and also resets the text that undo is
    // compared with.
    load(std::string(R"([{"id":"P","type":"Page","children":[{"id":"X","type":"Rectangle"},)") + group
        + R"(,{"id":"Y","type":"Rectangle"}]}])");
    // X is not a group and is passed over without failing the call. A and B go above Y instead of
    // taking the place G had.
    EXPECT_TRUE(edit([&](Transaction& tx) {
        return ungroupShapes(tx, store.root, get("P"), nullptr, objs({ "X", "G" }));
    }));
    EXPECT_EQ(childIds("P"), (Ids { "X", "Y", "A", "B" }));
    EXPECT_FALSE(get("G"));
    expectUndoRestores();
    EXPECT_EQ(childIds("G"), (Ids { "A", "B" }));

    // A connector to the group loses that end; one to a child keeps it.
    load(std::string(R"([{"id":"P","type":"Page","children":[)") + group
        + R"(,{"id":"C","type":"Connector","tail":"G","head":"A","path":[[0,0],[1,1]]}]}])");
    EXPECT_TRUE(edit(
        [&](Transaction& tx) { return ungroupShapes(tx, store.root, get("P"), nullptr, objs({ "G" })); }));
    EXPECT_EQ(childIds("P"), (Ids { "C", "A", "B" }));
    EXPECT_TRUE(as<Connector>("C").tail.isEmpty());
    EXPECT_EQ(as<Connector>("C").headShape(), get("A").get());
    expectUndoRestores();
}

TEST_F(TreeOperationsTest, PagesAreAddedReorderedAndRemoved)
{
    auto page = std::make_shared<Page>();
    page->id = "P3";
    EXPECT_TRUE(edit([&](Transaction& tx) { return addPage(tx, store.root, page); }));
    EXPECT_EQ(childIds("D"), (Ids { "P", "P2", "P3" }));
    // This compares pointers: the store must hold the page object passed in, not a copy.
    EXPECT_EQ(get("P3"), page);

    auto shape = std::make_shared<Rectangle>();
    EXPECT_TRUE(edit([&](Transaction& tx) { return addShape(tx, shape, get("Q")); }));
    EXPECT_EQ(childIds("Q"), (Ids { "M", shape->id }));

    // With three pages the valid positions are 0 to 2, so 3 is already one past the end.
    for (int position : { -1, 3, 99 })
        EXPECT_FALSE(edit([&](Transaction& tx) { return reorderPage(tx, get("P3"), position); })) << position;
    EXPECT_TRUE(edit([&](Transaction& tx) { return reorderPage(tx, get("P3"), 0); }));
    EXPECT_EQ(childIds("D"), (Ids { "P3", "P", "P2" }));
}

TEST_F(TreeOperationsTest, RemovingAPageDetachesWhatOtherPagesPointIntoIt)
{
    // References cross the pages both ways, and inner sits one level down in a frame, so detaching
    // has to cover nested shapes and not just the page's direct children.
    load(R"([
      {"id":"P","type":"Page","children":[
        {"id":"S","type":"Rectangle"},
        {"id":"C","type":"Connector","tail":"S","head":"inner","path":[[0,0],[1,1]]},
        {"id":"MIR","type":"Mirror","subject":"frame"},
        {"id":"REF","type":"Rectangle","reference":"inner"}]},
      {"id":"P2","type":"Page","children":[
        {"id":"frame","type":"Frame","children":[{"id":"inner","type":"Rectangle"}]},
        {"id":"C2","type":"Connector","tail":"inner","head":"S","path":[[0,0],[1,1]]}]}])");
    EXPECT_TRUE(edit([&](Transaction& tx) { return removePage(tx, get("P2")); }));
    EXPECT_EQ(childIds("D"), (Ids { "P" }));
    for (const char* id : { "P2", "frame", "inner", "C2" })
        EXPECT_FALSE(get(id)) << id;
    // C2 also pointed at S, but removing it must not disturb the tail that C has on the same
    // shape.
    EXPECT_EQ(as<Connector>("C").tailShape(), get("S").get());
    EXPECT_TRUE(as<Connector>("C").head.isEmpty());
    EXPECT_TRUE(as<Mirror>("MIR").subject.isEmpty());
    EXPECT_TRUE(as<Shape>("REF").reference.isEmpty());
    // Searching the whole text catches an id left behind in any field, including ones not checked
    // above.
    EXPECT_EQ(text().find("inner"), std::string::npos);
    expectUndoRestores();

    // A page that isn't in the document can't be removed, and the call says so with false.
    EXPECT_FALSE(edit([&](Transaction& tx) { return removePage(tx, std::make_shared<Page>()); }));
}

} // namespace
} // namespace brivo
