/*
 * Moves a box by a chosen pointer delta and checks where grid and object snapping take it, which
 * reference line is reported and how the guides are drawn. The moveBy helper does the whole
 * gesture: press, hand both snappers what they need, move, then let the grid and the object
 * snapper correct the shared drag in turn. The tests then read the corrected deltas from drag, and
 * the snapped coordinates and guide points from the snapper.
 */
#include "engine/editor/snapping/MoveSnapper.h"

#include "SnapFixture.h"
#include "engine/editor/snapping/GridSnapper.h"
#include "engine/editor/snapping/Snapper.h"

#include <optional>

namespace brivo::test {
namespace {

class MoveSnapperTest : public SnapFixture {
protected:
    // Moves box "m" by the pointer delta with grid then object snapping, as a
    // move controller does; returns the snapped delta.
    Point moveBy(const Point& delta)
    {
        Shape& m = shape("m");
        press(m, { 110, 110 });
        grid.setPointToSnap(*editor, drag, { m.left, m.top });
        snapper.setRectToSnap(*editor, m, m.getBoundingRect());
        // The moved box and its descendants are left out of the references. Otherwise its own left
        // edge at 100 would be the nearest match in the tie test below, and the box would not go
        // to 97.
        snapper.setReferencePoints(*editor, withDescendants({ &m }));
        moveTo(m, { 110 + delta[0], 110 + delta[1] });
        // The grid goes first so that objects have the last word. A delta of 101 puts the left
        // edge at 201, the grid takes it to 200 and a reference at 202 then pulls it on to 202; in
        // the other order the grid would undo the object snap.
        grid.snap(*editor, m, drag);
        snapper.snap(*editor, m, drag);
        return { drag.dxGCS, drag.dyGCS };
    }

    GridSnapper grid;
    // One snapper serves all entries of Cases, so an entry that expects no snapped coordinate also
    // checks that the one from the entry before is gone.
    MoveSnapper snapper;
};

struct MoveCase {
    const char* what;
    bool grid, objects;
    std::string others; // shapes besides "m" at (100, 100) 50 x 50
    Point delta;
    Point expected;
    // The reference coordinate the box was aligned to, not a correction; empty when no object
    // snapped that axis.
    std::optional<double> snappedX, snappedY;
    std::string extra = ""; // fields of "m"
};

TEST_F(MoveSnapperTest, Cases)
{
    const std::string far = rectJson("far", 1000, 1000, 40, 40);
    const std::string left200 = rectJson("o", 200, 400, 40, 40);
    // Where several points are in reach the smallest distance wins: a delta of 72 puts the centre
    // 3 from 200 but the right edge, at 222, only 2 from 220, so the box moves back by 2. On the
    // grid a half goes up for negative values too: -25 is -2.5 cells and becomes -2, where
    // std::round would give -3.
    const MoveCase cases[] = {
        { "both switches off", false, false, left200, { 103, 0 }, { 103, 0 }, {}, {} },
        { "left edge 3 right of another's: 3 further left", false, true, left200, { 103, 0 }, { 100, 0 }, 200,
            {} },
        { "nothing within reach", false, true, far, { 103, 0 }, { 103, 0 }, {}, {} },
        { "exactly 6 away does not snap", false, true, left200, { 106, 0 }, { 106, 0 }, {}, {} },
        { "5.999 away does", false, true, left200, { 105.999, 0 }, { 100, 0 }, 200, {} },
        { "the right edge onto another's centre", false, true, left200, { 72, 0 }, { 70, 0 }, 220, {} },
        { "y snaps on the points shifted in x", false, true, rectJson("o", 300, 200, 50, 50), { 197, 98 },
            { 200, 100 }, 325, 225 },
        { "grid: 14.9 goes to 10 and 25 to 30 (a half rounds up)", true, false, far, { -85.1, -75 },
            { -90, -70 }, {}, {} },
        { "grid: -25 cells halves go up to -20", true, false, far, { -125, 0 }, { -120, 0 }, {}, {} },
        { "a reference 2 from the grid overrides it", true, true, rectJson("o", 202, 400, 40, 40), { 101, 0 },
            { 102, 0 }, 202, {} },
        { "movable horz: only x", false, true, rectJson("o", 200, 200, 40, 40), { 103, 103 }, { 100, 103 },
            200, {}, R"("movable":"horz")" },
        { "movable none: no object snapping", false, true, left200, { 103, 0 }, { 103, 0 }, {}, {},
            R"("movable":"none")" },
        { "a hidden box is a reference", false, true, rectJson("o", 200, 400, 40, 40, R"("visible":false)"),
            { 103, 0 }, { 100, 0 }, 200, {} },
        { "lines are never references", false, true,
            R"({"id":"o","type":"Line","left":200,"top":400,"width":0,"height":40,"path":[[200,400],[200,440]]})",
            { 103, 0 }, { 103, 0 }, {}, {} },
        { "boxes inside groups are", false, true,
            R"({"id":"g","type":"Group","left":200,"top":400,"width":40,"height":40,"children":[)"
                + rectJson("o", 200, 400, 40, 40) + "]}",
            { 103, 0 }, { 100, 0 }, 200, {} },
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        load(rectJson("m", 100, 100, 50, 50, c.extra) + "," + c.others);
        editor->setGridSize({ 10, 10 });
        editor->setSnapToGrid(c.grid);
        editor->setSnapToObjects(c.objects);
        const Point d = moveBy(c.delta);
        EXPECT_NEAR(d[0], c.expected[0], 1e-9);
        EXPECT_NEAR(d[1], c.expected[1], 1e-9);
        EXPECT_EQ(snapper.snappedX, c.snappedX);
        EXPECT_EQ(snapper.snappedY, c.snappedY);
        // Every point and delta moved together.
        EXPECT_NEAR(drag.dragPointGCS[0] - drag.dragStartPointGCS[0], drag.dxGCS, 1e-9);
        EXPECT_NEAR(drag.dragPoint[0] - drag.dragStartPoint[0], drag.dx, 1e-9);
        EXPECT_NEAR(drag.dragPointCCS[0], editor->canvas.globalCoordTransform(drag.dragPointGCS)[0], 1e-9);
    }
}

TEST_F(MoveSnapperTest, TiesGoToTheReferenceNearerTheDraggedPointsThenToTheFirstInThePageWalk)
{
    // Two boxes whose left edges are both 3 units from m's: the one nearer m wins.
    load(rectJson("m", 100, 100, 50, 50) + "," + rectJson("near", 97, 200, 100, 20) + ","
        + rectJson("farther", 103, 900, 100, 20));
    editor->setSnapToObjects(true);
    // The half unit in y is there because a step with both deltas 0 is not snapped. The right edge
    // at 150 is also 3 from the centre of "near" at 147, but that centre is 59.5 below the dragged
    // corner and the reference at 97 only 49.5, so 97 wins.
    EXPECT_NEAR(moveBy({ 0, 0.5 })[0], -3, 1e-9);
    EXPECT_EQ(snapper.snappedX, 97);
    // Scanned in order, a later reference wins only when strictly nearer.
    EXPECT_EQ(Snapper::snapX({ 100, 0 }, { { 97, 5 }, { 103, 0 }, { 98, 1 } }), 98);
    // Only x is compared here: both are 3 away, and the first wins although it is 5 off in y.
    EXPECT_EQ(Snapper::snapX({ 100, 0 }, { { 97, 5 }, { 103, 0 } }), 97);
    EXPECT_EQ(Snapper::snapY({ 0, 100 }, { { 0, 106 } }), std::nullopt);
}

TEST_F(MoveSnapperTest, GuidesRunThroughTheAlignedPointsAndAreDrawnInTheSelectionColour)
{
    load(rectJson("m", 100, 100, 50, 50) + "," + rectJson("o", 200, 400, 40, 40));
    editor->setSnapToObjects(true);
    moveBy({ 103, 0 });
    ASSERT_EQ(snapper.snappedX, 200);
    // The guide points are the snapped rect: centre and four corners.
    EXPECT_EQ(
        snapper.guidePoints, (Path { { 225, 125 }, { 200, 100 }, { 250, 100 }, { 250, 150 }, { 200, 150 } }));
    EXPECT_EQ(snapper.referencePoints.nearlyAtX(200), (std::vector<Point> { { 200, 400 }, { 200, 440 } }));

    editor->repaint();
    snapper.draw(*editor);
    const QImage& image = editor->backingImage();
    // Halfway between the boxes, which end at y 150 and start at y 400, so only a guide can colour
    // this pixel.
    const QColor guide = image.pixelColor(200, 300);
    const QColor blank = image.pixelColor(210, 300);
    EXPECT_NE(guide, blank);
    EXPECT_GT(guide.blue(), guide.red());
    // The line spans the aligned points only.
    EXPECT_EQ(image.pixelColor(200, 460), blank);
}

TEST_F(MoveSnapperTest, AStepWithoutMovementKeepsThePreviousSnap)
{
    load(rectJson("m", 100, 100, 50, 50) + "," + rectJson("o", 200, 400, 40, 40));
    editor->setSnapToObjects(true);
    moveBy({ 103, 0 });
    // A copy, so that a change of the snapper's own points in the next step would show.
    const Path guides = snapper.guidePoints;
    moveTo(shape("m"), { 110, 110 }); // back to the press: both deltas 0
    snapper.snap(*editor, shape("m"), drag);
    EXPECT_EQ(snapper.snappedX, 200);
    EXPECT_EQ(snapper.guidePoints, guides);
}

} // namespace
} // namespace brivo::test
