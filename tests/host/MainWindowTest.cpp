/*
 * Checks the main window on Qt's offscreen platform: its fixed properties, how content is swapped,
 * and the border zones for resizing. The zones are found by their cursor shapes, so the tests
 * depend on behaviour a user meets and not on the window's internals.
 */
#include "host/MainWindow.h"

#include "TestEnv.h"
#include "host/config/HostConfig.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace brivo::host;

TEST(MainWindow, HasTheConfiguredShape)
{
    hosttest::ensureApp();
    MainWindow window;
    EXPECT_EQ(window.objectName(), "main");
    EXPECT_EQ(window.windowTitle(), "");
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_FALSE(window.acceptDrops());
    EXPECT_EQ(window.size(), QSize(800, 600));
    EXPECT_EQ(window.minimumSize(), QSize(600, 480));
    // A request below the minimum is raised to it.
    window.resize(100, 100);
    EXPECT_EQ(window.size(), QSize(600, 480));
}

TEST(MainWindow, ContentFillsTheWindowAndIsReplaced)
{
    hosttest::ensureApp();
    MainWindow window;
    window.show();
    // QPointer turns null by itself when the label is deleted.
    QPointer<QLabel> first = new QLabel("first");
    window.setContent(first);
    auto* second = new QLabel("second");
    window.setContent(second);
    EXPECT_TRUE(first.isNull()) << "replaced content is deleted";
    EXPECT_EQ(window.content(), second);
    EXPECT_EQ(second->parentWidget(), &window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return second->geometry() == window.rect(); }));
}

TEST(MainWindow, EdgeZonesCoverTheBorderOnlyWhileResizable)
{
    hosttest::ensureApp();
    MainWindow window;
    window.setContent(new QLabel("content"));
    window.show();
    auto visibleZones = [&] {
        int count = 0;
        for (QWidget* child : window.findChildren<QWidget*>()) {
            // An edge zone is told from other children by having a cursor other than the arrow.
            if (child != window.content() && child->isVisible() && child->cursor().shape() != Qt::ArrowCursor)
                ++count;
        }
        return count;
    };
    // Four edges and four corners.
    EXPECT_EQ(visibleZones(), 8);
    // (1, 300) is halfway down the left edge of the 800x600 window; (1, 1) is its top left corner.
    EXPECT_EQ(window.childAt(1, 300)->cursor().shape(), Qt::SizeHorCursor);
    EXPECT_EQ(window.childAt(1, 1)->cursor().shape(), Qt::SizeFDiagCursor);
    EXPECT_EQ(window.childAt(400, 300), window.content());

    window.setResizable(false);
    EXPECT_EQ(visibleZones(), 0);
    window.setResizable(true);
    // Resizing is allowed again here, so it is the maximized state alone that hides the zones.
    window.showMaximized();
    EXPECT_EQ(visibleZones(), 0);
}
