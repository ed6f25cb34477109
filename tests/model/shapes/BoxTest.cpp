/*
 * Checks how box-like shapes draw themselves and respond to hits, without a real screen. A shape
 * is built from its edges, updated against a fake target, and its recorded canvas calls are
 * compared by name, order and numbers. Hit tests need an update first as well, but a null target
 * is enough for them. In the recorded numbers, rectangles are given by their four edges while text
 * is given by position and size, which matters when an expected value is changed.
 */
#include "FakeCanvas.h"
#include "engine/model/shapes/Ellipse.h"
#include "engine/model/shapes/Embed.h"
#include "engine/model/shapes/Group.h"
#include "engine/model/shapes/Icon.h"
#include "engine/model/shapes/Image.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Rectangle.h"
#include "engine/model/shapes/Text.h"

#include <gtest/gtest.h>

namespace brivo {
namespace {

using test::FakeCanvas;
using test::FakeTarget;

// Takes the four edges, not a size: make(10, 20, 58, 44) is 48 wide and 24 high. The shape has no
// parent until a test links one.
template <typename T> std::shared_ptr<T> make(double l, double t, double r, double b)
{
    auto s = std::make_shared<T>();
    s->left = l;
    s->top = t;
    s->width = r - l;
    s->height = b - t;
    return s;
}

// Updating against a target makes the shape draw into its own memoCanvas, which is what gets
// returned, so use the reference only while the shape lives. One static target serves every call,
// and each update starts a fresh recording.
FakeCanvas& rendered(Shape& shape)
{
    static FakeTarget target;
    shape.update(&target);
    return test::recording(shape.memoCanvas.get());
}

TEST(BoxTest, NegativeCornersArePercentagesOfTheShorterSide)
{
    auto box = make<Box>(0, 0, 200, 100);
    box->corners = { -10, 8, 0, -100 };
    // The shorter side is 100, so -10 gives 10. The positive 8 is taken as it is. -100 would give
    // 100 but is limited to half the shorter side, 50.
    EXPECT_EQ(box->computeCorners(), (CornerRadii { 10, 8, 0, 50 }));
}

TEST(BoxTest, BordersDrawTheVisibleSides)
{
    struct Case {
        std::vector<bool> borders;
        std::vector<std::string> ops;
        std::string commands;
    };
    // Sides are listed as top, right, bottom, left. Opposite sides share no corner and become
    // separate lines, while neighbours are joined into one path with an arc at each shared corner:
    // one arc for two sides, two for three. All four use the rounded rectangle instead.
    const Case cases[] = {
        { { true, true, true, true }, { "strokeRoundRect" }, "" },
        { { false, false, false, false }, {}, "" },
        { { true, false, true, false }, { "line", "line" }, "" },
        { { false, true, false, false }, { "line" }, "" },
        { { true, true, false, false }, { "strokePath" }, "MLAL" },
        { { false, true, true, true }, { "strokePath" }, "MLALAL" },
        { { true, false, true, true }, { "strokePath" }, "MLALAL" },
    };
    for (const Case& c : cases) {
        auto box = make<Box>(0, 0, 100, 50);
        box->strokeWidth = 4;
        box->fillStyle = "none";
        box->corners = { 5, 6, 7, 8 };
        box->borders = c.borders;
        FakeCanvas& canvas = rendered(*box);
        std::vector<std::string> names;
        // Text is recorded whatever the borders are, so it is left out of the comparison.
        for (const auto& op : canvas.ops)
            if (op.name != "renderText")
                names.push_back(op.name);
        EXPECT_EQ(names, c.ops);
        // Cases without a path have no first element to read.
        if (!c.commands.empty()) {
            EXPECT_EQ(canvas.named("strokePath")[0].text, c.commands);
        }
    }
    // Top and right: from the top-left tangent point, through the right-top arc, to the right side's end.
    auto box = make<Box>(0, 0, 100, 50);
    box->corners = { 5, 6, 7, 8 };
    box->borders = { true, true, false, false };
    auto path = rendered(*box).named("strokePath")[0].values;
    // The top runs from 5 to 100 - 6 = 94, the arc of radius 6 ends at (100, 6), and the right
    // side stops at 50 - 7 = 43, where the lower corner would begin.
    EXPECT_EQ(path, (std::vector<double> { 5, 0, 94, 0, 6, 6, 0, 0, 1, 100, 6, 100, 43 }));
    // Left and top start at the left side.
    box->borders = { true, false, false, true };
    path = rendered(*box).named("strokePath")[0].values;
    // The left side begins above its lower corner, at 50 - 8 = 42, and runs up to 5. Starting at
    // the top would break the stroke where the two sides meet.
    EXPECT_EQ((std::vector<double>(path.begin(), path.begin() + 4)), (std::vector<double> { 0, 42, 0, 5 }));
}

TEST(BoxTest, BorderPositionMovesTheStrokeNotTheFill)
{
    auto box = make<Rectangle>(0, 0, 100, 50);
    box->strokeWidth = 4;
    box->borderPosition = "inside";
    FakeCanvas& canvas = rendered(*box);
    EXPECT_EQ(canvas.named("fillRoundRect")[0].values, (std::vector<double> { 0, 0, 100, 50, 0, 0, 0, 0 }));
    // Half the stroke width, 2, is taken off each edge so that the stroke stays within the box.
    // Outside adds the same 2, and the fill keeps the full box.
    EXPECT_EQ(canvas.named("strokeRoundRect")[0].values, (std::vector<double> { 2, 2, 98, 48, 0, 0, 0, 0 }));
    box->borderPosition = "outside";
    EXPECT_EQ(rendered(*box).named("strokeRoundRect")[0].values,
        (std::vector<double> { -2, -2, 102, 52, 0, 0, 0, 0 }));
    // Text is laid out in the inner box, unless an editor shows it.
    box->padding = { 1, 2, 3, 4 };
    // Padding is top, right, bottom, left: the text starts at (4, 1), with width 100 - 4 - 2 = 94
    // and height 50 - 1 - 3 = 46.
    EXPECT_EQ(rendered(*box).named("renderText")[0].values, (std::vector<double> { 4, 1, 94, 46, 0 }));
    box->allowRenderText = false;
    EXPECT_TRUE(rendered(*box).named("renderText").empty());
}

TEST(BoxTest, ShadowIsDrawnBeforeTheBodyInItsOwnState)
{
    auto box = make<Rectangle>(0, 0, 10, 10);
    box->shadow = true;
    box->shadowOffset = { 3, 4 };
    box->shadowColor = "$gray5";
    FakeCanvas& canvas = rendered(*box);
    ASSERT_GE(canvas.ops.size(), 4u);
    // The shadow's fill sits between storing and restoring the state, so its settings can't carry
    // over to the body drawn next. Its left edge is at the x offset, 3.
    EXPECT_EQ(canvas.ops[0].name, "storeState");
    EXPECT_EQ(canvas.ops[1].name, "fillRoundRect");
    EXPECT_EQ(canvas.ops[1].text, "$gray5");
    EXPECT_EQ(canvas.ops[1].values[0], 3);
    EXPECT_EQ(canvas.ops[2].name, "restoreState");
}

TEST(EllipseTest, OutlineCountsAndDrawing)
{
    auto small = make<Ellipse>(0, 0, 100, 50);
    small->update(nullptr);
    // The outline is closed by repeating its first point, so 31 points make 30 segments, and the
    // larger ellipse gets 70.
    EXPECT_EQ(small->getOutline().size(), 31u);
    EXPECT_EQ(small->getOutline().front(), small->getOutline().back());
    EXPECT_NEAR(small->getOutline().front()[0], 100, 1e-9); // starts at the rightmost point
    auto big = make<Ellipse>(0, 0, 200, 150);
    big->update(nullptr);
    EXPECT_EQ(big->getOutline().size(), 71u);
    FakeCanvas& canvas = rendered(*small);
    EXPECT_EQ(canvas.named("fillEllipse").size(), 1u);
    EXPECT_EQ(canvas.named("strokeEllipse").size(), 1u);
    EXPECT_TRUE(small->containsPoint(1, { 50, 25 }));
    // This point is inside the bounding box but outside the curve, so a plain box test would
    // wrongly hit.
    EXPECT_FALSE(small->containsPoint(1, { 2, 2 }));
}

TEST(TextTest, HitAnywhereAndNeverBordered)
{
    auto text = make<Text>(0, 0, 100, 50);
    text->fillStyle = "none";
    text->strokeWidth = 3;
    FakeCanvas& canvas = rendered(*text);
    EXPECT_TRUE(canvas.named("strokeRoundRect").empty());
    EXPECT_TRUE(canvas.named("fillRoundRect").empty());
    EXPECT_TRUE(text->containsPoint(1, { 50, 25 }));
    auto rect = make<Rectangle>(0, 0, 100, 50);
    rect->fillStyle = "none";
    rect->update(nullptr);
    // An unfilled rectangle is missed in its middle, which is what sets text apart from it.
    EXPECT_FALSE(rect->containsPoint(1, { 50, 25 }));
    // The shadow draws every run in the shadow colour, moved by the offset.
    text->shadow = true;
    text->shadowOffset = { 5, 6 };
    text->shadowColor = "$gray5";
    auto texts = rendered(*text).named("renderText");
    ASSERT_EQ(texts.size(), 2u);
    // The shadow comes first, at the offset and with 1 as the last value. The text itself follows
    // in place with 0. Turning text rendering off drops both.
    EXPECT_EQ(texts[0].values, (std::vector<double> { 5, 6, 100, 50, 1 }));
    EXPECT_EQ(texts[0].text, "$gray5");
    EXPECT_EQ(texts[1].values, (std::vector<double> { 0, 0, 100, 50, 0 }));
    text->allowRenderText = false;
    EXPECT_TRUE(rendered(*text).named("renderText").empty());
}

TEST(ImageTest, DrawsOnlyThePictureAndARoundedShadow)
{
    auto image = make<Image>(0, 0, 64, 32);
    image->imageData = "data:image/png;base64,AAAA";
    // The image is given text on purpose, to show that it is never drawn.
    image->text = Json::parse(
        R"({"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":"x"}]}]})");
    image->shadow = true;
    FakeCanvas& canvas = rendered(*image);
    EXPECT_EQ(canvas.named("drawImage").size(), 1u);
    EXPECT_EQ(canvas.named("drawImage")[0].text, image->imageData);
    EXPECT_TRUE(canvas.named("renderText").empty());
    EXPECT_EQ(canvas.named("fillRoundRect").size(), 1u); // the shadow
}

TEST(GroupTest, HitsTheGroupAndNeverItsChildren)
{
    auto page = std::make_shared<Page>();
    auto group = make<Group>(0, 0, 100, 100);
    auto child = make<Rectangle>(10, 10, 20, 20);
    // Adding to children doesn't set the parent, so the test has to link both directions itself.
    group->parent = page.get();
    page->children.push_back(group);
    child->parent = group.get();
    group->children.push_back(child);
    page->update(nullptr);
    // The point is inside the child as well, yet the group answers for it. The child also refuses
    // a rectangle that covers it completely, and visiting stops at the group.
    EXPECT_EQ(page->getShapeAt(1, { 15, 15 }), group);
    EXPECT_FALSE(child->overlapRect(1, { Point { 0, 0 }, Point { 50, 50 } }));
    EXPECT_TRUE(group->overlapRect(1, { Point { 0, 0 }, Point { 50, 50 } }));
    int visited = 0;
    page->visit([&](Shape&, Shape*) { ++visited; });
    EXPECT_EQ(visited, 2); // the page and the group
    EXPECT_TRUE(rendered(*group).ops.empty());
}

TEST(IconTest, ScalesItemsAndDrawsNothingWithoutAViewBox)
{
    auto icon = make<Icon>(10, 20, 58, 44);
    icon->viewWidth = 24;
    icon->viewHeight = 24;
    icon->data = Json::parse(R"([{"type":"path"},{"type":"circle"}])");
    auto items = rendered(*icon).named("renderIconItem");
    ASSERT_EQ(items.size(), 2u);
    // The last two values are the scales: 48 / 24 = 2 across and 24 / 24 = 1 down, each axis on
    // its own.
    EXPECT_EQ(items[0].values, (std::vector<double> { 10, 20, 2, 1 }));
    icon->shadow = true;
    icon->shadowOffset = { 1, 2 };
    icon->shadowColor = "$gray5";
    items = rendered(*icon).named("renderIconItem");
    // All the items are drawn once for the shadow, moved by (1, 2), and then all again in the
    // icon's own colour, so the third entry is the first of the second pass.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].values, (std::vector<double> { 11, 22, 2, 1 }));
    EXPECT_EQ(items[0].text, "$gray5");
    EXPECT_EQ(items[2].text, "$background");
    // A zero on either axis would make the scale a division by zero. Nothing may be drawn then,
    // and no infinite or undefined number may reach the canvas.
    for (auto [w, h] : { std::pair { 0.0, 24.0 }, { 24.0, 0.0 }, { 0.0, 0.0 } }) {
        icon->viewWidth = w;
        icon->viewHeight = h;
        FakeCanvas& canvas = rendered(*icon);
        EXPECT_TRUE(canvas.named("renderIconItem").empty());
        EXPECT_TRUE(canvas.allFinite());
    }
    icon->fillStyle = "none";
    EXPECT_TRUE(icon->containsPoint(1, { 30, 30 }));
}

TEST(EmbedTest, DrawsNothingButItsShadow)
{
    auto embed = make<Embed>(0, 0, 320, 180);
    EXPECT_TRUE(rendered(*embed).ops.empty());
    embed->shadow = true;
    EXPECT_EQ(rendered(*embed).named("fillRoundRect").size(), 1u);
}

} // namespace
} // namespace brivo
