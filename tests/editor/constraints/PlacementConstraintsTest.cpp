/*
 * Checks how align-children, align-to-parent and anchor-on-parent entries place boxes, mostly with
 * tables of an entry and the boxes it should give. The cases of a test share one loaded document,
 * so PlacementTest::check undoes its own change before the next case starts. Anchor values are set
 * in a separate transaction, which needs an undo of its own. Coordinates are absolute on the page,
 * for children as well.
 */
#include "engine/model/shapes/Connector.h"
#include "tests/editor/constraints/ConstraintFixture.h"

#include <cmath>

namespace brivo::test {
namespace {

struct Expected {
    const char* id;
    double left, top, width, height;
};

class PlacementTest : public ConstraintFixture {
protected:
    // Resolves the entry on the shape, checks the shapes against expected
    // (to two places), that a second run changes nothing and that undo
    // gives the document back.
    void check(const std::string& id, const std::string& entry, const std::vector<Expected>& expected)
    {
        // Taken after any setup the test did itself, such as setAnchor, so the undo below must
        // lead back to that state and not to the document as loaded.
        const std::string before = text();
        resolveWith(id, Json::parse(entry));
        for (const Expected& e : expected) {
            const Shape& s = shape(e.id);
            EXPECT_NEAR(s.left, e.left, 0.005) << entry << " " << e.id;
            EXPECT_NEAR(s.top, e.top, 0.005) << entry << " " << e.id;
            EXPECT_NEAR(s.width, e.width, 0.005) << entry << " " << e.id;
            EXPECT_NEAR(s.height, e.height, 0.005) << entry << " " << e.id;
        }
        EXPECT_FALSE(resolveOnce(id)) << entry << ": a second run changes nothing";
        transform.undo();
        EXPECT_EQ(text(), before) << entry;
    }
};

// P has no padding, so its inner area runs from 0 to 100 on both axes. K1 comes first from the
// left but K2 first from the top, so the stacking order differs between the axes.
class AlignChildrenTest : public PlacementTest {
protected:
    void SetUp() override
    {
        PlacementTest::SetUp();
        // K2 is above K1; the line, the hidden box and their order are left alone.
        load(R"({"id":"P","type":"Rectangle","left":0,"top":0,"width":100,"height":100,"children":[
              {"id":"K1","type":"Rectangle","left":3,"top":50,"width":30,"height":20},
              {"id":"K2","type":"Rectangle","left":7,"top":5,"width":41,"height":10},
              {"id":"hidden","type":"Rectangle","visible":false,"left":1,"top":1,"width":5,"height":5},
              {"id":"line","type":"Line","path":[[1,1],[2,2]],"left":1,"top":1,"width":1,"height":1}]})");
    }
};

TEST_F(AlignChildrenTest, StacksAlongTheAxisAndAlignsAcross)
{
    // Places are rounded with halves going up: K2 centred is (100 - 41) / 2 = 29.5 and lands on
    // 30, and on the left border -20.5 becomes -20. With "middle" the stack is 10 + 10 + 20 = 40
    // high and starts at 30; "vert-fill" shares 100 - 10 as 45 each. fillLast stretches the child
    // handled last: after a gap of 95 K1 starts at 105, past P's edge, so its height is 0.
    struct Case {
        const char* entry;
        std::vector<Expected> expected;
    } cases[] = {
        { R"({"orient":"top","gap":5,"align":"center"})",
            { { "K2", 30, 0, 41, 10 }, { "K1", 35, 15, 30, 20 } } },
        // The lowest child is handled first and ends at the inner bottom.
        { R"({"orient":"bottom","gap":5,"align":"center"})",
            { { "K1", 35, 80, 30, 20 }, { "K2", 30, 65, 41, 10 } } },
        { R"({"orient":"middle","gap":10})", { { "K2", 7, 30, 41, 10 }, { "K1", 3, 50, 30, 20 } } },
        { R"({"orient":"vert-fill","gap":10,"align":"right"})",
            { { "K2", 59, 0, 41, 45 }, { "K1", 70, 55, 30, 45 } } },
        { R"({"orient":"top","gap":5,"fillLast":true})",
            { { "K2", 7, 0, 41, 10 }, { "K1", 3, 15, 30, 85 } } },
        // Stretching never gives a negative size.
        { R"({"orient":"top","gap":95,"fillLast":true})",
            { { "K2", 7, 0, 41, 10 }, { "K1", 3, 105, 30, 0 } } },
        { R"({"orient":"bottom","fillLast":true,"align":"fill"})",
            { { "K1", 0, 80, 100, 20 }, { "K2", 0, 0, 100, 80 } } },
        { R"({"orient":"left","gap":4,"align":"bottom"})",
            { { "K1", 0, 80, 30, 20 }, { "K2", 34, 90, 41, 10 } } },
        { R"({"orient":"right","align":"middle","fillLast":true})",
            { { "K2", 59, 45, 41, 10 }, { "K1", 0, 40, 59, 20 } } },
        { R"({"orient":"center","gap":10,"align":"top-outside"})",
            { { "K1", 10, -20, 30, 20 }, { "K2", 50, -10, 41, 10 } } },
        { R"({"orient":"horz-fill","gap":10,"align":"bottom-border"})",
            { { "K1", 0, 90, 45, 20 }, { "K2", 55, 95, 45, 10 } } },
        { R"({"orient":"top","align":"left-border"})",
            { { "K2", -20, 0, 41, 10 }, { "K1", -15, 10, 30, 20 } } },
        { R"({"orient":"top","align":"right-outside"})",
            { { "K2", 100, 0, 41, 10 }, { "K1", 100, 10, 30, 20 } } },
        // An align of the other axis does not move across.
        { R"({"orient":"top","align":"bottom"})", { { "K2", 7, 0, 41, 10 }, { "K1", 3, 10, 30, 20 } } },
        // Without orient (whatever the schema's default) nothing is arranged.
        { R"({"align":"center"})", { { "K1", 3, 50, 30, 20 }, { "K2", 7, 5, 41, 10 } } },
        { R"({"orient":"top","query":"nobody"})", { { "K1", 3, 50, 30, 20 } } },
        { R"({"orient":"top","query":"@Rectangle"})", { { "K2", 7, 0, 41, 10 }, { "K1", 3, 10, 30, 20 } } },
    };
    for (const Case& c : cases) {
        Json entry = Json::parse(c.entry);
        entry["id"] = "align-children";
        std::vector<Expected> expected = c.expected;
        // Added to each row because check compares only the shapes it is given, and these two must
        // keep their boxes whatever the orient, align or query.
        expected.push_back({ "hidden", 1, 1, 5, 5 });
        expected.push_back({ "line", 1, 1, 1, 1 });
        check("P", entry.dump(), expected);
    }
}

TEST_F(ConstraintFixture, AlignChildrenMovesAChildWithWhatHangsOnIt)
{
    load(R"({"id":"P","type":"Rectangle","left":0,"top":0,"width":100,"height":100,"children":[
          {"id":"K","type":"Rectangle","left":0,"top":0,"width":20,"height":20,
           "children":[{"id":"G","type":"Rectangle","left":5,"top":5,"width":5,"height":5}]}]},
        {"id":"O","type":"Rectangle","left":300,"top":0,"width":20,"height":20},
        {"id":"C","type":"Connector","tail":"K","head":"O","left":20,"top":10,"width":280,"height":0,
         "path":[[20,10],[300,10]]})");
    // K moves by 80, and G must move by the same amount, from 5 to 85. The connector's tail sits
    // on K's right edge and goes from 20 to 100, while its head stays at 300 because O does not
    // move.
    resolveWith("P", Json::parse(R"({"id":"align-children","orient":"top","align":"right"})"));
    EXPECT_EQ(shape("K").left, 80);
    EXPECT_EQ(shape("G").left, 85);
    EXPECT_EQ(shape<Connector>("C").path.front(), (Point { 100, 10 }));
    EXPECT_EQ(shape<Connector>("C").path.back(), (Point { 300, 10 }));
}

// S's centre is (270, 110), which is 30 from P's right edge and 10 from its top edge. These
// distances decide which edge "inside", "border" and "outside" choose. inGroup and onPage have a
// group and the page as parent, which are no boxes to align to.
class AlignToParentTest : public PlacementTest {
protected:
    void SetUp() override
    {
        PlacementTest::SetUp();
        // P's inner area is [[120, 110], [280, 190]]; S's centre is near P's right and top edges.
        load(R"({"id":"P","type":"Rectangle","name":"card","left":100,"top":100,"width":200,"height":100,
              "padding":[10,20,10,20],"children":[
                {"id":"S","type":"Rectangle","left":260,"top":105,"width":20,"height":10}]},
            {"id":"G","type":"Group","left":0,"top":0,"width":50,"height":50,"children":[
                {"id":"inGroup","type":"Rectangle","left":20,"top":20,"width":10,"height":10}]},
            {"id":"onPage","type":"Rectangle","left":20,"top":20,"width":10,"height":10})");
    }
};

TEST_F(AlignToParentTest, PlacesAgainstTheParentsEdges)
{
    // An outside place puts S wholly past the edge, such as 100 - 20 = 80 on the left; a border
    // place puts its centre on the edge, such as 200 - 5 = 195 at the bottom. Offsets are added to
    // the place: right is 300 - 20 - 5 = 275, while the offset "x" is no number and counts as 0.
    // The query is matched against the parent, so "card" lets S move and "other" does not.
    struct Case {
        const char* entry;
        Expected s;
    } cases[] = {
        // Without horz and vert nothing moves, whatever the schema's defaults.
        { R"({})", { "S", 260, 105, 20, 10 } },
        { R"({"horz":"left","vert":"top"})", { "S", 100, 100, 20, 10 } },
        { R"({"horz":"left","vert":"top","innerArea":true})", { "S", 120, 110, 20, 10 } },
        { R"({"horz":"right-outside","vert":"bottom-outside"})", { "S", 300, 200, 20, 10 } },
        { R"({"horz":"left-outside","vert":"top-outside"})", { "S", 80, 90, 20, 10 } },
        { R"({"horz":"left-border","vert":"bottom-border"})", { "S", 90, 195, 20, 10 } },
        // The centre is P's also with innerArea.
        { R"({"horz":"center","vert":"middle","innerArea":true})", { "S", 190, 145, 20, 10 } },
        { R"({"horz":"inside","vert":"none"})", { "S", 280, 105, 20, 10 } },
        // Both "inside": only the axis of the nearer edge (the top, 10 away) moves.
        { R"({"horz":"inside","vert":"inside"})", { "S", 260, 100, 20, 10 } },
        { R"({"horz":"border","vert":"border"})", { "S", 260, 95, 20, 10 } },
        { R"({"horz":"outside","vert":"outside"})", { "S", 260, 90, 20, 10 } },
        // A mixed pair resolves each axis.
        { R"({"horz":"inside","vert":"border"})", { "S", 280, 95, 20, 10 } },
        { R"({"horz":"fill","innerArea":true})", { "S", 120, 105, 160, 10 } },
        { R"({"horz":"fill","vert":"fill"})", { "S", 100, 100, 200, 100 } },
        { R"({"horz":"right","vert":"bottom","horzOffset":-5,"vertOffset":"x"})", { "S", 275, 190, 20, 10 } },
        { R"({"horz":"left","query":"card"})", { "S", 100, 105, 20, 10 } },
        { R"({"horz":"left","query":"other"})", { "S", 260, 105, 20, 10 } },
    };
    for (const Case& c : cases) {
        Json entry = Json::parse(c.entry);
        entry["id"] = "align-to-parent";
        check("S", entry.dump(), { c.s });
    }
}

TEST_F(AlignToParentTest, NothingUnderAGroupOrThePage)
{
    const char* entry = R"({"id":"align-to-parent","horz":"right","vert":"bottom"})";
    check("inGroup", entry, { { "inGroup", 20, 20, 10, 10 } });
    check("onPage", entry, { { "onPage", 20, 20, 10, 10 } });
}

// The path turns a corner after 100 and is 200 long in all. T is anchored on it; loose has an
// anchor length too but stands on the page, with no path under it.
class AnchorOnParentTest : public PlacementTest {
protected:
    void SetUp() override
    {
        PlacementTest::SetUp();
        load(R"({"id":"C","type":"Connector","left":0,"top":100,"width":300,"height":0,
              "path":[[0,100],[100,100],[100,200]],"children":[
                {"id":"T","type":"Text","left":0,"top":0,"width":40,"height":20,"anchored":true,
                 "anchorPosition":0.25,"anchorLength":20,"anchorAngle":0}]},
            {"id":"loose","type":"Text","left":0,"top":0,"width":40,"height":20,"anchorLength":20})");
    }
    // Makes an undo step of its own, apart from the one check takes back, so a caller that wants
    // the old anchor again has to undo once more.
    void setAnchor(double position, double angle)
    {
        transform.transact([&](Transaction& tx) {
            tx.assign(obj("T"), "anchorPosition", position);
            tx.assign(obj("T"), "anchorAngle", angle);
        });
    }
};

TEST_F(AnchorOnParentTest, KeepsTheCentreAtTheAnchor)
{
    // Half of the outline's length (200) is the corner at (100, 100).
    struct Case {
        // The angle turns clockwise from straight up and does not follow the path: at position 1
        // the path runs down, yet angle 0 still puts the centre above the end, at (100, 180).
        // Taking off half of T's size, 20 and 10, gives left 80 and top 170.
        double position, angle;
        Expected t;
    } cases[] = {
        { 0.25, 0, { "T", 30, 70, 40, 20 } }, // centre 20 above (50, 100)
        { 0.5, 0, { "T", 80, 70, 40, 20 } },
        { 0.5, 90, { "T", 100, 90, 40, 20 } }, // 20 to the right
        { 0.5, 180, { "T", 80, 110, 40, 20 } },
        { 1, 0, { "T", 80, 170, 40, 20 } },
    };
    for (const Case& c : cases) {
        setAnchor(c.position, c.angle);
        check("T", R"({"id":"anchor-on-parent"})", { c.t });
        transform.undo();
    }
}

TEST_F(AnchorOnParentTest, APositionOutsideTheOutlineFailsAndTheBoxStays)
{
    setAnchor(1.5, 0);
    check("T", R"({"id":"anchor-on-parent"})", { { "T", 0, 0, 40, 20 } });
    // Ends the test here if nothing was logged, since the next line reads the first message.
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged[0].text, "position should be a value between 0 and 1");
    logged.clear();
    check("loose", R"({"id":"anchor-on-parent"})", { { "loose", 0, 0, 40, 20 } });
    EXPECT_TRUE(logged.empty());
}

} // namespace
} // namespace brivo::test
