/*
 * Checks how a resize drag is corrected by the ratio rule, by the grid and by the edges of other
 * shapes. The first two tests call the snapper's steps directly with fixed deltas and compare
 * points. The others play a whole drag through sizeBy, where the controller carries the state: the
 * press sets its start, the move sets its deltas, and both snappers then correct those deltas in
 * place. Set-up has to come before the move, because the snapper measures from the points the
 * shape had at the start.
 */
#include "engine/editor/snapping/SizeSnapper.h"

#include "SnapFixture.h"
#include "engine/editor/snapping/GridSnapper.h"
#include "engine/model/Constants.h"

#include <cmath>
#include <optional>

namespace brivo::test {
namespace {

namespace CP = ControllerPosition;

// Plays the part of a sizing handle without any pointer events. It is both the controller whose
// deltas are corrected and the source of the handle position and ratio flag, so one object is
// passed in both roles.
class SizingDrag : public DragController, public SizingController {
public:
    std::string position = "rb";
    bool keep = false;
    // The view points into the member string, so it holds only until position is assigned again.
    std::string_view sizingPosition() const override { return position; }
    bool isKeepSizeRatio() const override { return keep; }
};

class SizeSnapperTest : public SnapFixture {
protected:
    // Drags the handle of box "m" by the delta; returns the snapped delta.
    Point sizeBy(const std::string& position, bool keep, const Point& delta)
    {
        // Looked up on each call, since a case that loads a new document leaves no use for a
        // reference to the old box.
        Shape& m = shape("m");
        sizing.position = position;
        sizing.keep = keep;
        const Point start { 200, 200 };
        press(m, start, &sizing);
        // Start point, size and references are all taken while every delta is still 0; taken after
        // moveTo they would describe the drag's end.
        grid.setPointToSnap(*editor, sizing, start);
        snapper.setSizeToSnap(*editor, m, sizing);
        snapper.setReferencePoints(*editor, { &m });
        moveTo(m, { start[0] + delta[0], start[1] + delta[1] }, &sizing);
        // The grid goes first, so the object snapper starts from deltas the grid has already
        // corrected. When the object snapper declines, as for a rotated box, the grid's result
        // stands.
        grid.snap(*editor, m, sizing);
        snapper.snap(*editor, m, sizing);
        return { sizing.dxGCS, sizing.dyGCS };
    }

    SizingDrag sizing;
    GridSnapper grid;
    SizeSnapper snapper;
};

TEST_F(SizeSnapperTest, TheRatioRuleIsSignedAsWritten)
{
    struct Case {
        std::string_view position;
        double r;
        Point in, out;
    };
    // Each row gives handle, ratio, input and expected deltas. An edge handle derives the other
    // axis: at ratio 0.5 the bottom handle turns dy 10 into dx 10 / 0.5 = 20, and the top handle
    // gives -20. A corner compares dx * r with dy / r to choose which axis follows.
    const Case cases[] = {
        { CP::TOP, 0.5, { 7, 10 }, { -20, 10 } }, { CP::BOTTOM, 0.5, { 7, 10 }, { 20, 10 } },
        { CP::LEFT, 0.5, { 10, 7 }, { 10, -5 } }, { CP::RIGHT, 0.5, { 10, 7 }, { 10, 5 } },
        { CP::RIGHT_BOTTOM, 2, { 10, 4 }, { 10, 20 } }, // 20 > 2: dy follows
        { CP::LEFT_TOP, 2, { 1, 40 }, { 20, 40 } }, // 2 < 20: dx follows
        { CP::LEFT_TOP, 2, { -10, -1 }, { -0.5, -1 } }, // signed: -20 < -0.5
        { CP::RIGHT_TOP, 2, { 10, 4 }, { 10, -20 } }, { CP::LEFT_BOTTOM, 2, { -10, 4 }, { -2, 4 } },
        { CP::RIGHT_BOTTOM, 0, { 3, 4 }, { 3, 4 } }, // no ratio
    };
    for (const Case& c : cases) {
        const Point out = SizeSnapper::keepRatio(c.position, c.r, c.in[0], c.in[1]);
        EXPECT_DOUBLE_EQ(out[0], c.out[0]) << c.position << " " << c.in[0] << "," << c.in[1];
        EXPECT_DOUBLE_EQ(out[1], c.out[1]) << c.position << " " << c.in[0] << "," << c.in[1];
    }
}

TEST_F(SizeSnapperTest, PointsAndGuidesByHandle)
{
    load(rectJson("m", 100, 100, 100, 50));
    struct Case {
        std::string_view position;
        bool keep;
        Path moved; // by (10, 20)
        Path guides;
    };
    // An edge handle ignores the delta along its own edge unless the ratio is kept. For the right
    // handle and (10, 20), the free edge goes to x 210 and still ends at y 150; with the ratio its
    // lower end goes to 170. The guides list the moved points first, then the corners that
    // complete the box.
    const Case cases[] = {
        { CP::TOP, false, { { 100, 120 }, { 200, 120 } },
            { { 100, 120 }, { 200, 120 }, { 200, 150 }, { 100, 150 } } },
        { CP::TOP, true, { { 100, 120 }, { 210, 120 } },
            { { 100, 120 }, { 210, 120 }, { 210, 150 }, { 100, 150 } } },
        { CP::RIGHT, false, { { 210, 100 }, { 210, 150 } },
            { { 210, 100 }, { 210, 150 }, { 100, 100 }, { 100, 150 } } },
        { CP::RIGHT, true, { { 210, 100 }, { 210, 170 } },
            { { 210, 100 }, { 210, 170 }, { 100, 100 }, { 100, 170 } } },
        { CP::BOTTOM, false, { { 200, 170 }, { 100, 170 } },
            { { 200, 170 }, { 100, 170 }, { 100, 100 }, { 200, 100 } } },
        { CP::LEFT, false, { { 110, 150 }, { 110, 100 } },
            { { 110, 150 }, { 110, 100 }, { 200, 100 }, { 200, 150 } } },
        { CP::LEFT_TOP, false, { { 110, 120 }, { 200, 120 }, { 110, 150 } },
            { { 110, 120 }, { 200, 120 }, { 110, 150 }, { 200, 150 } } },
        { CP::RIGHT_TOP, false, { { 210, 120 }, { 210, 150 }, { 100, 120 } },
            { { 210, 120 }, { 210, 150 }, { 100, 120 }, { 100, 150 } } },
        { CP::RIGHT_BOTTOM, false, { { 210, 170 }, { 100, 170 }, { 210, 100 } },
            { { 210, 170 }, { 100, 170 }, { 210, 100 }, { 100, 100 } } },
        { CP::LEFT_BOTTOM, false, { { 110, 170 }, { 110, 100 }, { 200, 170 } },
            { { 110, 170 }, { 110, 100 }, { 200, 170 }, { 200, 100 } } },
    };
    for (const Case& c : cases) {
        sizing.position = c.position;
        sizing.keep = c.keep;
        snapper.setSizeToSnap(*editor, shape("m"), sizing);
        // The ratio is height over width, 50 / 100 = 0.5, and 0 stands for free sizing.
        EXPECT_EQ(snapper.sizingRatio, c.keep ? 0.5 : 0);
        // The result must be stored in the snapper first, because makeGuidePoints is given only
        // the handle and builds on the stored points. The deltas go in raw, without the ratio
        // rule.
        snapper.pointsToSnap = snapper.movePointsToSnap(c.position, snapper.initialPointsToSnap, 10, 20);
        EXPECT_EQ(snapper.pointsToSnap, c.moved) << c.position;
        EXPECT_EQ(snapper.makeGuidePoints(c.position), c.guides) << c.position;
    }
}

struct SizeCase {
    const char* what;
    std::string position;
    bool keep, grid;
    Point delta, expected;
    // The reference coordinate each axis landed on, or empty when that axis did not snap.
    std::optional<double> snappedX, snappedY;
    // Further JSON fields for box "m", such as a rotation.
    std::string extra = "";
};

TEST_F(SizeSnapperTest, Cases)
{
    // "m" spans 100..200 x 100..150; "o" has its left edge at 303 and its top at 250.
    const SizeCase cases[] = {
        { "the corner snaps to the first reference per axis", "rb", false, false, { 101, 98 }, { 103, 100 },
            303, 250 },
        { "beyond reach nothing changes", "rb", false, false, { 50, 50 }, { 50, 50 }, {}, {} },
        // The drag point moves by the ratio rule too; the controller applies the rule to the rest.
        { "with the ratio, a snap on x also moves y", "rb", true, false, { 101, 0 }, { 103, 1 }, 303, {} },
        { "a rotated shape is only grid-snapped", "rb", false, true, { 101, 98 }, { 100, 100 }, {}, {},
            R"("rotate":30)" },
        { "an anchored box is not object-snapped", "rb", false, false, { 101, 98 }, { 101, 98 }, {}, {},
            R"("anchored":true)" },
        { "the left edge onto a reference x", "l", false, false, { 201, 0 }, { 203, 0 }, 303, {} },
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.what);
        load(rectJson("m", 100, 100, 100, 50, c.extra) + "," + rectJson("o", 303, 250, 100, 100));
        editor->setGridSize({ 10, 10 });
        editor->setSnapToGrid(c.grid);
        editor->setSnapToObjects(true);
        const Point d = sizeBy(c.position, c.keep, c.delta);
        EXPECT_NEAR(d[0], c.expected[0], 1e-9);
        EXPECT_NEAR(d[1], c.expected[1], 1e-9);
        EXPECT_EQ(snapper.snappedX, c.snappedX);
        EXPECT_EQ(snapper.snappedY, c.snappedY);
    }
}

TEST_F(SizeSnapperTest, AZeroWidthRectKeepsNoRatioAndWritesNothingNonFinite)
{
    load(rectJson("m", 100, 100, 0, 50) + "," + rectJson("o", 303, 250, 100, 100));
    editor->setSnapToObjects(true);
    // The corner starts at (100, 150) and reaches (301, 248), again 2 short of both references, so
    // the snapping path is exercised and not just the early exit.
    const Point d = sizeBy("rb", true, { 201, 98 });
    // Height over width would divide 50 by 0, so the ratio falls back to 0, the value for free
    // sizing.
    EXPECT_EQ(snapper.sizingRatio, 0);
    EXPECT_TRUE(std::isfinite(d[0]) && std::isfinite(d[1]));
    for (const Point& g : snapper.guidePoints)
        EXPECT_TRUE(std::isfinite(g[0]) && std::isfinite(g[1]));
}

} // namespace
} // namespace brivo::test
