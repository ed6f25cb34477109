/*
 * Checks the path a connector gets from its stored points, its attached shapes and its margins.
 * One test runs a table of cases through a helper that writes each into connector C, calls
 * computeConnectorRoute and compares the points within a tolerance. The other runs
 * adjustConnectorRoute in a transaction and checks that path and box change together, that a
 * second run changes nothing, and that undo restores the document.
 */
#include "OperationsFixture.h"
#include "engine/model/operations/Operations.h"
#include "engine/model/shapes/Connector.h"

#include <cmath>

namespace brivo {
namespace {

using namespace operations;

// ASSERT_EQ returns from this helper when the sizes differ, so the loop never indexes past the
// shorter path; the calling test still goes on to its next case.
void expectPathNear(const Path& actual, const Path& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i][0], expected[i][0], 1e-9) << i;
        EXPECT_NEAR(actual[i][1], expected[i][1], 1e-9) << i;
    }
}

class ConnectorRouteTest : public test::OperationsFixture {
protected:
    void SetUp() override
    {
        load(R"([{"id":"P","type":"Page","children":[
            {"id":"S","type":"Rectangle","left":0,"top":0,"width":100,"height":100},
            {"id":"T","type":"Rectangle","left":0,"top":0,"width":100,"height":100,"rotate":45},
            {"id":"U","type":"Rectangle","left":300,"top":100,"width":100,"height":100},
            {"id":"O","type":"Line","left":0,"top":0,"width":0,"height":100,"path":[[0,0],[0,100]]},
            {"id":"C","type":"Connector","path":[[0,0],[1,1]]}
        ]}])");
    }
    Connector& connector() { return as<Connector>("C"); }
    // Sets the connector's ends directly; the route reads only the connector.
    Path route(
        const Path& path, const char* tail, const char* head, double tailMargin = 0, double headMargin = 0)
    {
        Connector& c = connector();
        c.path = path;
        // A null id gives an empty Ref, which also detaches an end the previous case attached.
        c.tail = tail ? Ref(get(tail)) : Ref();
        c.head = head ? Ref(get(head)) : Ref();
        c.tailMargin = tailMargin;
        c.headMargin = headMargin;
        return computeConnectorRoute(c);
    }
};

TEST_F(ConnectorRouteTest, EndsStartOnTheOutlinePulledBackByTheMargin)
{
    struct Case {
        const char* name;
        Path path;
        const char* tail;
        const char* head;
        double tailMargin, headMargin;
        Path expected;
    };
    // Turned by 45 degrees, T has a corner 50 * sqrt(2), about 70.71, to the right of its centre,
    // so the tail lands near x = 120.71.
    const double diagonal = 50 * std::sqrt(2.0);
    // The line between the centres of S (50, 50) and U (350, 150) rises 1 in 3, so it leaves S at
    // x = 100, y = 50 + 50/3 and enters U at x = 300, y = 50 + 250/3. One point, or two equal
    // ones, give no direction to follow, so those paths come back as they were, even with a margin
    // of 10.
    const Case cases[] = {
        { "tail on a square", { { 50, 50 }, { 200, 50 } }, "S", nullptr, 0, 0, { { 100, 50 }, { 200, 50 } } },
        { "tail with margin", { { 50, 50 }, { 200, 50 } }, "S", nullptr, 10, 0,
            { { 110, 50 }, { 200, 50 } } },
        { "head with margin", { { -100, 50 }, { 50, 50 } }, nullptr, "S", 0, 5,
            { { -100, 50 }, { -5, 50 } } },
        { "both ends", { { 50, 50 }, { 50, 300 }, { 50, 50 } }, "S", "S", 0, 0,
            { { 50, 100 }, { 50, 300 }, { 50, 100 } } },
        { "rotated square meets its corner", { { 50, 50 }, { 200, 50 } }, "T", nullptr, 0, 0,
            { { 50 + diagonal, 50 }, { 200, 50 } } },
        { "next vertex inside the shape", { { 50, 50 }, { 60, 50 }, { 60, 300 } }, "S", nullptr, 0, 0,
            { { 100, 50 }, { 60, 50 }, { 60, 300 } } },
        { "open path: the anchor point itself", { { 0, 0 }, { 200, 50 } }, "O", nullptr, 10, 0,
            { { 10, 50 }, { 200, 50 } } },
        { "nearly straight vertex dropped", { { 50, 50 }, { 120, 51 }, { 200, 50 } }, "S", nullptr, 0, 0,
            { { 100, 50 }, { 200, 50 } } },
        { "free ends, duplicate dropped", { { 0, 0 }, { 0, 0 }, { 10, 10 } }, nullptr, nullptr, 5, 5,
            { { 0, 0 }, { 10, 10 } } },
        // Wherever the ends were, a straight route between two shapes lies on the line
        // between their anchors, so routing it again changes nothing.
        { "straight between two shapes", { { 60, 60 }, { 320, 190 } }, "S", "U", 0, 0,
            { { 100, 50 + 50.0 / 3 }, { 300, 50 + 250.0 / 3 } } },
        { "straight between two shapes, routed again", { { 100, 50 + 50.0 / 3 }, { 300, 50 + 250.0 / 3 } },
            "S", "U", 0, 0, { { 100, 50 + 50.0 / 3 }, { 300, 50 + 250.0 / 3 } } },
        { "one point", { { 3, 4 } }, "S", "S", 0, 0, { { 3, 4 } } },
        { "both points on one spot", { { 50, 50 }, { 50, 50 } }, "S", nullptr, 10, 0,
            { { 50, 50 }, { 50, 50 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The route() helper leaves the anchors alone, and the expected points hold only for
        // anchors at the box centre.
        connector().tailAnchor = { 0.5, 0.5 };
        connector().headAnchor = { 0.5, 0.5 };
        expectPathNear(route(c.path, c.tail, c.head, c.tailMargin, c.headMargin), c.expected);
    }
}

TEST_F(ConnectorRouteTest, AdjustingTheRouteSetsPathAndBoxAndUndoes)
{
    load(R"([{"id":"P","type":"Page","children":[
        {"id":"S","type":"Rectangle","left":0,"top":0,"width":100,"height":100},
        {"id":"C","type":"Connector","tail":"S","tailMargin":10,"left":50,"top":50,"width":150,"height":0,
         "path":[[50,50],[200,50]]}
    ]}])");
    EXPECT_TRUE(edit([&](Transaction& tx) { return adjustConnectorRoute(tx, get("C")); }));
    EXPECT_EQ(connector().path, (Path { { 110, 50 }, { 200, 50 } }));
    EXPECT_EQ(connector().left, 110);
    EXPECT_EQ(connector().width, 90);
    // The tail already stands 10 outside S at x = 110, so a second pass must report no change.
    EXPECT_FALSE(edit([&](Transaction& tx) { return adjustConnectorRoute(tx, get("C")); }));
    expectUndoRestores();
}

} // namespace
} // namespace brivo
