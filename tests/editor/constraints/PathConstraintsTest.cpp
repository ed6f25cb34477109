/*
 * Runs set-line and adjust-route entries on small documents and compares the resulting path and
 * box with exact numbers. Each test keeps the document's text, resolves an entry on one shape and
 * undoes it to see the same text return. Because resolveWith also stores the entry on the shape,
 * that comparison covers the entry as well as the geometry it changed.
 */
#include "engine/model/shapes/Connector.h"
#include "tests/editor/constraints/ConstraintFixture.h"

namespace brivo::test {
namespace {

class SetLineTest : public ConstraintFixture {
protected:
    void SetUp() override
    {
        ConstraintFixture::SetUp();
        // L's box is stale on purpose: it starts at 3 although its path starts at 0.
        load(R"({"id":"L","type":"Line","left":3,"top":0,"width":10,"height":9,"path":[[0,0],[5,9],[10,4]]},
            {"id":"B","type":"Rectangle","left":0,"top":0,"width":10,"height":10},
            {"id":"E","type":"Line","path":[]})");
    }
};

TEST_F(SetLineTest, StraightensThePathAndFitsTheBoxToIt)
{
    // A straightened path keeps only its two ends. The vertical one runs from y 0 to y 4, the
    // values of the first and last points, although the path reached 9 at its middle point.
    struct Case {
        const char* entry;
        Path path;
        Rect box; // [[left, top], [right, bottom]]
    } cases[] = {
        // The centre comes from the box as it was: (8, 4.5).
        { R"({"id":"set-line","type":"horizontal"})", { { 0, 4.5 }, { 10, 4.5 } },
            { { { 0, 4.5 }, { 10, 4.5 } } } },
        { R"({"id":"set-line","type":"vertical"})", { { 8, 0 }, { 8, 4 } }, { { { 8, 0 }, { 8, 4 } } } },
        // "free", also when missing or unknown, only fits the box to the path.
        { R"({"id":"set-line","type":"free"})", { { 0, 0 }, { 5, 9 }, { 10, 4 } },
            { { { 0, 0 }, { 10, 9 } } } },
        { R"({"id":"set-line"})", { { 0, 0 }, { 5, 9 }, { 10, 4 } }, { { { 0, 0 }, { 10, 9 } } } },
        { R"({"id":"set-line","type":"curved"})", { { 0, 0 }, { 5, 9 }, { 10, 4 } },
            { { { 0, 0 }, { 10, 9 } } } },
    };
    for (const Case& c : cases) {
        const std::string before = text();
        resolveWith("L", Json::parse(c.entry));
        auto& line = shape<PathShape>("L");
        EXPECT_EQ(line.path, c.path) << c.entry;
        EXPECT_EQ(line.left, c.box[0][0]) << c.entry;
        EXPECT_EQ(line.top, c.box[0][1]) << c.entry;
        EXPECT_EQ(line.right(), c.box[1][0]) << c.entry;
        EXPECT_EQ(line.bottom(), c.box[1][1]) << c.entry;
        // L still carries the entry here, and its new box has its centre on the straight path, so
        // resolving again finds the same line. This has to come before undo, which takes the entry
        // away.
        EXPECT_FALSE(resolveOnce("L")) << c.entry << ": a second run changes nothing";
        transform.undo();
        EXPECT_EQ(text(), before) << c.entry;
    }
    EXPECT_TRUE(logged.empty());
}

TEST_F(SetLineTest, APathWithoutPointsFailsAndABoxIsLeftAlone)
{
    const std::string before = text();
    // E has no end points to straighten, so the entry reports that, and exactly one message is
    // expected.
    resolveWith("E", Json::parse(R"({"id":"set-line","type":"horizontal"})"));
    EXPECT_EQ(loggedTexts(), std::vector<std::string>({ "The path has no points" }));
    transform.undo();
    resolveWith("B", Json::parse(R"({"id":"set-line","type":"horizontal"})"));
    transform.undo();
    EXPECT_EQ(text(), before);
}

TEST_F(ConstraintFixture, AdjustRouteClipsTheConnectorToTheShapesItJoins)
{
    load(R"({"id":"A","type":"Rectangle","left":0,"top":0,"width":100,"height":100},
        {"id":"Z","type":"Rectangle","left":300,"top":0,"width":100,"height":100},
        {"id":"C","type":"Connector","tail":"A","head":"Z","left":50,"top":50,"width":300,"height":0,
         "path":[[50,50],[350,50]]},
        {"id":"B","type":"Rectangle","left":0,"top":200,"width":10,"height":10})");
    const std::string before = text();
    resolveWith("C", Json::parse(R"({"id":"adjust-route"})"));
    // The path ran between the centres (50, 50) and (350, 50). It is cut at A's right edge, x 100,
    // and at Z's left edge, x 300.
    EXPECT_EQ(shape<Connector>("C").path, (Path { { 100, 50 }, { 300, 50 } }));
    EXPECT_FALSE(resolveOnce("C"));
    transform.undo();
    EXPECT_EQ(text(), before);
    // Only connectors have routes.
    resolveWith("B", Json::parse(R"({"id":"adjust-route"})"));
    transform.undo();
    EXPECT_EQ(text(), before);
}

} // namespace
} // namespace brivo::test
