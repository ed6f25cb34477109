/*
 * Converts points, angles and boxes of a shape in nested rotated groups to document and canvas
 * coordinates and back, and compares them with rotations worked out through the geometry
 * functions. The fixture's page has an origin and a scale other than the defaults, so leaving
 * either out of a canvas conversion would show.
 */
#include "engine/render/Coords.h"

#include "EditorTestEnv.h"
#include "engine/model/Geometry.h"

namespace brivo::test {
namespace {

// r inside g2 (turned 90) inside g1 (turned 30), both turning about (50, 50).
class CoordsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        editor = std::make_unique<Editor>();
        editor->setSize(400, 300);
        editor->loadFromJSON(pageJson(
            R"({"id":"g1","type":"Group","left":0,"top":0,"width":100,"height":100,"rotate":30,"children":[
                {"id":"g2","type":"Group","left":0,"top":0,"width":100,"height":100,"rotate":90,"children":[)"
                + rectJson("r", 10, 20, 30, 10) + "]}]}",
            R"("pageOrigin":[5,7],"pageScale":2)"));
        r = shapeById(*editor, "r");
    }
    std::unique_ptr<Editor> editor;
    ShapePtr r;
};

TEST_F(CoordsTest, LocalPointsPassEveryContainerRotationBothWays)
{
    const Point c { 50, 50 };
    for (const Point& p : { Point { 10, 20 }, Point { 0, 0 }, Point { 77.5, -3 } }) {
        // The inner group's turn is applied first, then the outer one's, as the containers nest.
        const Point expected = geometry::rotate(geometry::rotate(p, 90, c), 30, c);
        const Point g = coords::lcs2gcs(&editor->canvas, *r, p);
        EXPECT_NEAR(g[0], expected[0], 1e-9);
        EXPECT_NEAR(g[1], expected[1], 1e-9);
        // The way out was given a canvas and the way back none, so both forms have to agree.
        const Point back = coords::gcs2lcs(nullptr, *r, g);
        EXPECT_NEAR(back[0], p[0], 1e-9);
        EXPECT_NEAR(back[1], p[1], 1e-9);
        // On the canvas: (document + origin) x scale.
        const Point onCanvas = coords::lcs2ccs(editor->canvas, *r, p);
        EXPECT_NEAR(onCanvas[0], (expected[0] + 5) * 2, 1e-9);
        EXPECT_NEAR(onCanvas[1], (expected[1] + 7) * 2, 1e-9);
        const Point local = coords::ccs2lcs(editor->canvas, *r, onCanvas);
        EXPECT_NEAR(local[0], p[0], 1e-9);
        EXPECT_NEAR(local[1], p[1], 1e-9);
    }
}

TEST_F(CoordsTest, AngleAndBoxesFollowTheChain)
{
    // The turns of the containers add up to 90 + 30 = 120, and r has none of its own. Page origin
    // and scale do not change an angle.
    EXPECT_NEAR(coords::angleInCCS(editor->canvas, *r),
        geometry::angle({ 0, 0 }, geometry::rotate({ 0, -1 }, 120)), 1e-9);
    Path corners;
    // The corners are turned before the box is taken. Turning a finished box instead would
    // generally give a larger one.
    for (const Point& p : r->getOutline())
        corners.push_back(geometry::rotate(geometry::rotate(p, 90, { 50, 50 }), 30, { 50, 50 }));
    const Rect expected = geometry::boundingRect(corners);
    const Rect box = coords::boxInGCS(nullptr, *r);
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j)
            EXPECT_NEAR(box[i][j], expected[i][j], 1e-9);
    }
    const Rect onCanvas = coords::boxInCCS(editor->canvas, *r);
    // Checks the left side with the origin's 5 and the bottom with its 7: a document x of 40 would
    // land at (40 + 5) x 2 = 90.
    EXPECT_NEAR(onCanvas[0][0], (expected[0][0] + 5) * 2, 1e-9);
    EXPECT_NEAR(onCanvas[1][1], (expected[1][1] + 7) * 2, 1e-9);
}

} // namespace
} // namespace brivo::test
