/*
 * Checks the tools that build a path from pointer input: lines, freehand strokes and highlighter
 * strokes. A line can be made by one drag or click by click, with a floating end that follows the
 * pointer until the next click. Strokes collect a point for each move and end at the release.
 * However the entry ends, what is kept becomes one "insert" step and no action stays open. The
 * line tool returns to "Select" after a drag, while the stroke tools stay active.
 */
#include "engine/model/Geometry.h"
#include "engine/model/shapes/Freehand.h"
#include "engine/model/shapes/Highlighter.h"
#include "engine/model/shapes/Line.h"
#include "engine/model/shapes/Page.h"
#include "tests/editor/tools/ToolInput.h"

namespace brivo::test {
namespace {

using PathCreationToolsTest = ToolTest;

// Reads the path as JSON text through the field name, so one comparison covers every point and
// works without a cast to the shape's type.
std::string pathText(const ShapePtr& shape)
{
    return toJsonText(shape->getField("path"));
}

TEST_F(PathCreationToolsTest, LineByOneDrag)
{
    load("");
    editor().activateHandler("Line");
    dragFromTo({ 100, 100 }, { 200, 150 });
    ASSERT_EQ(page().children.size(), 1u);
    EXPECT_EQ(pathText(child(0)), "[[100,100],[200,150]]");
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_EQ(lastAction(), "insert");
    EXPECT_EQ(tool(), "Select");
}

TEST_F(PathCreationToolsTest, LineClickByClickEndings)
{
    // Each finish function is handed the test itself, because the input helpers are its members.
    // All five endings run after the same three clicks.
    struct Case {
        const char* name;
        std::function<void(PathCreationToolsTest&)> finish;
        const char* path;
    } cases[] = {
        { "Enter", [](PathCreationToolsTest& t) { t.key(Qt::Key_Return); },
            "[[100,100],[200,100],[200,200]]" },
        { "Escape", [](PathCreationToolsTest& t) { t.key(Qt::Key_Escape); },
            "[[100,100],[200,100],[200,200]]" },
        { "click on the last point",
            [](PathCreationToolsTest& t) {
                // 3 and 2 units off the last point still counts as that point, so the entry ends
                // and no fourth point is added.
                t.click({ 203, 202 });
            },
            "[[100,100],[200,100],[200,200]]" },
        { "closing on the first point",
            [](PathCreationToolsTest& t) {
                t.hover({ 103, 102 });
                // Near the first point the click closes the line, and the path ends at exactly
                // (100, 100), not at the clicked (103, 102).
                t.click({ 103, 102 });
            },
            "[[100,100],[200,100],[200,200],[100,100]]" },
        { "a tool switch", [](PathCreationToolsTest& t) { t.editor().activateHandler("Rectangle"); },
            "[[100,100],[200,100],[200,200]]" },
    };
    for (const Case& c : cases) {
        load("");
        editor().activateHandler("Line");
        click({ 100, 100 });
        hover({ 200, 100 });
        click({ 200, 100 });
        hover({ 200, 200 });
        click({ 200, 200 });
        // Leaves the floating end away from every entered point. None of the expected paths holds
        // (150, 250), so each ending must drop that end.
        hover({ 150, 250 });
        c.finish(*this);
        ASSERT_EQ(page().children.size(), 1u) << c.name;
        EXPECT_EQ(pathText(child(0)), c.path) << c.name;
        EXPECT_EQ(undoSteps(), 1u) << c.name;
        EXPECT_EQ(lastAction(), "insert") << c.name;
        // Nothing of the entry is left open.
        EXPECT_FALSE(editor().transform.action) << c.name;
        // All the clicks together form one step, so one undo removes the whole line and not just
        // its last segment.
        editor().actions.undo();
        EXPECT_TRUE(page().children.empty()) << c.name;
    }
}

TEST_F(PathCreationToolsTest, LinesBelowTheMinimumLengthAreDropped)
{
    load("");
    editor().activateHandler("Line");
    click({ 100, 100 });
    hover({ 300, 100 });
    // The hover at (300, 100) only moved the floating end, so the switch finds a single point,
    // which makes no line. Compare the switch after three clicks above, which keeps the line.
    editor().activateHandler("Rectangle"); // one point entered only
    EXPECT_TRUE(page().children.empty());
    EXPECT_EQ(undoSteps(), 0u);

    editor().activateHandler("Line");
    press({ 100, 100 });
    drag({ 160, 100 });
    key(Qt::Key_Escape); // during the first drag only the press point is entered
    release({ 160, 100 });
    EXPECT_TRUE(page().children.empty());
    EXPECT_EQ(undoSteps(), 0u);
}

TEST_F(PathCreationToolsTest, ShiftTurnsTheFloatingSegmentToFifteenDegreeSteps)
{
    load("");
    editor().activateHandler("Line");
    click({ 100, 100 });
    // The pointer is about 2.3 degrees off the horizontal, and the nearest step of 15 is 0. The
    // segment is turned and not projected: it keeps its length, hypot(100, 4), about 100.08, so
    // its end lies slightly past x 200.
    hover({ 200, 104 }, Qt::ShiftModifier);
    click({ 200, 104 }, Qt::ShiftModifier);
    key(Qt::Key_Return);
    ASSERT_EQ(page().children.size(), 1u);
    auto& line = dynamic_cast<Line&>(*child(0));
    ASSERT_EQ(line.path.size(), 2u);
    EXPECT_NEAR(line.path[1][1], 100, 1e-9);
    EXPECT_NEAR(line.path[1][0], 100 + std::hypot(100, 4), 1e-9);
}

TEST_F(PathCreationToolsTest, FreehandClosesNearItsStartAndStaysActive)
{
    load("");
    editor().activateHandler("Freehand");
    press({ 100, 100 });
    for (QPointF p : { QPointF(150, 100), QPointF(150, 150), QPointF(100, 150), QPointF(103, 102) })
        drag(p);
    release({ 103, 102 });
    ASSERT_EQ(page().children.size(), 1u);
    auto& stroke = dynamic_cast<Freehand&>(*child(0));
    EXPECT_EQ(stroke.path.front(), stroke.path.back());
    // One point from the press and four from the moves. Closing makes the ends equal without
    // adding a sixth point.
    EXPECT_EQ(stroke.path.size(), 5u);
    EXPECT_EQ(stroke.strokeWidth, 8);
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_EQ(tool(), "Freehand");

    // No activation is needed, since the tool is still active; the click leaves the earlier stroke
    // and its step as they were.
    click({ 300, 300 }); // a single click makes no stroke
    EXPECT_EQ(page().children.size(), 1u);
    EXPECT_EQ(undoSteps(), 1u);
}

TEST_F(PathCreationToolsTest, HighlighterIsNeverClosed)
{
    load("");
    editor().activateHandler("Highlighter");
    press({ 100, 100 });
    // Ends as close to the start as the freehand stroke does, yet the last point has to stay at
    // (103, 102).
    for (QPointF p : { QPointF(150, 100), QPointF(150, 150), QPointF(103, 102) })
        drag(p);
    release({ 103, 102 });
    ASSERT_EQ(page().children.size(), 1u);
    auto& stroke = dynamic_cast<Highlighter&>(*child(0));
    EXPECT_EQ(pathText(child(0)), "[[100,100],[150,100],[150,150],[103,102]]");
    EXPECT_EQ(stroke.strokeColor, "#FFE629");
    EXPECT_EQ(tool(), "Highlighter");
}

TEST_F(PathCreationToolsTest, ASwitchInTheMiddleOfAStrokeKeepsItWhole)
{
    load("");
    editor().activateHandler("Freehand");
    press({ 100, 100 });
    drag({ 200, 100 });
    // The switch finishes the stroke and keeps it, unlike the eraser, whose stroke is undone by a
    // switch. The release then arrives at another tool and must add nothing.
    editor().activateHandler("Select");
    release({ 200, 100 });
    ASSERT_EQ(page().children.size(), 1u);
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_FALSE(editor().transform.action);
}

} // namespace
} // namespace brivo::test
