/*
 * Checks how a single point, rather than a dragged shape, is corrected onto objects and the grid,
 * and what is marked for it. Each test loads a page, sets the switches, has the snapper take its
 * references and then asks for a correction, which is to be added to the point. Drawing is checked
 * on pixels of the backing image.
 */
#include "engine/editor/snapping/PointSnapper.h"

#include "SnapFixture.h"

#include <optional>

namespace brivo::test {
namespace {

// Adds nothing to the base; it gives these tests a suite name of their own.
class PointSnapperTest : public SnapFixture { };

TEST_F(PointSnapperTest, Cases)
{
    struct Case {
        const char* what;
        bool grid, objects, allowObjects;
        Point point;
        std::optional<Point> correction;
        bool drawX, drawY;
    };
    // From (203, 97) the box corner (200, 100) and the grid give the same correction, (-3, 3), so
    // the draw flags tell them apart: they are set only for an axis that an object snapped. An
    // axis without a snap gets 0 as long as the other has one.
    const Case cases[] = {
        { "both off", false, false, true, { 203, 97 }, std::nullopt, false, false },
        { "objects: each axis to its nearest reference", false, true, true, { 203, 97 }, Point { -3, 3 },
            true, true },
        { "objects, one axis only", false, true, true, { 203, 300 }, Point { -3, 0 }, true, false },
        { "grid fills the axis that found no object", true, true, true, { 203, 301 }, Point { -3, -1 }, true,
            false },
        { "grid only", true, false, true, { 203, 97 }, Point { -3, 3 }, false, false },
        { "a tool that forbids objects gets the grid", true, true, false, { 203, 97 }, Point { -3, 3 }, false,
            false },
        { "nothing in reach", false, true, true, { 500, 500 }, std::nullopt, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(rectJson("o", 200, 100, 40, 40));
        editor->setGridSize({ 10, 10 });
        editor->setSnapToGrid(c.grid);
        editor->setSnapToObjects(c.objects);
        PointSnapper snapper(c.allowObjects);
        snapper.setReferences(*editor);
        const auto correction = snapper.snap(*editor, c.point);
        // Ends the test on a mismatch, since both optionals are dereferenced below.
        ASSERT_EQ(correction.has_value(), c.correction.has_value());
        if (correction) {
            EXPECT_DOUBLE_EQ((*correction)[0], (*c.correction)[0]);
            EXPECT_DOUBLE_EQ((*correction)[1], (*c.correction)[1]);
            EXPECT_EQ(snapper.guidePoints,
                (Path { { c.point[0] + (*correction)[0], c.point[1] + (*correction)[1] } }));
        }
        EXPECT_EQ(snapper.drawSnappedX, c.drawX);
        EXPECT_EQ(snapper.drawSnappedY, c.drawY);
    }
}

TEST_F(PointSnapperTest, ReferencesStayAsTheyWereWhenSet)
{
    load(rectJson("o", 200, 100, 40, 40));
    editor->setSnapToObjects(true);
    PointSnapper snapper;
    snapper.setReferences(*editor);
    // A shape drawn after the references were taken is not one of them.
    editor->loadFromJSON(pageJson(rectJson("o", 200, 100, 40, 40) + "," + rectJson("new", 400, 400, 10, 10)));
    // The new box's corner is only 2 away on each axis, yet it is not found until the references
    // are taken again.
    EXPECT_EQ(snapper.snap(*editor, { 402, 402 }), std::nullopt);
    snapper.setReferences(*editor);
    EXPECT_EQ(snapper.snap(*editor, { 402, 402 }), (Point { -2, -2 }));
}

TEST_F(PointSnapperTest, AnObjectSnapIsMarkedEvenAlone)
{
    load(rectJson("o", 200, 100, 40, 40));
    editor->setSnapToObjects(true);
    PointSnapper snapper;
    snapper.setReferences(*editor);
    // Only x is in reach: 203 goes to 200, while y 500 is far below the box's bottom at 140. The
    // guide therefore runs down x 200 and ends at the point (200, 500).
    snapper.snap(*editor, { 203, 500 });
    editor->repaint();
    const QColor blank = editor->backingImage().pixelColor(400, 400);
    snapper.draw(*editor);
    const QImage& image = editor->backingImage();
    // The guide from the snapped point up to the box's left edge, with a cross at the point.
    EXPECT_NE(image.pixelColor(200, 300), blank);
    // Off the guide by 2 on both axes, so it is the cross that colours this pixel.
    EXPECT_NE(image.pixelColor(202, 502), blank);
    EXPECT_EQ(image.pixelColor(200, 520), blank);
}

} // namespace
} // namespace brivo::test
