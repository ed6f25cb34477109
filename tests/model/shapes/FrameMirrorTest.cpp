/*
 * Checks how a frame is hit, selected and drawn, and how a mirror shows another shape at its own
 * size. Each test builds a small page with add(), updates it so that geometry and recordings
 * exist, and then asks the shapes or reads the fake canvases. Recordings show what a shape draws
 * for itself, while FakeDrawTarget shows the order in which recordings, clips and children are put
 * together. When a mirror's subject changes, the subject is updated before the mirror.
 */
#include "FakeCanvas.h"
#include "engine/model/shapes/Frame.h"
#include "engine/model/shapes/Mirror.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Rectangle.h"

#include <gtest/gtest.h>

namespace brivo {
namespace {

using test::FakeCanvas;
using test::FakeDrawTarget;
using test::FakeTarget;

// Takes the edges of the box, not its size: 150, 50, 300, 80 gives a width of 150 and a height of
// 30. Both links are set here, since the child points to its parent with a plain pointer and the
// parent's list shares ownership of the child; the parent must therefore stay alive while the
// child is used.
template <typename T> std::shared_ptr<T> add(const ObjPtr& parent, double l, double t, double r, double b)
{
    auto s = std::make_shared<T>();
    s->left = l;
    s->top = t;
    s->width = r - l;
    s->height = b - t;
    s->parent = parent.get();
    parent->children.push_back(s);
    return s;
}

TEST(FrameTest, HitByEdgeTitleAndChildrenInside)
{
    auto page = std::make_shared<Page>();
    auto frame = add<Frame>(page, 0, 0, 200, 100);
    auto child = add<Rectangle>(frame, 150, 50, 300, 80); // reaches out of the frame
    FakeTarget target;
    page->update(&target);
    // The fake font measures 40 wide, ascent 10, descent 3: the title spans y -15..0.
    EXPECT_EQ(*frame->titleRect(), (Rect { Point { 0, -15 }, Point { 40, 0 } }));
    // Three units inside the top edge is still near enough to hit the edge; [50, 50] below is too
    // far from any side.
    EXPECT_EQ(page->getShapeAt(1, { 100, 3 }), frame);
    EXPECT_EQ(page->getShapeAt(1, { 20, -8 }), frame);
    EXPECT_EQ(page->getShapeAt(1, { 50, 50 }), nullptr);
    EXPECT_EQ(page->getShapeAt(1, { 160, 60 }), child);
    EXPECT_EQ(page->getShapeAt(1, { 250, 60 }), nullptr); // outside the frame the child is clipped
    // The empty interior gives no shape to getShapeAt, yet the frame is still the container there.
    EXPECT_EQ(page->getContainerAt(1, { 50, 50 }), frame);
    // With a render script the title is not a hit area.
    frame->scripts = Json::parse(R"([{"id":"render","script":"nil"}])");
    // The same point hit the title above, and it is 8 units from the edge, too far to count as an
    // edge hit.
    EXPECT_EQ(page->getShapeAt(1, { 20, -8 }), nullptr);
    // The title is drawn 2 units above the top edge, then the edge.
    frame->scripts = Json::array();
    frame->update(&target);
    FakeCanvas& canvas = test::recording(frame->memoCanvas.get());
    ASSERT_EQ(canvas.ops.size(), 2u);
    EXPECT_EQ(canvas.ops[0].name, "fillText");
    // This is the baseline: 2 units of gap and a descent of 3 put it at -5, and the ascent of 10
    // plus the descent put the top at -15.
    EXPECT_EQ(canvas.ops[0].values, (std::vector<double> { 0, -5 }));
    EXPECT_EQ(canvas.ops[1].name, "strokeRoundRect");
}

TEST(FrameTest, AreaSelectionNeedsTheWholeFrameAndReachesChildrenInside)
{
    auto page = std::make_shared<Page>();
    auto frame = add<Frame>(page, 0, 0, 200, 100);
    auto child = add<Rectangle>(frame, 10, 10, 50, 50);
    page->update(nullptr);
    Rect inside { Point { 5, 5 }, Point { 60, 60 } };
    EXPECT_TRUE(child->overlapRect(1, inside));
    // The area covers the child but only a corner of the frame, so the frame is left out; an area
    // equal to its box is enough.
    EXPECT_FALSE(frame->overlapRect(1, inside));
    EXPECT_TRUE(frame->overlapRect(1, { Point { 0, 0 }, Point { 200, 100 } }));
    EXPECT_FALSE(child->overlapRect(1, { Point { 300, 0 }, Point { 400, 100 } }));
}

TEST(FrameTest, DrawsShadowFillClippedChildrenThenTitleAndEdge)
{
    auto page = std::make_shared<Page>();
    auto frame = add<Frame>(page, 0, 0, 200, 100);
    add<Rectangle>(frame, 10, 10, 50, 50);
    frame->fillStyle = "hachure";
    frame->shadow = true;
    FakeTarget target;
    page->update(&target);
    // The shadow has a recording of its own, and the frame's fill is in neither: it is made during
    // draw(), before the children.
    EXPECT_EQ(test::recording(frame->memoShadowCanvas.get()).named("fillRoundRect").size(), 1u);
    EXPECT_TRUE(test::recording(frame->memoCanvas.get()).named("fillRoundRect").empty());
    FakeDrawTarget draw;
    frame->draw(draw);
    // In order: the shadow's replay, the fill, the clip, then the child between its own save and
    // restore. The next restore ends the clip, so the title, which lies above the box, is not cut
    // off when the last replay draws it with the edge.
    EXPECT_EQ(draw.calls,
        (std::vector<std::string> { "save", "replay", "fill", "clip", "save", "replay", "restore", "restore",
            "save", "replay", "restore" }));
}

TEST(MirrorTest, CrossedBoxWithoutSubjectAndScaledSubject)
{
    auto page = std::make_shared<Page>();
    auto subject = add<Rectangle>(page, 0, 0, 100, 50);
    auto mirror = add<Mirror>(page, 300, 0, 500, 200);
    FakeTarget target;
    page->update(&target);
    FakeCanvas& canvas = test::recording(mirror->memoCanvas.get());
    // Without a subject the mirror draws a box and its two diagonals as a placeholder.
    EXPECT_EQ(canvas.named("strokeRect").size(), 1u);
    EXPECT_EQ(canvas.named("line").size(), 2u);
    EXPECT_TRUE(canvas.named("fillRoundRect").empty());
    EXPECT_EQ(mirror->getScale(), (Point { 1, 1 }));

    mirror->subject = Ref(ObjPtr(subject));
    page->update(&target);
    EXPECT_TRUE(test::recording(mirror->memoCanvas.get()).ops.empty());
    // The mirror is 200 by 200 and its subject 100 by 50, so the axes scale apart: 200 / 100 = 2
    // and 200 / 50 = 4.
    EXPECT_EQ(mirror->getScale(), (Point { 2, 4 }));
    FakeDrawTarget draw;
    mirror->draw(draw);
    EXPECT_EQ(draw.scales, (std::vector<double> { 2, 4 }));
    // The subject's drawn area beyond its box grows the mirror's viewport by the scale.
    subject->strokeWidth = 20; // 10 beyond every side
    subject->update(&target);
    mirror->update(&target);
    // The 10 units grow to 10 * 2 = 20 sideways and 10 * 4 = 40 up and down: 300 - 20 = 280 and 0
    // - 40 = -40.
    EXPECT_EQ(mirror->getViewport(), (Rect { Point { 280, -40 }, Point { 520, 240 } }));
}

TEST(MirrorTest, ChainsBackToItselfAndFlatSubjectsDrawNothingMore)
{
    auto page = std::make_shared<Page>();
    auto a = add<Mirror>(page, 0, 0, 100, 100);
    auto b = add<Mirror>(page, 200, 0, 300, 100);
    a->subject = Ref(ObjPtr(b));
    b->subject = Ref(ObjPtr(a));
    auto holder = add<Rectangle>(page, 400, 0, 500, 100);
    auto inner = add<Mirror>(holder, 410, 10, 490, 90); // shows the shape that holds it
    inner->subject = Ref(ObjPtr(holder));
    FakeTarget target;
    page->update(&target);
    FakeDrawTarget draw;
    page->draw(draw);
    // Two mirrors showing each other, and one showing its holder, would nest without end if
    // nothing stopped them. The exact depth is left open; the bound only proves that drawing
    // stops, and the zero below that saves and restores still pair up.
    EXPECT_LT(draw.deepest, 10);
    EXPECT_EQ(draw.depth, 0);
    // A subject without width or height gives no scale to draw with.
    auto flat = add<Rectangle>(page, 0, 300, 100, 300);
    auto m = add<Mirror>(page, 0, 400, 100, 500);
    m->subject = Ref(ObjPtr(flat));
    page->update(&target);
    FakeDrawTarget flatDraw;
    m->draw(flatDraw);
    // The subject is 100 by 0, so 100 / 0 would make the vertical scale infinite; the scale falls
    // back to 1, 1 and nothing is scaled.
    EXPECT_TRUE(flatDraw.scales.empty());
    EXPECT_EQ(m->getScale(), (Point { 1, 1 }));
    Rect v = m->getViewport();
    EXPECT_TRUE(std::isfinite(v[0][0]) && std::isfinite(v[1][1]));
}

} // namespace
} // namespace brivo
