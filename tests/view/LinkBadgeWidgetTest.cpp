#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Rectangle.h"
#include "engine/render/Canvas.h"
#include "engine/render/QPainterContext2D.h"
#include "engine/render/shapes/CanvasShapeTarget.h"
#include "engine/view/LinkBadge.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace brivo {
namespace {

// Widgets need an application; it must not read or write the real home.
void ensureApplication()
{
    static QTemporaryDir home;
    static QApplication* app = [] {
        for (const char* name :
            { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR" })
            qputenv(name, home.path().toUtf8());
        static int argc = 1;
        static char name[] = "test_view";
        static char* argv[] = { name, nullptr };
        return new QApplication(argc, argv);
    }();
    (void)app;
}

TEST(LinkBadgeWidgetTest, OnlyWebAndMailAddressesOpen)
{
    struct Case {
        const char* link;
        bool opens;
    };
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
    ensureApplication();
    QWidget canvas;
    canvas.resize(400, 300);
    WidgetOverlayHost host(&canvas, [](const Point& p) { return Point { p[0] * 2, p[1] * 2 }; });
    std::vector<QUrl> opened;
    host.setOpener([&opened](const QUrl& url) { opened.push_back(url); });

    // Drawn by a page with overlays on: the badge sits right of the shape's top-right corner.
    auto page = std::make_shared<Page>();
    auto shape = std::make_shared<Rectangle>();
    shape->left = 10;
    shape->top = 50;
    shape->width = 40;
    shape->height = 20;
    shape->link = "javascript:alert(1)";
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
    EXPECT_EQ(widget->geometry(), QRect(106, 78, 16, 16));
    EXPECT_EQ(widget->toolTip(), "javascript:alert(1)");
    QTest::mouseClick(widget, Qt::LeftButton);
    EXPECT_TRUE(opened.empty());
    page->draw(target, false);
    EXPECT_TRUE(canvas.findChildren<QWidget*>().isEmpty());

    auto badge = host.createLinkBadge();
    widget = canvas.findChildren<QWidget*>().value(0);
    ASSERT_TRUE(widget);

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
    delete other;
    orphan->place({ Point { 0, 0 }, Point { 16, 16 } }, "https://example.org");
    orphan.reset();
}

} // namespace
} // namespace brivo
