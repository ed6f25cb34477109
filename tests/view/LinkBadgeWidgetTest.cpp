/*
 * Tests link badges from the address check up to the widgets on screen. The first test feeds
 * strings to the check alone. The second draws a page into an image with a WidgetOverlayHost as
 * the overlay, so that the badge appears as a child of a plain QWidget and its geometry, clicks
 * and removal can be observed. The third loads two pages into a real CanvasWidget, sends it wheel
 * events and compares the badges with positions computed from the editor's current view.
 */
#include "ViewTestApp.h"
#include "engine/editor/PagePainter.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Rectangle.h"
#include "engine/render/Canvas.h"
#include "engine/render/QPainterContext2D.h"
#include "engine/render/shapes/CanvasShapeTarget.h"
#include "engine/view/CanvasWidget.h"
#include "engine/view/LinkBadge.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>

namespace brivo {
namespace {

TEST(LinkBadgeWidgetTest, OnlyWebAndMailAddressesOpen)
{
    struct Case {
        const char* link;
        bool opens;
    };
    // The scheme decides, in either letter case, so a bare host or a path is refused for having
    // none. The last link has an accepted scheme and still fails, because a host with a space in
    // it is no valid address.
    const Case cases[] = {
        { "https://example.org/a?b=c#d", true },
        { "http://example.org", true },
        { "HTTPS://EXAMPLE.ORG", true },
        { "mailto:someone@example.org", true },
        { "javascript:alert(1)", false },
        { "file:///etc/passwd", false },
        { "ftp://example.org", false },
        { "smb://host/share", false },
        { "example.org", false },
        { "/relative/path", false },
        { "", false },
        { "http://exa mple.org", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(isOpenableLink(c.link), c.opens) << c.link;
}

TEST(LinkBadgeWidgetTest, BadgeIsAChildOfTheCanvasAndOpensCheckedLinks)
{
    viewtest::ensureApplication();
    QWidget canvas;
    canvas.resize(400, 300);
    // Doubling makes document and widget coordinates differ, so a badge placed without the mapping
    // would fail the geometry check below.
    WidgetOverlayHost host(&canvas, [](const Point& p) { return Point { p[0] * 2, p[1] * 2 }; });
    std::vector<QUrl> opened;
    // Collecting the addresses keeps the test from starting a browser and lets a click be checked
    // by what it added to the list.
    host.setOpener([&opened](const QUrl& url) { opened.push_back(url); });

    // Drawn by a page with overlays on: the badge sits right of the shape's top-right corner.
    auto page = std::make_shared<Page>();
    auto shape = std::make_shared<Rectangle>();
    shape->left = 10;
    shape->top = 50;
    shape->width = 40;
    shape->height = 20;
    shape->link = "javascript:alert(1)";
    // The children list shares ownership of the shape while the parent is set from a plain
    // pointer, so both directions are linked by hand and the page has to stay alive while the
    // shape is used.
    shape->parent = page.get();
    page->children.push_back(shape);
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    QPainterContext2D context(image);
    Canvas drawing(&context);
    CanvasShapeTarget target(drawing);
    target.overlay = &host;
    page->draw(target, true);
    auto children = canvas.findChildren<QWidget*>();
    ASSERT_EQ(children.size(), 1);
    QWidget* widget = children[0];
    // The shape's top-right corner is (10 + 40, 50), which the host maps to (100, 100). The gap of
    // 6 is added after the mapping, giving x 106, and the badge's bottom edge at 94 puts its top
    // at 78. The size stays 16 by 16 and is not doubled.
    EXPECT_EQ(widget->geometry(), QRect(106, 78, 16, 16));
    EXPECT_EQ(widget->toolTip(), "javascript:alert(1)");
    // The refused link is still shown in the tool tip, but a click on it must not reach the
    // opener.
    QTest::mouseClick(widget, Qt::LeftButton);
    EXPECT_TRUE(opened.empty());
    // Drawing the same page to the same target with overlays off has to take the badge away, not
    // just leave it where it was.
    page->draw(target, false);
    EXPECT_TRUE(canvas.findChildren<QWidget*>().isEmpty());

    auto badge = host.createLinkBadge();
    widget = canvas.findChildren<QWidget*>().value(0);
    ASSERT_TRUE(widget);

    // The rectangle given to place is already in widget coordinates: the badge ends up at (10,
    // 20), not at the doubled point.
    badge->place({ Point { 10, 20 }, Point { 26, 36 } }, "https://example.org/x");
    EXPECT_EQ(widget->pos(), QPoint(10, 20));
    QTest::mouseClick(widget, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toString(), "https://example.org/x");

    badge.reset();
    EXPECT_TRUE(canvas.findChildren<QWidget*>().isEmpty());

    // A badge whose canvas went first is removed without harm.
    auto* other = new QWidget;
    WidgetOverlayHost otherHost(other, [](const Point& p) { return p; });
    auto orphan = otherHost.createLinkBadge();
    // Deleting a QWidget deletes its children, so from here the badge object outlives its widget,
    // and both place and reset have to cope with that.
    delete other;
    orphan->place({ Point { 0, 0 }, Point { 16, 16 } }, "https://example.org");
    orphan.reset();
}

// A pan keeps the pixels of shapes already on screen and draws them no
// more; their badges must still move with them, as after zooms and page changes.
TEST(LinkBadgeWidgetTest, BadgesFollowWheelPansZoomsAndPageChanges)
{
    viewtest::ensureApplication();
    QWidget window;
    window.resize(600, 400);
    auto* canvas = new CanvasWidget(&window);
    window.show();
    Editor& editor = canvas->editor();
    editor.fit();
    editor.loadFromJSON(parseDocumentText(
        R"({"id":"doc","type":"Doc","version":1,"children":[{"id":"page1","type":"Page","name":"Page 1","pageOrigin":[0,0],"children":[)"
        R"({"id":"a","type":"Rectangle","left":100,"top":100,"width":40,"height":20,"link":"https://example.org/a"},)"
        R"({"id":"g","type":"Group","left":200,"top":200,"width":30,"height":30,"children":[)"
        R"({"id":"inner","type":"Rectangle","left":200,"top":200,"width":30,"height":30,"link":"https://example.org/inner"}]},)"
        R"({"id":"far","type":"Rectangle","left":1500,"top":100,"width":40,"height":20,"link":"https://example.org/far"}]},)"
        R"({"id":"page2","type":"Page","name":"Page 2","children":[]}]})"));
    // The wheel distances and origins expected below are counted in pixels at scale 1, so any
    // other scale would make them meaningless.
    ASSERT_EQ(editor.getScale(), 1);
    // A hidden badge counts as absent, so the checks hold whether a badge that left the view is
    // hidden or destroyed.
    auto badgeOf = [&](const char* link) -> QWidget* {
        for (QWidget* w : canvas->findChildren<QWidget*>("LinkBadge"))
            if (w->toolTip() == link && w->isVisible())
                return w;
        return nullptr;
    };
    // 6 px right of the top-right corner, its bottom 6 px above it, as the view maps the corner.
    auto expected = [&](double right, double top) {
        // Dividing by the ratio turns canvas pixels into widget pixels. The 22 is the badge's
        // height of 16 plus the gap of 6: at scale 1 and origin 0 the corner (140, 100) gives
        // (146, 78).
        const Point p = editor.canvas.globalCoordTransform({ right, top });
        return QPoint(int(std::lround(p[0] / editor.canvas.ratio + 6)),
            int(std::lround(p[1] / editor.canvas.ratio - 22)));
    };
    auto wheel = [&](QPoint pixels, Qt::KeyboardModifiers modifiers) {
        const QPoint at(300, 200);
        QWheelEvent event(at, canvas->mapToGlobal(at), pixels, pixels * 4, Qt::NoButton, modifiers,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas, &event);
    };
    struct Badge {
        const char* link;
        double right, top;
    };
    const Badge a { "https://example.org/a", 140, 100 };
    // The inner rectangle's corner is 200 + 30 across and 200 down, without the group's own 200
    // added, as a grouped shape's position is given in page coordinates.
    const Badge inner { "https://example.org/inner", 230, 200 };
    const Badge far { "https://example.org/far", 1540, 100 };
    // A failed ASSERT returns from this lambda only, which is enough to keep a null widget from
    // being used; the test then goes on with its next step.
    auto expectPlaced = [&](const Badge& badge, const char* when) {
        QWidget* w = badgeOf(badge.link);
        ASSERT_TRUE(w) << badge.link << " " << when;
        const QPoint want = expected(badge.right, badge.top);
        EXPECT_EQ(std::pair(w->x(), w->y()), std::pair(want.x(), want.y())) << badge.link << " " << when;
    };
    expectPlaced(a, "after loading");
    expectPlaced(inner, "after loading");
    EXPECT_FALSE(badgeOf(far.link));

    wheel(QPoint(0, -12), Qt::NoModifier); // the shapes stay in the kept pixels
    // If the whole canvas had been repainted, the shapes would have been drawn again and the
    // badges placed along with them, so the check after it would prove nothing about a pan.
    ASSERT_FALSE(editor.painterStats().full);
    ASSERT_EQ(editor.getOrigin(), (Point { 0, -12 }));
    expectPlaced(a, "after a wheel scroll");
    expectPlaced(inner, "after a wheel scroll");
    wheel(QPoint(0, -30), Qt::ShiftModifier);
    ASSERT_FALSE(editor.painterStats().full);
    expectPlaced(a, "after a sideways scroll");

    wheel(QPoint(0, 30), Qt::ControlModifier);
    ASSERT_GT(editor.getScale(), 1);
    expectPlaced(a, "after zooming in");
    expectPlaced(inner, "after zooming in");
    editor.setScale(1);

    // Far to the right: the first badges leave the screen, the far one comes in.
    editor.setOrigin(0, 0);
    // Shift turns the vertical wheel distance into a sideways one, so four steps of -350 move the
    // origin to -1400. The far shape's right edge then lies at 1540 - 1400 = 140, inside the 600
    // wide window, and the first rectangle's at -1260.
    for (int i = 0; i < 4; ++i)
        wheel(QPoint(0, -350), Qt::ShiftModifier);
    ASSERT_EQ(editor.getOrigin(), (Point { -1400, 0 }));
    expectPlaced(far, "after scrolling to it");
    EXPECT_FALSE(badgeOf(a.link));
    EXPECT_FALSE(badgeOf(inner.link));
    for (int i = 0; i < 4; ++i)
        wheel(QPoint(0, 350), Qt::ShiftModifier);
    expectPlaced(a, "after scrolling back");
    expectPlaced(inner, "after scrolling back");
    EXPECT_FALSE(badgeOf(far.link));

    // Another page shows none of this page's badges; they come back with it.
    const auto pages = editor.getPages();
    editor.setCurrentPage(pages.back());
    EXPECT_FALSE(badgeOf(a.link));
    EXPECT_FALSE(badgeOf(inner.link));
    editor.setCurrentPage(pages.front());
    expectPlaced(a, "back on its page");
}

} // namespace
} // namespace brivo
