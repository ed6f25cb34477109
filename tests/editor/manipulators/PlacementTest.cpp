/*
 * Checks the geometry and lookup functions that controllers build on, without an editor or any
 * mouse events. Each test loads shapes under one page into a store, sets up a small canvas where
 * the view matters, and calls the functions directly. They cover where handles sit, which
 * containers and connection targets are accepted, which ancestor moves in a shape's place, and how
 * a resized shape is shifted to hold its place on the canvas. Nothing is painted, so the canvas
 * serves only for its scale, origin and pixel ratio.
 */
#include "engine/editor/manipulators/Placement.h"

#include "engine/model/Constants.h"
#include "engine/model/Instantiator.h"
#include "engine/model/Store.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Path.h"
#include "engine/render/Canvas.h"
#include "engine/render/CanvasElement.h"

#include <gtest/gtest.h>

namespace brivo::test {
namespace {

namespace CP = ControllerPosition;

class PlacementTest : public ::testing::Test {
protected:
    // The document format must be installed before load parses the first text.
    void SetUp() override { installDocumentFormat(); }

    void load(const std::string& children)
    {
        store.fromJSON(
            parseDocumentText(R"({"id":"D","type":"Doc","children":[{"id":"page","type":"Page","children":[)"
                + children + "]}]}"));
        // No editor runs here, so the fixture updates the page itself before a test reads its
        // shapes.
        shape("page").update(nullptr);
    }
    template <class T = Shape> T& shape(const std::string& id) const
    {
        // The id must exist. Asking for the wrong type throws std::bad_cast instead of giving a
        // null, so a mistake in a test's document ends the test at once.
        return dynamic_cast<T&>(*store.getById(id));
    }

    Store store { shapeInstantiator() };
    // Declared before the canvas, which takes it in its initializer: members are set up in the
    // order they are declared.
    RasterElement element { 10, 10 };
    Canvas canvas { element };
};

void expectPoint(const Point& actual, const Point& expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual[0], expected[0], tolerance);
    EXPECT_NEAR(actual[1], expected[1], tolerance);
}

TEST_F(PlacementTest, HandlesSitOnTheEnclosurePushedOutByScreenPixels)
{
    load(R"({"id":"r","type":"Rectangle","left":100,"top":50,"width":40,"height":20})");
    canvas.scale = 2; // 12 screen pixels are 6 document units
    struct Case {
        std::string_view position;
        Point expected;
    };
    // The box spans 100 to 140 and 50 to 70, with its middle at (120, 60). Each named side is
    // pushed out by 6, so the top handle sits at 50 - 6 = 44 and the right one at 140 + 6 = 146.
    // An unknown name gives (-1, -1).
    const Case cases[] = {
        { CP::TOP, { 120, 44 } },
        { CP::RIGHT, { 146, 60 } },
        { CP::BOTTOM, { 120, 76 } },
        { CP::LEFT, { 94, 60 } },
        { CP::LEFT_TOP, { 94, 44 } },
        { CP::RIGHT_TOP, { 146, 44 } },
        { CP::RIGHT_BOTTOM, { 146, 76 } },
        { CP::LEFT_BOTTOM, { 94, 76 } },
        { "x", { -1, -1 } },
    };
    for (const Case& c : cases) {
        expectPoint(getControlPointPosition(canvas, shape("r"), c.position, 12), c.expected);
        // With no outward push, the shape version and the plain rectangle version must agree for
        // an unrotated box.
        if (c.position != "x")
            expectPoint(getRectControlPointPosition({ Point { 100, 50 }, Point { 140, 70 } }, c.position),
                getControlPointPosition(canvas, shape("r"), c.position, 0));
    }
    expectPoint(getRectControlPointPosition({ Point { 0, 0 }, Point { 1, 1 } }, ""), { -1, -1 });
}

TEST_F(PlacementTest, ContainersRefuseTheMovedShapeItsDescendantsAndMirrorsOfThemselves)
{
    // The group "g" holds two mirrors: "m" shows the outer frame and "mi" shows the frame inside
    // it. This allows the mirror rule to be tested for a subject above, at and below the
    // container.
    load(R"({"id":"f","type":"Frame","left":0,"top":0,"width":500,"height":500,"containable":true,"children":[
            {"id":"inner","type":"Frame","left":10,"top":10,"width":100,"height":100,"containable":true}]},
          {"id":"g","type":"Group","left":600,"top":0,"width":100,"height":100,"children":[
            {"id":"m","type":"Mirror","subject":"f","left":600,"top":0,"width":50,"height":50},
            {"id":"mi","type":"Mirror","subject":"inner","left":650,"top":0,"width":50,"height":50}]},
          {"id":"picky","type":"Frame","left":0,"top":600,"width":100,"height":100,"containable":true,
           "containableFilter":"@Ellipse"},
          {"id":"r","type":"Rectangle","left":800,"top":0,"width":10,"height":10},
          {"id":"e","type":"Ellipse","left":800,"top":50,"width":10,"height":10})");
    struct Case {
        const char* container;
        const char* moved;
        bool accepted;
    };
    // A mirror placed inside its own subject would have to show itself again without end. So for a
    // mirror the subject and everything within it are refused, just as a shape refuses itself and
    // its descendants.
    const Case cases[] = {
        { "f", "r", true }, { "f", "f", false }, // onto itself
        { "inner", "f", false }, // onto its own descendant
        { "f", "m", false }, // a mirror onto its subject
        { "inner", "m", false }, // a mirror into a descendant of its subject
        { "f", "mi", true }, // the subject lies inside the container, not above it
        { "f", "g", false }, // a group holding such a mirror
        { "picky", "r", false }, // the filter refuses
        { "picky", "e", true }, { "r", "e", false }, // not containable
    };
    for (const Case& c : cases)
        EXPECT_EQ(canContainShape(shape(c.container), shape(c.moved)), c.accepted)
            << c.moved << " into " << c.container;
}

TEST_F(PlacementTest, MovableParentFollowsTheFilterUpToTheFirstFreeAncestor)
{
    // "leaf" and "mid" both pass their movement to their parent, while "outer" does not, so the
    // climb from the leaf takes two steps. "picky" has the same parent as the leaf but adds a
    // filter by name.
    load(R"({"id":"outer","type":"Group","name":"card","left":0,"top":0,"width":100,"height":100,"children":[
            {"id":"mid","type":"Group","movable":"parent","left":0,"top":0,"width":100,"height":100,"children":[
              {"id":"leaf","type":"Rectangle","movable":"parent","left":0,"top":0,"width":10,"height":10},
              {"id":"picky","type":"Rectangle","movable":"parent","movableParentFilter":"card",
               "left":0,"top":0,"width":10,"height":10}]}]},
          {"id":"top","type":"Rectangle","movable":"parent","left":0,"top":0,"width":10,"height":10},
          {"id":"free","type":"Rectangle","left":0,"top":0,"width":10,"height":10})");
    EXPECT_EQ(resolveMovableParent(shape("leaf")), &shape("outer"));
    EXPECT_EQ(resolveMovableParent(shape("mid")), &shape("outer"));
    // The filter names the outer group, but it is tested on the direct parent.
    EXPECT_EQ(resolveMovableParent(shape("picky")), &shape("picky"));
    // The page never moves in place of a shape, so a top-level shape that defers to its parent
    // moves itself.
    EXPECT_EQ(resolveMovableParent(shape("top")), &shape("top")); // the parent is the page
    EXPECT_EQ(resolveMovableParent(shape("free")), &shape("free"));
}

TEST_F(PlacementTest, FitBoxPositionKeepsTheWantedCanvasPointsInsideRotatedParents)
{
    // The rotations of parent and child add up, so a shift on the canvas is not the same shift in
    // local coordinates. A plain subtraction of points would give a wrong answer here.
    load(R"({"id":"g","type":"Group","left":0,"top":0,"width":300,"height":200,"rotate":30,"children":[
            {"id":"r","type":"Rectangle","left":50,"top":40,"width":100,"height":60,"rotate":20}]})");
    // Scale, origin and ratio all differ from their defaults, so leaving any of them out of the
    // conversion would show.
    canvas.scale = 1.5;
    canvas.origin = { 10, -20 };
    canvas.ratio = 2;
    Shape& r = shape("r");
    // Kept for two uses: putting the shape back after the trial placement, and checking at the end
    // that the function left it untouched.
    const Json before = r.toJSON(false, true, true);
    // Where the corners land for a known translation of the new size.
    const double l = 60, t = 30, w = 140, h = 90;
    // The answer is chosen first. The box is placed with this shift, the canvas positions of its
    // corners are recorded, and the function must then find the same shift from those positions
    // alone.
    const Point expected { -7.25, 12.5 };
    r.left = l + expected[0];
    r.top = t + expected[1];
    r.width = w;
    r.height = h;
    Path wanted;
    for (const Point& p : r.getEnclosure())
        wanted.push_back(localToCanvas(canvas, r, p));
    // The box returns to its old place and size, so the function cannot simply read the answer
    // from the shape.
    r.fromJSON(before);

    expectPoint(fitBoxPosition(canvas, r, l, t, w, h, wanted), expected);
    EXPECT_EQ(r.toJSON(false, true, true), before);
    // Nothing to fit: no translation.
    expectPoint(fitBoxPosition(canvas, r, l, t, w, h, {}), { 0, 0 });
}

TEST_F(PlacementTest, FitPathPositionKeepsTheWantedCanvasPoints)
{
    load(R"({"id":"g","type":"Group","left":0,"top":0,"width":300,"height":200,"rotate":-40,"children":[
            {"id":"l","type":"Line","left":0,"top":0,"width":100,"height":50,"rotate":15,
             "path":[[0,0],[100,50]]}]})");
    canvas.scale = 0.75;
    auto& line = shape<PathShape>("l");
    const Json before = line.toJSON(false, true, true);
    const Path newPath { { 0, 0 }, { 40, 80 }, { 100, 50 } };
    const Point expected { 3.5, -11 };
    // The new path moved by the expected shift of (3.5, -11): (40, 80) becomes (43.5, 69) and
    // (100, 50) becomes (103.5, 39).
    line.path = { { 3.5, -11 }, { 43.5, 69 }, { 103.5, 39 } };
    // The box has to match the moved path, because the conversion of a rotated shape depends on
    // it. The points run from -11 to 69 in y, which makes the height 80.
    line.left = 3.5;
    line.top = -11;
    line.width = 100;
    line.height = 80;
    Path wanted;
    for (const Point& p : line.path)
        wanted.push_back(localToCanvas(canvas, line, p));
    line.fromJSON(before);

    expectPoint(fitPathPosition(canvas, line, newPath, wanted), expected);
    EXPECT_EQ(line.toJSON(false, true, true), before);
}

TEST_F(PlacementTest, ConnectionTargets)
{
    // "lid" covers "under" exactly and takes no connectors, and "flat" has no width to divide by.
    load(R"({"id":"box","type":"Rectangle","left":100,"top":100,"width":200,"height":100},
          {"id":"line","type":"Line","left":400,"top":100,"width":200,"height":0,"path":[[400,100],[600,100]]},
          {"id":"under","type":"Rectangle","left":700,"top":100,"width":100,"height":100},
          {"id":"lid","type":"Rectangle","left":700,"top":100,"width":100,"height":100,"connectable":false},
          {"id":"flat","type":"Rectangle","left":900,"top":100,"width":0,"height":100,"fillStyle":"none"})");
    Shape& page = shape("page");
    struct Case {
        const char* what;
        Point at;
        const char* target; // "" for none
        Point anchor;
        double px = 1;
    };
    // In the box, 50 of 200 across and 75 of 100 down give (0.25, 0.75). The line has no height to
    // take a fraction of: there 0.25 is the part of its length before the point, 50 of 200, and
    // 0.75 is the rest. Without a target the anchor is (0.5, 0.5).
    const Case cases[] = {
        { "box: fractions of its rect", { 150, 175 }, "box", { 0.25, 0.75 } },
        { "open line within reach", { 450, 105 }, "line", { 0.25, 0.75 } },
        // At pixel ratio 2 the line is hit 10 units away, beyond the 8 an end attaches within.
        { "open line beyond 8 units", { 450, 110 }, "", { 0.5, 0.5 }, 2 },
        { "open line just within", { 450, 107.9 }, "line", { 0.25, 0.75 }, 2 },
        { "not connectable hides what lies beneath", { 750, 150 }, "", { 0.5, 0.5 } },
        { "nothing there", { 50, 50 }, "", { 0.5, 0.5 } },
        { "zero width: the middle, not a division by zero", { 900, 150 }, "flat", { 0.5, 0.5 } },
    };
    for (const Case& c : cases) {
        canvas.px = c.px;
        // The null stands for no excluded shape, so every shape on the page may be found.
        auto [target, anchor] = findConnectionTarget(canvas, page, nullptr, c.at);
        EXPECT_EQ(target ? target->id : "", c.target) << c.what;
        expectPoint(anchor, c.anchor);
    }
    // The excluded shape is looked through.
    canvas.px = 1;
    // Nothing else lies at this point, so looking through the box leaves no target, and the page
    // does not count as one.
    EXPECT_EQ(findConnectionTarget(canvas, page, &shape("box"), { 150, 175 }).first, nullptr);
}

TEST_F(PlacementTest, PathHandlesAreFoundThroughTheirScreenSquares)
{
    load(R"({"id":"l","type":"Line","left":0,"top":0,"width":100,"height":100,
             "path":[[0,0],[100,0],[100,100]]})");
    auto& line = shape<PathShape>("l");
    struct Case {
        Point at;
        int point, midpoint;
    };
    // Midpoint i lies between points i and i + 1, so (50, 3) is midpoint 0 and (100, 50) is
    // midpoint 1. The result is -1 where there is no handle.
    const Case cases[] = {
        { { 0, 0 }, 0, -1 },
        { { 107, 7 }, 1, -1 }, // the square reaches 8 screen pixels
        { { 109, 0 }, -1, -1 },
        { { 50, 3 }, -1, 0 },
        { { 100, 50 }, -1, 1 },
    };
    // Both lookups run at each place, so a point's handle must not also be reported as a midpoint,
    // nor the other way round.
    for (const Case& c : cases) {
        EXPECT_EQ(findPathPointHandle(canvas, line, c.at), c.point) << c.at[0] << "," << c.at[1];
        EXPECT_EQ(findPathMidpointHandle(canvas, line, c.at), c.midpoint) << c.at[0] << "," << c.at[1];
    }
    // At pixel ratio 2 the square covers twice the document distance at scale 1.
    canvas.px = 2;
    // The same place missed above: 9 units are beyond a reach of 8 but within one of 16.
    EXPECT_EQ(findPathPointHandle(canvas, line, { 109, 0 }), 1);
}

} // namespace
} // namespace brivo::test
