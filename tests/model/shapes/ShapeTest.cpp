/*
 * Builds small shape trees with add and checks how shapes are queried, hit, bounded, styled,
 * ordered and drawn. Coordinates of a child are in the same frame as its parent's, not counted
 * from the parent's corner, and rotations add up on the way to the page. Tests that depend on
 * geometry call update after building the tree, and most then change one field at a time. Flags
 * such as enable, visible and fillStyle take effect in hit tests without another update.
 */
#include "FakeCanvas.h"
#include "engine/model/Geometry.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/shapes/Frame.h"
#include "engine/model/shapes/Group.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Rectangle.h"

#include <gtest/gtest.h>

namespace brivo {
namespace {

using test::FakeCanvas;

// Takes the box as two corners and appends the shape as the last child, so the order of calls is
// the order of siblings. The child's pointer back to the parent does not own it; the page held by
// each test keeps the tree alive.
template <typename T> std::shared_ptr<T> add(const ObjPtr& parent, Rect box, double rotate = 0)
{
    auto shape = std::make_shared<T>();
    shape->left = box[0][0];
    shape->top = box[0][1];
    shape->width = box[1][0] - box[0][0];
    shape->height = box[1][1] - box[0][1];
    shape->rotate = rotate;
    shape->parent = parent.get();
    parent->children.push_back(shape);
    return shape;
}

TEST(ShapeQueryTest, QueriesMatchNamesTagsAndTypes)
{
    auto page = std::make_shared<Page>();
    auto a = add<Rectangle>(page, { Point { 0, 0 }, Point { 1, 1 } });
    a->name = "a";
    a->tags = { "red" };
    auto b = add<Group>(page, { Point { 0, 0 }, Point { 1, 1 } });
    b->name = "b";
    b->tags = { "red" };
    struct Case {
        const char* query;
        bool a, b;
    };
    // A blank query matches both shapes, but the blank alternatives in " | @Group |" match nothing
    // by themselves, or the Rectangle would pass too. Two names joined by & do not cancel out:
    // that row accepts b, the later name, and rejects a.
    const Case cases[] = {
        { "", true, true },
        { "   ", true, true },
        { "@Rectangle & #red", true, false },
        { "a | b", true, true },
        { "a & b", false, true },
        { "#red", true, true },
        { "#blue", false, false },
        { " | @Group |", false, true },
        { "c", false, false },
    };
    for (const Case& c : cases) {
        auto parsed = Shape::parseQueryString(std::string(c.query));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(a->match(*parsed), c.a) << c.query;
        EXPECT_EQ(b->match(*parsed), c.b) << c.query;
    }
    // No query at all is different from an empty one: it parses to nothing and finds nothing.
    EXPECT_FALSE(Shape::parseQueryString(std::nullopt));
    EXPECT_EQ(page->findByQuery(std::nullopt), nullptr);
    // find visits the last child first.
    EXPECT_EQ(page->findByQuery(std::string("#red")), b);
    EXPECT_EQ(page->findAllByQuery(std::string("#red")).size(), 2u);
    a->containable = true;
    a->containableFilter = "@Group";
    EXPECT_TRUE(a->canContain(*b));
    // The filter asks for a Group and this is a Rectangle.
    EXPECT_FALSE(a->canContain(*a));
    a->properties = Json::parse(R"([{"name":"x","value":1},{"name":"x","value":2}])");
    // With two properties of the same name the first one is returned.
    EXPECT_EQ(*a->getPropertyValue("x"), 1);
    EXPECT_FALSE(a->getProperty("y"));
    // The j delimiter is needed because the script ends in a bracket followed by a quote, which
    // would close a plain raw string early.
    a->scripts = Json::parse(R"j([{"id":"render","script":"(a)"}])j");
    EXPECT_EQ(*a->getScript("render"), "(a)");
    EXPECT_FALSE(a->getScript("outline"));
}

TEST(ShapeHitTest, FillStyleDecidesBetweenInteriorAndEdge)
{
    auto page = std::make_shared<Page>();
    auto r = add<Rectangle>(page, { Point { 0, 0 }, Point { 100, 50 } });
    page->update(nullptr);
    EXPECT_TRUE(r->containsPoint(1, { 50, 25 }));
    r->fillStyle = "none";
    EXPECT_FALSE(r->containsPoint(1, { 50, 25 }));
    // Without a fill only points near the edge count. At pixel ratio 1 a distance of 4 from the
    // top edge is a hit and 7 is not; at ratio 2 a distance of 7 is.
    EXPECT_TRUE(r->containsPoint(1, { 50, 4 }));
    EXPECT_FALSE(r->containsPoint(1, { 50, 7 }));
    EXPECT_TRUE(r->containsPoint(2, { 50, 7 })); // the threshold grows with the pixel ratio
    // False as the last argument lets the interior count although the fill style is none.
    EXPECT_TRUE(r->containsPoint(1, { 50, 25 }, false));
}

TEST(ShapeHitTest, RotatedShapesInsideRotatedParents)
{
    auto page = std::make_shared<Page>();
    // A 200 x 20 bar turned 90 degrees about (100, 10), holding a 20 x 20 box at its right end turned 45.
    auto parent = add<Rectangle>(page, { Point { 0, 0 }, Point { 200, 20 } }, 90);
    auto child = add<Rectangle>(parent, { Point { 180, 0 }, Point { 200, 20 } }, 45);
    page->update(nullptr);
    // The child's centre (190, 10) ends up at (100, 100) in the document.
    Point c = child->localCoordTransform({ 190, 10 }, true);
    EXPECT_NEAR(c[0], 100, 1e-9);
    EXPECT_NEAR(c[1], 100, 1e-9);
    // The reverse mapping must undo both turns, the parent's 90 degrees and the child's 45.
    Point back = child->localCoordTransformRev(c, true);
    EXPECT_NEAR(back[0], 190, 1e-9);
    EXPECT_EQ(page->getShapeAt(1, { 100, 100 }), child);
    // Unrotated, (190, 10) would be the child; now it is nothing.
    EXPECT_EQ(page->getShapeAt(1, { 190, 10 }), nullptr);
    // The corner of the rotated child's square reaches out along the diagonal: 10 * sqrt(2).
    EXPECT_EQ(page->getShapeAt(1, { 100, 100 + 13.5 }), child);
    EXPECT_EQ(page->getShapeAt(1, { 100, 0 }), parent);
    // A group takes the hit of its child, also when rotated.
    auto group = add<Group>(page, { Point { 300, 0 }, Point { 400, 100 } }, 30);
    auto inGroup = add<Rectangle>(group, { Point { 310, 10 }, Point { 390, 90 } }, 10);
    page->update(nullptr);
    EXPECT_EQ(page->getShapeAt(1, group->localCoordTransform({ 350, 50 }, true)), group);
    // Outlines stay in the shape's frame.
    EXPECT_EQ(child->getOutline(), child->getEnclosure());
    // Both are centred on (350, 50), so the false does not come from distance; a plain test of the
    // geometry would find an overlap.
    EXPECT_FALSE(inGroup->overlapRect(1, { Point { 300, 0 }, Point { 400, 100 } }));
}

TEST(ShapeHitTest, DisabledAndInvisibleShapesNeedForce)
{
    auto page = std::make_shared<Page>();
    auto parent = add<Rectangle>(page, { Point { 0, 0 }, Point { 100, 100 } });
    auto child = add<Rectangle>(parent, { Point { 10, 10 }, Point { 20, 20 } });
    page->update(nullptr);
    parent->enable = false;
    // Disabling a parent does not disable its children: the child is still found, and only the
    // parent's own area stops answering.
    EXPECT_EQ(page->getShapeAt(1, { 15, 15 }), child);
    EXPECT_EQ(page->getShapeAt(1, { 50, 50 }), nullptr);
    // The fourth argument is force, which brings the disabled parent back as a hit.
    EXPECT_EQ(page->getShapeAt(1, { 50, 50 }, {}, true), parent);
    parent->enable = true;
    parent->visible = false;
    EXPECT_EQ(page->getShapeAt(1, { 50, 50 }), nullptr);
    // The third argument lists shapes to pass over. With the child left out and the parent
    // invisible, nothing remains at this point.
    EXPECT_EQ(page->getShapeAt(1, { 15, 15 }, { child.get() }), nullptr);
    // A page is never hit, even with force, and is never a container.
    page->enable = true;
    EXPECT_EQ(page->getShapeAt(1, { 500, 500 }, {}, true), nullptr);
    page->containable = true;
    EXPECT_EQ(page->getContainerAt(1, { 500, 500 }), nullptr);
    parent->visible = true;
    parent->containable = true;
    EXPECT_EQ(page->getContainerAt(1, { 50, 50 }), parent);
}

TEST(ShapeViewportTest, GrowsByStrokeRoughnessAndShadow)
{
    auto page = std::make_shared<Page>();
    auto r = add<Rectangle>(page, { Point { 0, 0 }, Point { 100, 50 } });
    r->strokeWidth = 4;
    r->roughness = 2;
    r->update(nullptr);
    // Half the stroke, 4 / 2 = 2, plus 1.5 times the roughness of 2 makes 5 on each side.
    EXPECT_EQ(r->getViewport(), (Rect { Point { -5, -5 }, Point { 105, 55 } }));
    r->shadow = true;
    r->shadowOffset = { 10, -10 };
    r->update(nullptr);
    // The area covers the shape and its shadow together. The offset (10, -10) moves the right edge
    // from 105 to 115 and the top from -5 to -15, while the left and bottom stay with the shape
    // itself.
    EXPECT_EQ(r->getViewport(), (Rect { Point { -5, -15 }, Point { 115, 55 } }));
    // Before any rendering the viewport is the bounding rect.
    auto fresh = std::make_shared<Rectangle>();
    fresh->width = 7;
    EXPECT_EQ(fresh->getViewport(), fresh->getBoundingRect());
}

TEST(ShapeStyleTest, OpacityMultipliesThroughGroupsAndFrames)
{
    auto page = std::make_shared<Page>();
    auto frame = add<Frame>(page, { Point { 0, 0 }, Point { 100, 100 } });
    auto group = add<Group>(frame, { Point { 0, 0 }, Point { 50, 50 } });
    auto child = add<Rectangle>(group, { Point { 0, 0 }, Point { 10, 10 } });
    auto rect = add<Rectangle>(page, { Point { 0, 0 }, Point { 10, 10 } });
    auto inRect = add<Rectangle>(rect, { Point { 0, 0 }, Point { 10, 10 } });
    frame->opacity = 0.5;
    group->opacity = 0.5;
    child->opacity = 0.5;
    rect->opacity = 0.5;
    inRect->opacity = 0.8;
    // Group and frame both pass their opacity on, so three halves multiply to 0.125. A plain
    // rectangle does not, so inRect below keeps its own 0.8 instead of 0.5 * 0.8 = 0.4.
    EXPECT_DOUBLE_EQ(child->computeOpacity(), 0.125);
    EXPECT_DOUBLE_EQ(inRect->computeOpacity(), 0.8);
    FakeCanvas canvas;
    child->fontWeight = 700;
    child->assignStyles(canvas);
    // The alpha set on the canvas is the multiplied opacity, not the child's own 0.5.
    EXPECT_DOUBLE_EQ(canvas.alpha, 0.125);
    EXPECT_EQ(canvas.font, "normal 700 16px \"Inter\"");
}

TEST(ShapeSeedTest, TheSameIdGivesTheSameSeed)
{
    Rectangle a, b;
    // The id is copied before either seed is asked for, so both seeds are worked out from the same
    // id.
    b.id = a.id;
    EXPECT_EQ(a.getSeed(), b.getSeed());
    Rectangle c;
    EXPECT_NE(a.getSeed(), c.getSeed());
}

TEST(PageTest, BoundsViewportsOrderAndChildren)
{
    auto page = std::make_shared<Page>();
    EXPECT_EQ(page->getBoundingRect(), (Rect { Point { 0, 0 }, Point { 0, 0 } }));
    EXPECT_EQ(page->getViewport(), (Rect { Point { 0, 0 }, Point { 0, 0 } }));
    auto a = add<Rectangle>(page, { Point { 0, 0 }, Point { 10, 10 } });
    auto deep = add<Rectangle>(a, { Point { 50, 50 }, Point { 60, 70 } });
    auto b = add<Rectangle>(page, { Point { -5, 0 }, Point { 1, 1 } });
    page->update(nullptr);
    // The bounds reach down the whole tree: 60 and 70 come from deep, a grandchild of the page,
    // and -5 comes from b.
    EXPECT_EQ(page->getBoundingRect(), (Rect { Point { -5, 0 }, Point { 60, 70 } }));
    EXPECT_EQ(page->getViewport(), (Rect { Point { -5.5, -0.5 }, Point { 60.5, 70.5 } }));
    EXPECT_EQ(page->getViewport({ b }), b->getViewport());
    // The result follows the tree and not the list passed in: a child comes before its parent,
    // siblings keep their order, and a shape that is not on the page is dropped.
    auto ordered = page->getOrderedShapes({ b, a, deep, std::make_shared<Rectangle>() });
    ASSERT_EQ(ordered.size(), 3u);
    EXPECT_EQ(ordered[0], deep);
    EXPECT_EQ(ordered[1], a);
    EXPECT_EQ(ordered[2], b);
    EXPECT_EQ(a->getPage(), page.get());
    EXPECT_EQ(page->getPage(), page.get());
    // Children bounds take only the visible ones.
    EXPECT_EQ(page->getChildrenBoundingRect(), (Rect { Point { -5, 0 }, Point { 10, 10 } }));
    b->visible = false;
    a->visible = false;
    // With no visible child there is nothing to measure, and this throws, unlike getBoundingRect,
    // which gave a zero rect for the empty page.
    EXPECT_THROW(page->getChildrenBoundingRect(), Error);
    EXPECT_FALSE(page->overlapRect(1, { Point { -100, -100 }, Point { 100, 100 } }));
}

TEST(PageTest, DrawAppliesTheViewOnceAndSkipsInvisibleShapes)
{
    auto page = std::make_shared<Page>();
    auto a = add<Rectangle>(page, { Point { 0, 0 }, Point { 10, 10 } }, 30);
    auto b = add<Rectangle>(page, { Point { 0, 0 }, Point { 10, 10 } });
    b->visible = false;
    test::FakeTarget target;
    // A target is passed so that the shapes record drawings, which draw then replays.
    page->update(&target);
    test::FakeDrawTarget draw;
    page->draw(draw);
    // The outer save and restore enclose the view, and the inner pair keeps the rotation of a from
    // reaching later shapes. The invisible b leaves no calls at all.
    EXPECT_EQ(draw.calls,
        (std::vector<std::string> { "save", "view", "save", "rotate", "replay", "restore", "restore" }));
    draw.calls.clear();
    page->draw(draw, false, { a, a });
    // A list passed in is drawn as given, so a shape named twice is replayed twice.
    EXPECT_EQ(std::count(draw.calls.begin(), draw.calls.end(), "replay"), 2);
}

} // namespace
} // namespace brivo
