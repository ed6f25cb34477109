/*
 * Feeds point lists, rectangles and numbers through the compact memo types, then through real
 * shapes, and demands the exact bits back. The first two tests assign straight to the memos, with
 * sameBits as the yardstick. The last one builds a page holding a turned group, calls update on
 * each shape and compares outline, viewport and hits with a plain computation on the point list.
 * Setting a field does not refresh an outline; the next update does.
 */
#include "engine/model/shapes/ShapeMemo.h"

#include "FakeCanvas.h"
#include "engine/model/Geometry.h"
#include "engine/model/shapes/Ellipse.h"
#include "engine/model/shapes/Group.h"
#include "engine/model/shapes/Line.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Rectangle.h"

#include <bit>
#include <gtest/gtest.h>

namespace brivo {
namespace {

// Equal bit for bit: -0 is not 0 and NaN is NaN.
bool sameBits(const Path& a, const Path& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        for (int k = 0; k < 2; ++k) {
            if (std::bit_cast<uint64_t>(a[i][k]) != std::bit_cast<uint64_t>(b[i][k]))
                return false;
        }
    }
    return true;
}

Path closedRect(double l, double t, double r, double b)
{
    // With y growing downwards this runs clockwise from the top left and ends where it began. The
    // same corners in the other order are kept as a plain list, as the counter-clockwise case
    // shows.
    return { { l, t }, { r, t }, { r, b }, { l, b }, { l, t } };
}

TEST(OutlineMemoTest, GivesBackEveryListBitForBitAndKeepsOnlyClosedRectanglesWithoutABlock)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A left whose bits are one of the memo's own tags must still come back.
    const double tagged = std::bit_cast<double>(0x7ff4'0000'7e11'0003ULL);
    struct Case {
        const char* what;
        Path points;
        bool rect;
    };
    // Five points count as a rectangle only if the coordinates they share agree in bits. In the
    // minus zero case the left is -0.0 in the first point and 0.0 in the fourth: equal by ==, yet
    // one stored left could not give both back. The two NaNs differ likewise in their sign bit.
    const Case cases[] = {
        { "empty", {}, false },
        { "a box", closedRect(10, 20, 110, 70), true },
        { "far and fine", closedRect(-1e300, 1e-300, 0.1 + 0.2, 1e300), true },
        { "zero size", closedRect(5, 5, 5, 5), true },
        { "infinite", closedRect(-inf, 0, inf, 1), true },
        { "minus zero against zero", { { -0.0, 0 }, { 1, 0 }, { 1, 1 }, { 0.0, 1 }, { -0.0, 0 } }, false },
        { "NaN corner", closedRect(nan, 0, 1, 1), true },
        { "NaNs of two kinds", { { nan, 0 }, { 1, 0 }, { 1, 1 }, { -nan, 1 }, { nan, 0 } }, false },
        { "tag as left", closedRect(tagged, 0, 1, 1), false },
        { "counter-clockwise", { { 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 0 }, { 0, 0 } }, false },
        { "open rectangle", { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } }, false },
        { "not closed", { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 }, { 0, 2 } }, false },
        { "a line", { { 0, 0 }, { 3, 4 } }, false },
        { "one point", { { 7, 8 } }, false },
        { "six points", { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 }, { 0, 0 }, { 0, 0 } }, false },
    };
    OutlineMemo memo;
    EXPECT_TRUE(memo.empty());
    for (const Case& c : cases) {
        // Each case replaces the one before, whichever way it was kept.
        memo = c.points;
        EXPECT_TRUE(sameBits(memo.path(), c.points)) << c.what;
        EXPECT_EQ(memo.size(), c.points.size()) << c.what;
        EXPECT_EQ(memo.empty(), c.points.empty()) << c.what;
        EXPECT_EQ(memo.isRect(), c.rect) << c.what;
        // The order of the visit matters too, since the collected copy is compared position by
        // position.
        Path visited;
        memo.forEach([&](const Point& p) { visited.push_back(p); });
        EXPECT_TRUE(sameBits(visited, c.points)) << c.what;
    }
    memo.clear();
    EXPECT_TRUE(memo.empty());
    EXPECT_TRUE(memo.path().empty());
}

TEST(OutlineMemoTest, ViewportAndSeedKeepEveryValueApartFromNone)
{
    ViewportMemo viewport;
    EXPECT_FALSE(viewport);
    const Rect r { Point { -0.0, 1e-300 }, Point { 1e300, -5 } };
    viewport = r;
    ASSERT_TRUE(viewport);
    // Going through two-point paths lets sameBits see the sign of -0.0, which == on the rects
    // would miss.
    EXPECT_TRUE(sameBits({ (*viewport)[0], (*viewport)[1] }, { r[0], r[1] }));
    // A NaN from a script is a value, not none.
    viewport = Rect { Point { std::numeric_limits<double>::quiet_NaN(), 0 }, Point { 1, 1 } };
    EXPECT_TRUE(viewport);
    EXPECT_TRUE(std::isnan((*viewport)[0][0]));
    // Even one that carries none's own bits.
    viewport = Rect { Point { std::bit_cast<double>(0x7ff4'0000'7e11'0001ULL), 0 }, Point { 1, 1 } };
    EXPECT_TRUE(viewport);
    // Only being NaN is asked for, not the same bits, so the memo may store a different NaN from
    // the one that means none.
    EXPECT_TRUE(std::isnan((*viewport)[0][0]));
    viewport = std::nullopt;
    EXPECT_FALSE(viewport);

    SeedMemo seed;
    EXPECT_FALSE(seed);
    EXPECT_EQ(seed.value_or(1), 1);
    for (double v : { 0.0, -0.0, -123456789.0, 4.5e15 }) {
        seed = v;
        ASSERT_TRUE(seed);
        // The bits tell -0.0 from 0.0; the comparison through value_or below cannot.
        EXPECT_EQ(std::bit_cast<uint64_t>(*seed), std::bit_cast<uint64_t>(v));
        EXPECT_EQ(seed.value_or(1), v);
    }
}

// What the viewport was before outlines were kept compactly: the outline
// mapped to the document, its bounds, grown by the stroke and roughness.
Rect plainViewport(const Shape& s, double grow)
{
    // Bounds are taken after the mapping, so a turned shape gets the box round its turned corners:
    // 100 x 50 at 45 degrees spans (100 + 50) * cos 45, about 106, both ways.
    return geometry::expandRect(
        geometry::boundingRect(s.localCoordTransformPath(s.getOutline(), true)), grow);
}

TEST(OutlineMemoTest, ShapesGiveTheSameOutlineViewportAndHitsAsAListWould)
{
    auto page = std::make_shared<Page>();
    auto group = std::make_shared<Group>();
    group->left = 0;
    group->top = 0;
    group->width = 400;
    group->height = 400;
    group->rotate = 30;
    group->parent = page.get();
    page->children.push_back(group);
    // Links both ways: the parent's list shares ownership, while the shape holds a plain pointer
    // back, so page and group must outlive the use of their shapes.
    auto add = [&](std::shared_ptr<Shape> s, Obj& parent, Rect box, double rotate) {
        s->left = box[0][0];
        s->top = box[0][1];
        s->width = box[1][0] - box[0][0];
        s->height = box[1][1] - box[0][1];
        s->rotate = rotate;
        s->strokeWidth = 3;
        s->roughness = 1;
        s->parent = &parent;
        parent.children.push_back(s);
        return s;
    };
    const double fine = 0.1 + 0.2;
    auto plain = add(std::make_shared<Rectangle>(), *page, { Point { 10, 20 }, Point { 110, 70 } }, 0);
    auto fractional
        = add(std::make_shared<Rectangle>(), *page, { Point { fine, -fine }, Point { 1e9 + fine, 7 } }, 0);
    auto turned = add(std::make_shared<Rectangle>(), *page, { Point { 10, 20 }, Point { 110, 70 } }, 45);
    auto inGroup = add(std::make_shared<Rectangle>(), *group, { Point { 50, 50 }, Point { 150, 90 } }, 10);
    auto ellipse = add(std::make_shared<Ellipse>(), *page, { Point { 0, 0 }, Point { 80, 40 } }, 0);
    auto line = std::make_shared<Line>();
    line->path = { { 0, 0 }, { 30, 40 }, { 90, 10 } };
    add(line, *page, { Point { 0, 0 }, Point { 90, 40 } }, 0);
    struct Case {
        const char* what;
        Shape* shape;
        Path outline;
        bool rect;
    };
    // A rectangle stores its width, so its right edge comes back as left + (right - left). With
    // fractions that can round differently from the corner passed in, so the expected list repeats
    // the same steps.
    const Case cases[] = {
        { "plain", plain.get(), closedRect(10, 20, 110, 70), true },
        { "fractional", fractional.get(),
            closedRect(fine, -fine, fine + (1e9 + fine - fine), -fine + (7 + fine)), true },
        { "turned", turned.get(), closedRect(10, 20, 110, 70), true },
        { "in a turned group", inGroup.get(), closedRect(50, 50, 150, 90), true },
        { "ellipse", ellipse.get(), ellipse->renderOutlineDefault(nullptr), false },
        { "line", line.get(), line->path, false },
    };
    for (const Case& c : cases) {
        c.shape->update(nullptr);
        EXPECT_TRUE(sameBits(c.shape->getOutline(), c.outline)) << c.what;
        EXPECT_EQ(c.shape->memoOutline.isRect(), c.rect) << c.what;
        // Half the stroke of 3 plus 1.5 for a roughness of 1 makes 3 for the closed shapes; the
        // line has its own margin of 12.
        const double grow = c.shape == line.get() ? 12 : 3.0 / 2 + 1.5;
        const Rect expected = plainViewport(*c.shape, grow);
        const Rect viewport = c.shape->getViewport();
        EXPECT_TRUE(sameBits({ viewport[0], viewport[1] }, { expected[0], expected[1] })) << c.what;
        if (c.shape == line.get())
            continue;
        // Hit tests read the same outline.
        const Path doc = c.shape->localCoordTransformPath(c.shape->getOutline(), true);
        const Point inside = geometry::center(geometry::boundingRect(doc));
        // The false makes the interior count whatever the fill style is, which leaves the outline
        // alone to decide.
        EXPECT_EQ(c.shape->containsPoint(1, inside, false), geometry::inPolygon(inside, doc)) << c.what;
    }
    // A shape moved and drawn again follows; one left undrawn keeps its last outline.
    plain->left = 200;
    EXPECT_TRUE(sameBits(plain->getOutline(), closedRect(10, 20, 110, 70)));
    plain->update(nullptr);
    EXPECT_TRUE(sameBits(plain->getOutline(), closedRect(200, 20, 300, 70)));
}

} // namespace
} // namespace brivo
