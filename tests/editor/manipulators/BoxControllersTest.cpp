/*
 * Drags the handles and bodies of box-like shapes with real mouse events and checks the geometry,
 * text settings, parents and undo entries that result. A typical test loads a small document,
 * selects by id, drags between canvas points and reads the shapes back. The tests treat one canvas
 * pixel as one document unit, so drag distances can be compared with shape sizes directly. The
 * first test sends no mouse events: it asks the registered manipulator which of its controllers
 * are active for the selected shape.
 */
#include "ManipulatorFixture.h"
#include "engine/editor/manipulators/BoxSizeController.h"
#include "engine/editor/manipulators/CreateConnectorController.h"
#include "engine/editor/manipulators/Placement.h"
#include "engine/editor/manipulators/RotateController.h"
#include "engine/model/shapes/Box.h"
#include "engine/model/shapes/Path.h"
#include "engine/model/shapes/Text.h"

#include <cmath>
#include <set>

namespace brivo::test {
namespace {

class BoxControllersTest : public ManipulatorFixture {
protected:
    // Gives the shape's own left-top and right-bottom corners. Rotation and parents are not
    // applied, so this matches screen positions only for unrotated shapes directly on the page.
    Rect rectOf(const std::string& id)
    {
        const Shape& s = shape(id);
        return { Point { s.left, s.top }, Point { s.right(), s.bottom() } };
    }
    // The handles a single selected shape shows: size positions, "rotate", and
    // "connect" for the create-connector handles.
    std::set<std::string> handles(const std::string& id)
    {
        // The shape is selected before active() is asked, so the answers are those for a selection
        // of just this shape.
        select({ id });
        std::set<std::string> out;
        Manipulator* m = ManipulatorManager::getInstance().get(shape(id).type);
        // A type without a registered manipulator gives the same empty set as a type whose handles
        // are all inactive.
        if (!m)
            return out;
        for (const auto& c : m->controllers) {
            // Controllers without a handle, or inactive for this shape, are left out. Since the
            // names go into a set, several create-connector controllers still count as one
            // "connect".
            if (!c->hasHandle || !c->active(editor(), shape(id)))
                continue;
            if (auto* size = dynamic_cast<BoxSizeController*>(c.get()))
                out.insert(size->options.position);
            else if (dynamic_cast<RotateController*>(c.get()))
                out.insert("rotate");
            else if (dynamic_cast<CreateConnectorController*>(c.get()))
                out.insert("connect");
        }
        return out;
    }
};

// Compares corner by corner. The printed pair is the corner (0 left-top, 1 right-bottom) and then
// the coordinate (0 x, 1 y), so a failure reading "1,0" means the right side is off.
void expectRect(const Rect& actual, const Rect& expected, double tolerance = 1e-9)
{
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_NEAR(actual[i][j], expected[i][j], tolerance) << i << "," << j;
}

TEST_F(BoxControllersTest, TheHandlesEachTypeShows)
{
    using Set = std::set<std::string>;
    // The full set: four sides, four corners, rotation and connecting. The rows below differ from
    // it by what a type, a size or a property takes away.
    const Set all { "t", "r", "b", "l", "lt", "rt", "rb", "lb", "rotate", "connect" };
    struct Case {
        const char* what;
        std::string json;
        Set expected;
    };
    // Whole sets are compared, so a handle that should not be there fails a row just as a missing
    // one does. Each row uses the id "s", because the loop asks for that id.
    const Case cases[] = {
        { "a 10 x 10 box: only the right-bottom corner", rectJson("s", 0, 0, 10, 10),
            { "rb", "rotate", "connect" } },
        { "a large box: all", rectJson("s", 0, 0, 100, 100), all },
        { "sizable horz", rectJson("s", 0, 0, 100, 100, R"("sizable":"horz")"),
            { "l", "r", "rotate", "connect" } },
        { "a box that takes no connectors", rectJson("s", 0, 0, 100, 100, R"("connectable":false)"),
            { "t", "r", "b", "l", "lt", "rt", "rb", "lb", "rotate" } },
        { "an image keeps its ratio: corners only",
            R"({"id":"s","type":"Image","sizable":"ratio","left":0,"top":0,"width":100,"height":100})",
            { "lt", "rt", "rb", "lb", "rotate", "connect" } },
        { "a group: corners and rotation",
            R"({"id":"s","type":"Group","left":0,"top":0,"width":100,"height":100,"children":[)"
                + rectJson("in", 0, 0, 100, 100) + "]}",
            { "lt", "rt", "rb", "lb", "rotate" } },
        { "an embed: no rotation", R"({"id":"s","type":"Embed","left":0,"top":0,"width":100,"height":100})",
            { "t", "r", "b", "l", "lt", "rt", "rb", "lb", "connect" } },
        { "a mirror that may not rotate",
            R"({"id":"s","type":"Mirror","rotatable":false,"left":0,"top":0,"width":100,"height":100})",
            { "lt", "rt", "rb", "lb", "connect" } },
        { "a text: sides and corners",
            R"({"id":"s","type":"Text","left":0,"top":0,"width":100,"height":100})",
            { "r", "l", "lt", "rt", "rb", "lb", "rotate", "connect" } },
        { "an editable line: neither", R"({"id":"s","type":"Line","left":0,"top":0,"width":100,"height":100,
             "path":[[0,0],[50,100],[100,0]]})",
            {} },
    };
    for (const Case& c : cases) {
        // Each row replaces the document, so no shape or selection carries over from the row
        // before.
        load(c.json);
        EXPECT_EQ(handles("s"), c.expected) << c.what;
    }
}

TEST_F(BoxControllersTest, DraggingTheLeftHandlePastTheRightSideFlips)
{
    // The box spans 100 to 200. Its left side is pulled 150 to the right, to 250, past the right
    // side at 200. The right side stays put and becomes the new left, so the result runs from 200
    // to 250 with a width of 50 and never a negative one.
    load(rectJson("r", 100, 100, 100, 100));
    select({ "r" });
    drag({ 100, 150 }, { 250, 150 });
    expectRect(rectOf("r"), { Point { 200, 100 }, Point { 250, 200 } });
    EXPECT_EQ(editor().transform.undoHistory.get()->name, "resize");
    // One undo has to bring back both position and size, since a flip changes the two together.
    editor().transform.undo();
    expectRect(rectOf("r"), { Point { 100, 100 }, Point { 200, 200 } });
}

TEST_F(BoxControllersTest, CornersKeepTheRatioWhenAskedAndShiftInvertsIt)
{
    // The `extra` text is added to the box's JSON and `mods` is held for the whole drag, from
    // press to release.
    struct Case {
        const char* what;
        std::string extra;
        Qt::KeyboardModifiers mods;
        Rect expected;
    };
    // 50 across and 30 down on a 2:1 box: the rule compares 50 x 0.5 with 30 / 0.5 and follows y.
    const Case cases[] = {
        { "free", "", Qt::NoModifier, { Point { 100, 100 }, Point { 350, 230 } } },
        { "free with Shift keeps the ratio", "", Qt::ShiftModifier,
            { Point { 100, 100 }, Point { 360, 230 } } },
        { "ratio keeps it", R"("sizable":"ratio")", Qt::NoModifier,
            { Point { 100, 100 }, Point { 360, 230 } } },
        { "ratio with Shift frees it", R"("sizable":"ratio")", Qt::ShiftModifier,
            { Point { 100, 100 }, Point { 350, 230 } } },
    };
    for (const Case& c : cases) {
        // The comparison happens inside expectRect, whose own failure text does not tell which row
        // was running.
        SCOPED_TRACE(c.what);
        // A fresh box for each row, because the drag starts from the right-bottom corner at (300,
        // 200) and the previous row has moved it.
        load(rectJson("r", 100, 100, 200, 100, c.extra));
        select({ "r" });
        drag({ 300, 200 }, { 350, 230 }, c.mods);
        expectRect(rectOf("r"), c.expected);
    }
}

TEST_F(BoxControllersTest, TextSidesWrapAndCornersScaleTheFont)
{
    load(R"({"id":"t","type":"Text","left":100,"top":100,"width":100,"height":40,"fontSize":20,
             "padding":[2,4,2,4],"wordWrap":false})");
    select({ "t" });
    // Starts at the middle of the right side and goes 60 to the right. The width grows from 100 to
    // 160 while the font keeps its size, and wrapping is switched on because the width is now set
    // by hand.
    drag({ 200, 120 }, { 260, 120 });
    auto& text = dynamic_cast<Text&>(shape("t"));
    EXPECT_TRUE(text.wordWrap);
    EXPECT_DOUBLE_EQ(text.width, 160);
    EXPECT_DOUBLE_EQ(text.fontSize, 20);

    // The first drag changed the width and the wrapping, so the corner case starts again from the
    // same text.
    load(R"({"id":"t","type":"Text","left":100,"top":100,"width":100,"height":40,"fontSize":20,
             "padding":[2,4,2,4],"wordWrap":false})");
    select({ "t" });
    // Starts at the right-bottom corner and moves only sideways. The width doubles from 100 to
    // 200, and that factor of 2 is applied to the font size (20 to 40) and to each padding (2 to
    // 4, 4 to 8). Wrapping stays as it was.
    drag({ 200, 140 }, { 300, 140 });
    auto& scaled = dynamic_cast<Text&>(shape("t"));
    EXPECT_DOUBLE_EQ(scaled.width, 200);
    EXPECT_DOUBLE_EQ(scaled.fontSize, 40);
    EXPECT_EQ(scaled.padding, (std::vector<double> { 4, 8, 4, 8 }));
    EXPECT_FALSE(scaled.wordWrap);
}

TEST_F(BoxControllersTest, AResizedRotatedBoxKeepsItsOppositeCornerOnScreen)
{
    load(rectJson("r", 100, 100, 200, 100, R"("rotate":30)"));
    select({ "r" });
    Shape& r = shape("r");
    // The left-top corner lies opposite the dragged one. Its canvas position is noted before the
    // drag, since the promise is about the screen and not about the local coordinates.
    const Point fixedBefore = localToCanvas(editor().canvas, r, { 100, 100 });
    const Point handle = localToCanvas(editor().canvas, r, { 300, 200 });
    // The rotation takes the corner away from (300, 200), so its place on the canvas is computed.
    // Mouse events take whole pixels, and rounding shifts the press by at most half a pixel per
    // axis, well within the handle.
    const QPoint from(int(std::lround(handle[0])), int(std::lround(handle[1])));
    drag(from, from + QPoint(40, 25));
    EXPECT_GT(r.width, 200);
    // The corner is read from the new left and top. These may change during the resize, because a
    // rotated box of another size needs a different local position to keep the same corner in
    // place on screen.
    const Point fixedAfter = localToCanvas(editor().canvas, r, { r.left, r.top });
    EXPECT_NEAR(fixedAfter[0], fixedBefore[0], 1e-6);
    EXPECT_NEAR(fixedAfter[1], fixedBefore[1], 1e-6);
    EXPECT_EQ(r.rotate, 30);
}

TEST_F(BoxControllersTest, AZeroWidthStrokeResizedByItsCornerStaysFinite)
{
    // The stroke is not path-editable, so its box handles are in play instead of handles on its
    // points. With width 0 its left and right corners coincide.
    load(R"({"id":"s","type":"Freehand","pathEditable":false,"left":100,"top":100,"width":0,"height":100,
             "path":[[100,100],[100,150],[100,200]]})");
    select({ "s" });
    // The pointer moves 60 both ways, but a scale factor cannot be worked out from a width of 0.
    // The height goes from 100 to 160 and the width stays 0.
    drag({ 100, 200 }, { 160, 260 });
    Shape& s = shape("s");
    EXPECT_EQ(s.width, 0);
    EXPECT_DOUBLE_EQ(s.height, 160);
    // Dividing by the zero width would give infinity or NaN, which could spread into the font size
    // or the path points, so both are checked.
    EXPECT_TRUE(std::isfinite(s.fontSize));
    for (const Point& p : dynamic_cast<PathShape&>(s).path)
        EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]));
}

TEST_F(BoxControllersTest, MovingIntoAFrameReparentsAndUndoBringsItBack)
{
    load(R"({"id":"f","type":"Frame","left":400,"top":100,"width":300,"height":300,"containable":true},)"
        + rectJson("r", 100, 100, 50, 50));
    select({ "r" });
    // The saved document covers position, parent and child order at once, so comparing it after
    // the undo shows that nothing else was left changed.
    const std::string before = text();
    press({ 120, 120 });
    // A stop outside the frame, which begins at x = 400, before the pointer enters it. The total
    // movement is (400, 100), which takes the box from (100, 100) to (500, 200).
    moveTo({ 300, 200 });
    moveTo({ 520, 220 });
    release({ 520, 220 });
    expectRect(rectOf("r"), { Point { 500, 200 }, Point { 550, 250 } });
    EXPECT_EQ(shape("r").parent, &shape("f"));
    EXPECT_EQ(editor().transform.undoHistory.get()->name, "move");
    editor().transform.undo();
    EXPECT_EQ(text(), before);
}

TEST_F(BoxControllersTest, ASelectionMovesTogetherAndGoesToThePageWhenTheFrameRefusesOne)
{
    // The frame accepts rectangles only. Both halves of the test load this same text, so they
    // differ only in what is selected.
    const std::string shapes
        = R"({"id":"f","type":"Frame","left":400,"top":100,"width":300,"height":300,"containable":true,
              "containableFilter":"@Rectangle"},)"
        + rectJson("a", 100, 100, 50, 50) + "," + rectJson("b", 200, 100, 50, 50) + ","
        + R"({"id":"e","type":"Ellipse","left":100,"top":200,"width":50,"height":50})";
    load(shapes);
    select({ "a", "b" });
    // Only "a" is under the pointer, yet "b" makes the same move of (400, 100), from (200, 100) to
    // (600, 200).
    drag({ 120, 120 }, { 520, 220 });
    EXPECT_EQ(shape("a").parent, &shape("f"));
    EXPECT_EQ(shape("b").parent, &shape("f"));
    expectRect(rectOf("b"), { Point { 600, 200 }, Point { 650, 250 } });

    load(shapes);
    // The ellipse is refused by the filter, and that decides for the whole selection: the
    // rectangle stays on the page too, although the frame would take it alone. The move itself
    // still happens.
    select({ "a", "e" });
    drag({ 120, 120 }, { 520, 220 });
    EXPECT_EQ(shape("a").parent, editor().getCurrentPage());
    EXPECT_EQ(shape("e").parent, editor().getCurrentPage());
    expectRect(rectOf("e"), { Point { 500, 300 }, Point { 550, 350 } });
    // Two shapes moved in one drag make one history entry, and nothing remains from before the
    // second load.
    EXPECT_EQ(editor().transform.undoHistory.size(), 1u);
}

TEST_F(BoxControllersTest, ShiftLocksTheAxisOfTheFirstLargerStep)
{
    load(rectJson("r", 100, 100, 50, 50));
    select({ "r" });
    press({ 120, 120 });
    // The step is 20 across and 5 down, so the horizontal axis wins and stays locked while Shift
    // is held. The next move reaches 40 down as well, but only the 40 across is applied.
    moveTo({ 140, 125 }, Qt::ShiftModifier);
    moveTo({ 160, 160 }, Qt::ShiftModifier);
    EXPECT_EQ(shape("r").top, 100);
    EXPECT_EQ(shape("r").left, 140);
    // Without Shift the shape follows the pointer again from where it is.
    moveTo({ 170, 170 });
    release({ 170, 170 });
    // The last move adds 10 each way: 140 becomes 150 and 100 becomes 110. The 40 down that the
    // lock held back is not made up, otherwise the top would be 150.
    EXPECT_EQ(shape("r").left, 150);
    EXPECT_EQ(shape("r").top, 110);
}

} // namespace
} // namespace brivo::test
