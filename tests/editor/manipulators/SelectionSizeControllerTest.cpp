/*
 * Drags the corner handles of a selection of two shapes and checks how their rects, font sizes and
 * paddings follow. The fixture puts one controller per corner into a single manipulator, and the
 * tests reach them by dragging from the corner or by index. Expected rects come from scaling each
 * shape's offset and size within the selection about the corner opposite the dragged one.
 */
#include "engine/editor/manipulators/SelectionSizeController.h"

#include "ManipulatorFixture.h"
#include "engine/model/Constants.h"
#include "engine/model/shapes/Box.h"

#include <cmath>

namespace brivo::test {
namespace {

class SelectionSizeControllerTest : public ManipulatorFixture {
protected:
    void SetUp() override
    {
        ManipulatorFixture::SetUp();
        // The order matters: the last test picks controllers by index, 0 for left-top and on
        // clockwise to 3 for left-bottom.
        for (const char* position : { "lt", "rt", "rb", "lb" })
            selections.add<SelectionSizeController>(SelectionSizeControllerOptions { position });
        tool->manipulator = &selections;
    }
    // The selection spans 100..400 x 100..300.
    void loadTwo()
    {
        load(rectJson("a", 100, 100, 100, 100, R"("fontSize":20,"padding":[4,4,4,4])") + ","
            + rectJson("b", 300, 200, 100, 100));
        select({ "a", "b" });
    }
    Rect rectOf(const std::string& id)
    {
        const Shape& s = shape(id);
        return { Point { s.left, s.top }, Point { s.right(), s.bottom() } };
    }
    Manipulator selections;
};

void expectSizedRect(const Rect& actual, const Rect& expected)
{
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_NEAR(actual[i][j], expected[i][j], 1e-9) << i << "," << j;
}

TEST_F(SelectionSizeControllerTest, TheRatioIsKeptAndFontsScaleWithIt)
{
    loadTwo();
    drag({ 400, 300 }, { 550, 330 });
    // 150 across and 30 down: the larger extent wins, 450 x 300.
    expectSizedRect(rectOf("a"), { Point { 100, 100 }, Point { 250, 250 } });
    // The selection grows from 300 to 450 across, a factor of 1.5 for both axes. The left-top of b
    // lay (200, 100) from the fixed corner (100, 100), so it goes to (400, 250).
    expectSizedRect(rectOf("b"), { Point { 400, 250 }, Point { 550, 400 } });
    EXPECT_DOUBLE_EQ(shape("a").fontSize, 30);
    EXPECT_EQ(dynamic_cast<Box&>(shape("a")).padding, (std::vector<double> { 6, 6, 6, 6 }));
    EXPECT_EQ(editor().transform.undoHistory.get()->name, "resize");
}

TEST_F(SelectionSizeControllerTest, ShiftAtThePressFreesTheRatioAndKeepsTheFonts)
{
    loadTwo();
    drag({ 400, 300 }, { 550, 330 }, Qt::ShiftModifier);
    // Each axis now has its own factor: 450 / 300 = 1.5 across and 230 / 200 = 1.15 down, which
    // puts the bottom of a at 100 + 115 = 215.
    expectSizedRect(rectOf("a"), { Point { 100, 100 }, Point { 250, 215 } });
    expectSizedRect(rectOf("b"), { Point { 400, 215 }, Point { 550, 330 } });
    EXPECT_DOUBLE_EQ(shape("a").fontSize, 20);
    EXPECT_EQ(dynamic_cast<Box&>(shape("a")).padding, (std::vector<double> { 4, 4, 4, 4 }));
}

TEST_F(SelectionSizeControllerTest, EveryStepStartsFromThePressAndACrossedCornerDoesNotMirror)
{
    loadTwo();
    press({ 100, 100 }, Qt::ShiftModifier);
    // Thirteen steps outwards first, from 90 down to 6. If a step scaled the result of the one
    // before, they would show in the final rects.
    for (int x = 90; x > 0; x -= 7)
        moveTo({ x, x });
    moveTo({ 500, 350 }, Qt::ShiftModifier); // past the right-bottom corner
    release({ 500, 350 }, Qt::ShiftModifier);
    // The left-top corner dragged to (500, 350): the rect is 400..500 x 300..350, unflipped.
    expectSizedRect(rectOf("a"), { Point { 400, 300 }, Point { 400 + 100.0 / 3, 325 } });
    // The selection shrinks to a third across and a quarter down, so b starts 200 / 3 and 100 / 4
    // in from (400, 300). Its place right of and below a is kept.
    expectSizedRect(rectOf("b"), { Point { 400 + 200.0 / 3, 325 }, Point { 500, 350 } });
    EXPECT_EQ(editor().transform.undoHistory.size(), 1u);
}

TEST_F(SelectionSizeControllerTest, AZeroWidthSelectionKeepsItsWidthAndStaysFinite)
{
    load(R"({"id":"a","type":"Line","left":100,"top":100,"width":0,"height":100,"path":[[100,100],[100,200]]},
           {"id":"b","type":"Line","left":100,"top":300,"width":0,"height":100,"path":[[100,300],[100,400]]})");
    select({ "a", "b" });
    // A factor across would be 50 / 0 here, so only the height can give one: 350 / 300. The
    // left-bottom and right-bottom corners coincide at (100, 400), and both have the top as their
    // fixed side.
    drag({ 100, 400 }, { 150, 450 });
    for (const char* id : { "a", "b" }) {
        const Shape& s = shape(id);
        for (double v : { s.left, s.top, s.width, s.height })
            EXPECT_TRUE(std::isfinite(v)) << id;
    }
    EXPECT_DOUBLE_EQ(shape("a").width, 0);
    EXPECT_DOUBLE_EQ(shape("b").left, 100);
    EXPECT_DOUBLE_EQ(shape("b").bottom(), 450);
}

TEST_F(SelectionSizeControllerTest, HandlesAndCursorsOfTheSelectionCorners)
{
    loadTwo();
    struct Case {
        size_t controller;
        Point handle;
        double angle;
    };
    const Case cases[] = {
        { 0, { 100, 100 }, 135 },
        { 1, { 400, 100 }, 45 },
        { 2, { 400, 300 }, 135 },
        { 3, { 100, 300 }, 45 },
    };
    Shape& page = *editor().getCurrentPage();
    for (const Case& c : cases) {
        Controller& controller = *selections.controllers[c.controller];
        EXPECT_TRUE(controller.active(editor(), page));
        // 7 off on both axes is 9.9 pixels away and still hits, while 9 straight to the side
        // misses: the hit area is a square, not a circle.
        EXPECT_TRUE(controller.mouseIn(
            editor(), page, CanvasPointerEvent(editor().canvas, c.handle[0] + 7, c.handle[1] - 7, {})));
        EXPECT_FALSE(controller.mouseIn(
            editor(), page, CanvasPointerEvent(editor().canvas, c.handle[0] + 9, c.handle[1], {})));
        auto cursor = controller.mouseCursor(editor(), page, CanvasPointerEvent(editor().canvas, 0, 0, {}));
        ASSERT_TRUE(cursor);
        EXPECT_EQ(cursor->cursor, Cursor::RESIZE);
        EXPECT_EQ(cursor->angle, c.angle);
    }
    select({ "a" });
    EXPECT_FALSE(selections.controllers[0]->active(editor(), page));
}

} // namespace
} // namespace brivo::test
