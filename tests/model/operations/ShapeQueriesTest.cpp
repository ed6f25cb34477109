/*
 * Checks the queries that gather shapes, connectors, referers, mirrors and bounds from a loaded
 * tree. SetUp builds one page whose ids are referred to by the expectations in every test. The
 * order of the results is compared as well as their content, so a query that finds the right
 * shapes in another order fails. The later tests overwrite or clear the values memoized on a shape
 * before they ask for bounds, and so show which source a query reads.
 */
#include "OperationsFixture.h"
#include "engine/model/ShapeUtils.h"

#include <cmath>

namespace brivo {
namespace {

using namespace shapeUtils;
using test::Ids;
using test::idsOf;

class ShapeQueriesTest : public test::OperationsFixture {
protected:
    void SetUp() override
    {
        // C1 touches S with its head and F1 with its tail, C2 touches only S, and C3 touches
        // nothing, so it must never turn up. F2 holds F21, which gives a second level below F.
        load(R"([{"id":"P","type":"Page","children":[
            {"id":"F","type":"Frame","left":0,"top":0,"width":100,"height":100,"rotate":180,"children":[
              {"id":"F1","type":"Rectangle","left":10,"top":40,"width":20,"height":20},
              {"id":"F2","type":"Rectangle","left":60,"top":0,"width":10,"height":10,"children":[
                {"id":"F21","type":"Rectangle","left":60,"top":0,"width":5,"height":5}]}]},
            {"id":"S","type":"Rectangle","left":200,"top":0,"width":10,"height":10},
            {"id":"C1","type":"Connector","tail":"F1","head":"S","path":[[0,0],[1,1]]},
            {"id":"C2","type":"Connector","tail":"S","path":[[0,0],[1,1]]},
            {"id":"C3","type":"Connector","path":[[0,0],[1,1]]},
            {"id":"R1","type":"Rectangle","reference":"F21"},
            {"id":"M1","type":"Mirror","subject":"S"},
            {"id":"M2","type":"Mirror","subject":"F"}]}])");
    }
};

TEST_F(ShapeQueriesTest, DescendantsFollowTheListedShapesOnce)
{
    // The listed shapes come first, in list order and without the second F2. Then come the
    // descendants not yet present: F21 under F2, and F1 under F, whose other child F2 is already
    // in.
    EXPECT_EQ(idsOf(getAllDescendant(objs({ "F2", "S", "F", "F2" }))), (Ids { "F2", "S", "F", "F21", "F1" }));
    EXPECT_TRUE(getAllDescendant({}).empty());
}

TEST_F(ShapeQueriesTest, ConnectorsReferersAndMirrorsOfASet)
{
    struct Case {
        std::vector<ObjPtr> shapes;
        Ids connectors, referers, mirrors;
    };
    // Connectors come back topmost first, C2 before C1. Only the listed shapes count, not their
    // children: the set with F does not find C1, although its tail is on F1 inside F.
    const Case cases[] = {
        { objs({ "S" }), { "C2", "C1" }, {}, { "M1" } },
        { objs({ "F1" }), { "C1" }, {}, {} },
        { objs({ "F", "F21" }), {}, { "R1" }, { "M2" } },
        { {}, {}, {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(idsOf(c.shapes)));
        EXPECT_EQ(idsOf(getAllConnectorsTo(get("P"), c.shapes)), c.connectors);
        EXPECT_EQ(idsOf(getAllReferers(get("P"), c.shapes)), c.referers);
        EXPECT_EQ(idsOf(getAllMirrors(get("P"), c.shapes)), c.mirrors);
    }
    EXPECT_TRUE(getAllConnectorsTo(nullptr, objs({ "S" })).empty());
    // The root itself counts.
    EXPECT_EQ(idsOf(getAllConnectorsTo(get("C2"), objs({ "S" }))), (Ids { "C2" }));
}

TEST_F(ShapeQueriesTest, BoundingRectTurnsWithTheAncestors)
{
    // F turns its child F1 half round (50, 50): [10..30] x [40..60] becomes [70..90] x [40..60].
    Rect r = getAllBoundingRect(nullptr, objs({ "F1" }));
    EXPECT_NEAR(r[0][0], 70, 1e-9);
    EXPECT_NEAR(r[0][1], 40, 1e-9);
    EXPECT_NEAR(r[1][0], 90, 1e-9);
    EXPECT_NEAR(r[1][1], 60, 1e-9);
    // The union takes its top edge 0 and right edge 210 (200 + 10) from S, since F1 reaches only
    // from 40 and to 90.
    r = getAllBoundingRect(nullptr, objs({ "F1", "S" }));
    EXPECT_NEAR(r[0][1], 0, 1e-9);
    EXPECT_NEAR(r[1][0], 210, 1e-9);
    EXPECT_EQ(getAllBoundingRect(nullptr, {}), (Rect { Point { 0, 0 }, Point { 0, 0 } }));
    EXPECT_EQ(getAllViewport(nullptr, {}), (Rect { Point { 0, 0 }, Point { 0, 0 } }));
}

TEST_F(ShapeQueriesTest, ViewportCoversTheDescendants)
{
    // Only F21 holds this far corner, so finding it in the result proves that the descendants of
    // F2 were read.
    as<Shape>("F21").memoViewport = Rect { Point { -50, -60 }, Point { 1, 1 } };
    Rect r = getAllViewport(nullptr, objs({ "F2" }));
    EXPECT_EQ(r[0], (Point { -50, -60 }));
    EXPECT_EQ(r[1], as<Shape>("F2").getViewport()[1]);
}

TEST_F(ShapeQueriesTest, ShapesNotRenderedYetCountWithTheirBox)
{
    auto& s = as<Shape>("S");
    // An empty outline leaves no points to fold into bounds, so the box itself must serve: 200 +
    // 10 gives the right edge 210.
    s.memoOutline.clear();
    Rect r = getAllBoundingRect(nullptr, objs({ "S" }));
    EXPECT_EQ(r, (Rect { Point { 200, 0 }, Point { 210, 10 } }));
    for (const Point& p : r)
        EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]));
}

} // namespace
} // namespace brivo
