/*
 * Plays presses, moves and releases on the rotate handle and checks the angle the shape ends up
 * with, where the handle sits at a given turn and zoom, and which selections have one at all. The
 * fixture puts a single controller into a manipulator and installs that on the tool, so a drag
 * reaches it through the tool. Questions that need no drag, such as active or mouseIn, go to the
 * controller directly.
 */
#include "engine/editor/manipulators/RotateController.h"

#include "ManipulatorFixture.h"
#include "engine/editor/manipulators/Placement.h"
#include "engine/model/Constants.h"

#include <cmath>
#include <numbers>

namespace brivo::test {
namespace {

class RotateControllerTest : public ManipulatorFixture {
protected:
    void SetUp() override
    {
        ManipulatorFixture::SetUp();
        controller = &rotate.add<RotateController>();
        tool->manipulator = &rotate;
    }
    // The pointer position that turns the handle by degrees about the centre.
    static QPoint turned(const Point& centre, const Point& handle, double degrees)
    {
        // Canvas y grows downwards, so a positive angle turns clockwise on screen: an offset of
        // (1, 0) turned by 90 degrees becomes (0, 1), just below the centre.
        const double a = degrees * std::numbers::pi / 180;
        const double x = handle[0] - centre[0], y = handle[1] - centre[1];
        return QPoint(int(std::lround(centre[0] + x * std::cos(a) - y * std::sin(a))),
            int(std::lround(centre[1] + x * std::sin(a) + y * std::cos(a))));
    }
    Manipulator rotate;
    RotateController* controller = nullptr;
};

TEST_F(RotateControllerTest, RotationIsStoredInWholeDegreesAndShiftSnapsToFifteen)
{
    struct Case {
        double degrees;
        Qt::KeyboardModifiers mods;
        double expected;
    };
    // 37.3 and 38.3 lie on either side of 37.5, the middle between 30 and 45, so Shift sends them
    // apart. -20.3 is stored as its positive equivalent: 339.7, rounded to 340.
    const Case cases[] = {
        { 37.3, Qt::NoModifier, 37 },
        { 38.3, Qt::NoModifier, 38 },
        { 37.3, Qt::ShiftModifier, 30 },
        { 38.3, Qt::ShiftModifier, 45 },
        { -20.3, Qt::NoModifier, 340 },
    };
    for (const Case& c : cases) {
        // Large, so one pixel is a small angle.
        load(rectJson("r", 100, 100, 600, 400));
        select({ "r" });
        // The handle lies 12 units out from the left-top corner (100, 100) on both axes, about 377
        // from the centre (400, 300). Rounding the pointer to whole pixels then shifts the angle
        // by about 0.11 degrees at most, so 37.3 still ends nearest to 37.
        const QPoint handle(88, 88);
        press(handle);
        EXPECT_EQ(shape("r").rotate, 0);
        moveTo(turned({ 400, 300 }, { 88, 88 }, c.degrees), c.mods);
        release(turned({ 400, 300 }, { 88, 88 }, c.degrees), c.mods);
        EXPECT_EQ(shape("r").rotate, c.expected) << c.degrees << (c.mods ? " with Shift" : "");
        EXPECT_EQ(editor().transform.undoHistory.get()->name, "rotate");
    }
    EXPECT_EQ(RotateController::roundRotation(359.6, false), 360);
    EXPECT_EQ(RotateController::roundRotation(-0.2, false), 360); // just below a turn rounds up to it
    // Whole turns are dropped: 725 is 5 past two turns, and 5 is nearer to 0 than to 15.
    EXPECT_EQ(RotateController::roundRotation(725, true), 0);
}

TEST_F(RotateControllerTest, TheHandleTurnsWithTheShapeAndKeepsItsScreenDistanceAtEveryZoom)
{
    load(rectJson("r", 100, 100, 200, 100, R"("rotate":90)"));
    select({ "r" });
    Shape& r = shape("r");
    for (double scale : { 1.0, 2.0 }) {
        editor().setScale(scale);
        // The control point is in the shape's own unturned coordinates; dividing 12 by the scale
        // there leaves 12 pixels on the canvas once zoomed.
        const Point local = controller->getControlPoint(editor().canvas, r);
        EXPECT_NEAR(local[0], 100 - 12 / scale, 1e-9);
        EXPECT_NEAR(local[1], 100 - 12 / scale, 1e-9);
        // Turned by 90 degrees about the centre (200, 150): the left-top corner shows at the right-top.
        const Point onScreen = localToCanvas(editor().canvas, r, local);
        // At scale 2 the handle is 6 units out: (-106, -56) from the centre turns into (56, -106),
        // which is the point (256, 44) and shows at (512, 88).
        EXPECT_NEAR(onScreen[0], (250 + 12 / scale) * scale, 1e-9);
        EXPECT_NEAR(onScreen[1], (50 - 12 / scale) * scale, 1e-9);
        // The hit square stays upright.
        const CanvasPointerEvent inCorner(
            editor().canvas, onScreen[0] + 7.5, onScreen[1] + 7.5, PointerEventSource {});
        EXPECT_TRUE(controller->mouseIn(editor(), r, inCorner));
    }
    const auto cursor = controller->mouseCursor(
        editor(), r, CanvasPointerEvent(editor().canvas, 0, 0, PointerEventSource {}));
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->cursor, Cursor::ROTATE);
    EXPECT_EQ(cursor->angle, 45);
}

TEST_F(RotateControllerTest, WhoHasARotateHandle)
{
    struct Case {
        const char* what;
        std::string shapes;
        std::vector<std::string> selected;
        bool active;
    };
    const Case cases[] = {
        { "a box", rectJson("s", 0, 0, 10, 10), { "s" }, true },
        { "not rotatable", rectJson("s", 0, 0, 10, 10, R"("rotatable":false)"), { "s" }, false },
        { "two selected", rectJson("s", 0, 0, 10, 10) + "," + rectJson("t", 20, 0, 10, 10), { "s", "t" },
            false },
        { "a line of two points",
            R"({"id":"s","type":"Line","pathEditable":false,"left":0,"top":0,"width":10,"height":10,"path":[[0,0],[10,10]]})",
            { "s" }, false },
        { "an editable line",
            R"({"id":"s","type":"Line","left":0,"top":0,"width":10,"height":10,"path":[[0,0],[5,0],[10,10]]})",
            { "s" }, false },
        { "a freehand stroke",
            R"({"id":"s","type":"Freehand","pathEditable":false,"left":0,"top":0,"width":10,"height":10,"path":[[0,0],[5,0],[10,10]]})",
            { "s" }, true },
    };
    for (const Case& c : cases) {
        load(c.shapes);
        select(c.selected);
        EXPECT_EQ(controller->active(editor(), shape("s")), c.active) << c.what;
    }
    // The first case above shows that this box has a handle, so a false here comes from the press
    // flag. Each flag is cleared before the next is set, so that they are tried one at a time.
    load(rectJson("s", 0, 0, 10, 10));
    select({ "s" });
    tool->press.pointerDownUnselectedShape = true;
    EXPECT_FALSE(controller->active(editor(), shape("s")));
    tool->press.pointerDownUnselectedShape = false;
    tool->press.duplicatedDragging = true;
    EXPECT_FALSE(controller->active(editor(), shape("s")));
    tool->press.duplicatedDragging = false;
}

} // namespace
} // namespace brivo::test
