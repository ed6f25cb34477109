/*
 * Drags the points and segment midpoints of lines, connectors and strokes and checks the path that
 * remains. Besides moving points, the tests cover the tidying that goes with it: closing a path,
 * dropping points that no longer turn, and inserting new ones. Where several controllers could
 * take a press, the name of the latest history entry tells which one did.
 */
#include "ManipulatorFixture.h"
#include "engine/model/shapes/Path.h"

#include <cmath>
#include <numbers>

namespace brivo::test {
namespace {

class PathControllersTest : public ManipulatorFixture {
protected:
    // Returns a copy, so a path held by a test does not change with later edits.
    Path pathOf(const std::string& id) { return dynamic_cast<PathShape&>(shape(id)).path; }
    static std::string line(const std::string& path, const std::string& extra = "")
    {
        return R"({"id":"l","type":"Line","left":0,"top":0,"width":0,"height":0,"path":)" + path
            + (extra.empty() ? "" : "," + extra) + "}";
    }
};

TEST_F(PathControllersTest, DraggingAnEndWithinReachOfTheOtherClosesThePath)
{
    load(line("[[100,100],[300,100],[300,300],[100,300],[100,150]]"));
    select({ "l" });
    // The drop is about 3.6 units from the last point (2 across, 3 up). The dragged point takes
    // that point's exact position, so the count stays at 5 and the ends are equal.
    drag({ 100, 100 }, { 102, 147 });
    const Path p = pathOf("l");
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p.front(), p.back());
    EXPECT_TRUE(dynamic_cast<PathShape&>(shape("l")).isClosed());
    EXPECT_EQ(editor().transform.undoHistory.get()->name, "repath");
}

TEST_F(PathControllersTest, APointMovedOntoTheLineThroughItsNeighboursGoes)
{
    load(line("[[100,100],[200,150],[300,100]]"));
    select({ "l" });
    // The neighbours lie on y = 100 and the point is dropped 1 unit from that line, so it no
    // longer shapes the path.
    drag({ 200, 150 }, { 200, 101 });
    EXPECT_EQ(pathOf("l"), (Path { { 100, 100 }, { 300, 100 } }));
}

TEST_F(PathControllersTest, ANearlyStraightVertexGoesAtThePress)
{
    load(line("[[100,100],[200,102],[300,100],[300,300]]"));
    select({ "l" });
    // There is no move here: pressing one point is enough to drop another, the one 2 units off its
    // neighbours' line.
    press({ 300, 300 });
    EXPECT_EQ(pathOf("l"), (Path { { 100, 100 }, { 300, 100 }, { 300, 300 } }));
    release({ 300, 300 });
}

TEST_F(PathControllersTest, AMidpointDragInsertsAPointOnlyWhenItTurns)
{
    load(line("[[100,100],[300,100],[300,300]]"));
    select({ "l" });
    drag({ 200, 100 }, { 200, 102 }); // less than 10 degrees: unchanged
    EXPECT_EQ(pathOf("l"), (Path { { 100, 100 }, { 300, 100 }, { 300, 300 } }));
    // A rise of 40 over 100 on each side turns the path by about 44 degrees, so the new point
    // stays. With 2 units, as above, the turn is only about 2 degrees.
    drag({ 200, 100 }, { 200, 60 });
    EXPECT_EQ(pathOf("l"), (Path { { 100, 100 }, { 200, 60 }, { 300, 100 }, { 300, 300 } }));
    editor().transform.undo();
    EXPECT_EQ(pathOf("l"), (Path { { 100, 100 }, { 300, 100 }, { 300, 300 } }));
}

TEST_F(PathControllersTest, ShiftTurnsTheDraggedPointInFifteenDegreeSteps)
{
    load(line("[[100,100],[200,100],[300,300]]"));
    select({ "l" });
    press({ 300, 300 });
    moveTo({ 387, 172 }, Qt::ShiftModifier); // about 21 degrees from the previous point: 15
    release({ 387, 172 }, Qt::ShiftModifier);
    const Path p = pathOf("l");
    ASSERT_EQ(p.size(), 3u);
    // Only the direction from the previous point is checked, not the distance. The pointer is at
    // 21.1 degrees, below the halfway mark of 22.5, so it goes to 15 and not to 30.
    EXPECT_NEAR(std::atan2(p[2][1] - 100, p[2][0] - 200) * 180 / std::numbers::pi, 15, 1e-9);
}

TEST_F(PathControllersTest, AConnectorsEndsHaveNoPointHandles)
{
    load(R"({"id":"c","type":"Connector","left":100,"top":100,"width":200,"height":100,
             "path":[[100,100],[200,100],[200,200],[300,200]]})");
    select({ "c" });
    // The ends belong to the reconnect handles.
    drag({ 100, 100 }, { 150, 150 });
    EXPECT_EQ(editor().transform.undoHistory.get()->name, "reconnect");
    // The bend at (200, 100) is still in place after the end was moved, and as an inner point it
    // does have a handle.
    drag({ 200, 100 }, { 200, 80 });
    EXPECT_EQ(pathOf("c")[1], (Point { 200, 80 }));
    EXPECT_EQ(editor().transform.undoHistory.get()->name, "repath");
}

TEST_F(PathControllersTest, AStrokeThatIsNotEditableHasNoPointHandles)
{
    load(R"({"id":"f","type":"Freehand","pathEditable":false,"left":100,"top":100,"width":200,"height":100,
             "path":[[100,100],[200,150],[300,200]]})");
    select({ "f" });
    // The press is right on the middle point, where an editable path would have a handle. Here all
    // three points move up by 30 together.
    drag({ 200, 150 }, { 200, 120 });
    // The body moved it instead.
    EXPECT_EQ(pathOf("f"), (Path { { 100, 70 }, { 200, 120 }, { 300, 170 } }));
    EXPECT_EQ(editor().transform.undoHistory.get()->name, "move");
}

} // namespace
} // namespace brivo::test
