/*
 * Follows a link badge from the draw that creates it to the draw or finalize that removes it.
 * Scene sets up a page with one linked box and a draw target whose overlay is a fake host; drawing
 * with overlays on makes the shape ask the host for a badge and place it. The shape owns the
 * badge, and the badge reports its life and position to the host's log, which is what the tests
 * read.
 */
#include "FakeCanvas.h"
#include "engine/model/shapes/Embed.h"
#include "engine/model/shapes/Frame.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Rectangle.h"

#include <gtest/gtest.h>

namespace brivo {
namespace {

using test::FakeDrawTarget;

// Badges as records: where each was last placed and whether it still exists.
struct BadgeLog {
    // Counts badges ever created, while alive drops again when one is destroyed; together they
    // tell a badge that was moved from one that was replaced.
    int made = 0;
    int alive = 0;
    // Shared by all badges of one host, so with several badges this and the link show only the
    // last one placed.
    Rect rect {};
    std::string link;
};

class FakeBadge : public ShapeLinkBadge {
public:
    explicit FakeBadge(BadgeLog& log)
        : log(log)
    {
        ++log.made;
        ++log.alive;
    }
    ~FakeBadge() override { --log.alive; }
    void place(const Rect& rect, const std::string& link) override
    {
        log.rect = rect;
        log.link = link;
    }
    // A reference into the host, written to even by the destructor, so the host must be destroyed
    // after its badges.
    BadgeLog& log;
};

// Screen pixels at view scale 2 with the origin at (10, 0).
class FakeHost : public ShapeOverlayHost {
public:
    BadgeLog log;
    std::unique_ptr<ShapeLinkBadge> createLinkBadge() override { return std::make_unique<FakeBadge>(log); }
    // For example, the box's top right corner [40, 20] becomes [(40 + 10) * 2, 20 * 2] = [100,
    // 40].
    Point documentToScreen(const Point& p) const override { return { (p[0] + 10) * 2, p[1] * 2 }; }
};

struct Scene {
    // Declared first so that it outlives the badges the shapes own.
    FakeHost host;
    std::shared_ptr<Page> page = std::make_shared<Page>();
    std::shared_ptr<Rectangle> box = std::make_shared<Rectangle>();
    FakeDrawTarget target;
    Scene()
    {
        box->left = 10;
        box->top = 20;
        box->width = 30;
        box->height = 40;
        box->link = "https://example.org/a";
        box->parent = page.get();
        page->children.push_back(box);
        target.overlay = &host;
    }
};

TEST(LinkBadgeTest, ShownBesideTheShapeAndFollowingTheView)
{
    FakeHost other; // outlives the badge it makes below
    Scene s;
    s.page->draw(s.target, true);
    ASSERT_EQ(s.host.log.alive, 1);
    // Right edge + 6, top edge - 16 - 6, 16 x 16, in screen pixels.
    EXPECT_EQ(s.host.log.rect, (Rect { Point { 106, 18 }, Point { 122, 34 } }));
    EXPECT_EQ(s.host.log.link, "https://example.org/a");

    s.box->left = 20;
    s.box->link = "  https://example.org/b \n";
    // No update comes between the change and this draw, so position and link must be read while
    // drawing. The right edge is now 50, which gives (50 + 10) * 2 + 6 = 126, and the blanks
    // around the link are trimmed.
    s.page->draw(s.target, true);
    EXPECT_EQ(s.host.log.made, 1); // the same badge, moved
    EXPECT_EQ(s.host.log.rect[0][0], 126);
    EXPECT_EQ(s.host.log.link, "https://example.org/b");

    // Another host (another editor) gets a badge of its own.
    s.target.overlay = &other;
    s.page->draw(s.target, true);
    // The old badge has to go, since it belongs to a host the shape is no longer drawn on.
    EXPECT_EQ(s.host.log.alive, 0);
    EXPECT_EQ(other.log.alive, 1);
}

TEST(LinkBadgeTest, RemovedWhenNotShown)
{
    struct Case {
        const char* what;
        Json link;
        bool showDOM;
        bool host;
    };
    const Case cases[] = {
        { "drawn without overlays", "https://example.org", false, true },
        { "blank link", " \t ", true, true },
        { "link that is not text", 42, true, true },
        { "target without a screen", "https://example.org", true, false },
    };
    for (const Case& c : cases) {
        Scene s;
        s.page->draw(s.target, true);
        // Each case starts from a visible badge, so the zero below means it was removed, not that
        // it was never made.
        ASSERT_EQ(s.host.log.alive, 1);
        s.box->link = c.link;
        s.target.overlay = c.host ? &s.host : nullptr;
        s.page->draw(s.target, c.showDOM);
        EXPECT_EQ(s.host.log.alive, 0) << c.what;
        EXPECT_FALSE(s.box->linkDOM) << c.what;
    }
}

TEST(LinkBadgeTest, ChildrenOfFramesAndLeavingThePageRemoveIt)
{
    Scene s;
    auto frame = std::make_shared<Frame>();
    frame->width = 100;
    frame->height = 100;
    frame->link = "https://example.org/frame";
    frame->parent = s.page.get();
    s.page->children.push_back(frame);
    auto inner = std::make_shared<Rectangle>();
    inner->width = 10;
    inner->height = 10;
    inner->link = "mailto:someone@example.org";
    inner->parent = frame.get();
    frame->children.push_back(inner);
    auto embed = std::make_shared<Embed>();
    embed->parent = s.page.get();
    s.page->children.push_back(embed);
    EXPECT_EQ(embed->src, "");

    s.page->draw(s.target, true);
    // The box, the frame and the rectangle inside the frame; the embed has no link and adds none.
    EXPECT_EQ(s.host.log.alive, 3);
    // Leaving the page must reach nested shapes too: the inner rectangle is a child of the frame,
    // not of the page.
    s.page->finalize(nullptr);
    EXPECT_EQ(s.host.log.alive, 0);
    EXPECT_FALSE(embed->iframeDOM);
}

} // namespace
} // namespace brivo
