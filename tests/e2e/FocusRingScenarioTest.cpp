// Buttons used with the pointer show no focus ring afterwards, whatever took or gave back
// the focus (a menu, a dialog, a view that went away); Tab shows it. A trigger whose menu
// closed away from it loses its hover fill.

#include "Program.h"
#include "app/ui/headers/FolderHeader.h"
#include "app/ui/kit/Button.h"
#include "app/ui/kit/Sidebar.h"
#include "app/ui/kit/SidebarProvider.h"
#include "app/ui/screen/AppRoot.h"
#include "app/ui/theme/Theme.h"
#include "host/MainWindow.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QVariantAnimation>
#include <gtest/gtest.h>

namespace brivo::e2e {
namespace {

bool near(QColor a, QColor b, int tolerance = 10)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// The ring is the border in the ring colour: read it on the straight parts of the edge.
bool drawsRing(QWidget& button)
{
    const QImage image = button.grab().toImage();
    const QColor ring = ui::currentColors().ring;
    const int ratio = int(image.devicePixelRatio());
    return near(image.pixelColor(0, image.height() / 2), ring)
        && near(image.pixelColor(image.width() / 2, 0), ring)
        && near(image.pixelColor(image.width() - ratio, image.height() / 2), ring);
}

struct FocusRingScenario : ::testing::Test {
    Home home;
    TestClock clock;
    Program p { home, clock };

    ui::kit::Button* button(const QString& name)
    {
        for (auto* b : p.window().findChildren<ui::kit::Button*>(name))
            if (b->isVisible())
                return b;
        ADD_FAILURE() << "no button " << name.toStdString();
        return nullptr;
    }
    // No button of the window shows a ring, the focused one included.
    void expectNoRing(const std::string& after)
    {
        Program::settle();
        for (auto* b : p.window().findChildren<ui::kit::Button*>()) {
            if (b->isVisible()) {
                EXPECT_FALSE(drawsRing(*b)) << b->objectName().toStdString() << " after " << after;
            }
        }
    }
    // Clicks the open menu's item whose label (its key label aside) is `label`.
    bool chooseItem(const QString& label)
    {
        QMenu* menu = nullptr;
        if (!QTest::qWaitFor(
                [&] { return menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, 3000))
            return false;
        for (QAction* action : menu->actions())
            if (action->text().section('\t', 0, 0) == label && action->isEnabled()) {
                p.clickOn(*menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                Program::settle();
                return true;
            }
        return false;
    }
    void showFolder(const QString& title, const QString& tag)
    {
        auto* entry = p.find<QWidget>("sidebar-" + title);
        ASSERT_NE(entry, nullptr) << title.toStdString();
        p.clickOn(*entry);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                auto folder = p.root().folderHeader()->folder();
                return p.root().view() == ui::AppRoot::View::Folder && folder && folder->tag == tag;
            },
            5000));
        Program::settle();
    }
};

TEST_F(FocusRingScenario, NoRingAfterThePointerOneAfterTab)
{
    ASSERT_TRUE(QDir().mkpath(home.trash()));
    QFile old(home.trash() + "/Old.brivo");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.openNewFile());

    // The zoom menu, an item chosen with the pointer.
    ui::kit::Button* zoom = button("Zoom");
    ASSERT_NE(zoom, nullptr);
    p.clickOn(*zoom);
    ASSERT_TRUE(chooseItem("Zoom In"));
    ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, 3000));
    expectNoRing("the zoom menu");

    // Back hides itself; the focus moves on to the window's buttons.
    ui::kit::Button* back = button("Back");
    ASSERT_NE(back, nullptr);
    p.clickOn(*back);
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.root().view() == ui::AppRoot::View::Folder; }, 5000));
    expectNoRing("Back");

    // The sort menu closed away from its button.
    ui::kit::Button* sort = button("Sort By");
    ASSERT_NE(sort, nullptr);
    p.clickOn(*sort);
    // A check item leaves the menu open; Escape closes it with the pointer on the item.
    ASSERT_TRUE(chooseItem("Alphabetical: Z-A"));
    p.key(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, 3000));
    Program::settle();
    EXPECT_FALSE(sort->underMouse()) << "Sort By stays hovered after its menu";
    // A ghost button draws no fill of its own unless hovered.
    const QImage sortShot = sort->grab().toImage();
    EXPECT_LT(qAlpha(sortShot.pixel(sortShot.width() / 2, 2)), 10) << "Sort By keeps its hover fill";
    // The menu closed by a key: the focus that comes back is the keyboard's. A click on the
    // page ends that.
    p.clickOn(p.window(), Qt::LeftButton, {}, QPoint(700, 500));
    expectNoRing("a click on the page");

    // Empty Trash, its question answered with the pointer.
    ASSERT_NO_FATAL_FAILURE(showFolder("Trash", "trash"));
    ui::kit::Button* empty = button("Empty Trash");
    ASSERT_NE(empty, nullptr);
    p.clickOn(*empty);
    ASSERT_TRUE(p.answerMessageBox("Cancel"));
    expectNoRing("the Empty Trash question");

    // The sidebar closed and opened again by its buttons.
    ui::kit::Button* close = button("Close Sidebar");
    ASSERT_NE(close, nullptr);
    p.clickOn(*close);
    ui::kit::Button* open = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (auto* b : p.window().findChildren<ui::kit::Button*>("Open Sidebar"))
                if (b->isVisible())
                    open = b;
            return open != nullptr;
        },
        3000));
    expectNoRing("Close Sidebar");
    p.clickOn(*open);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !open->isVisible(); }, 3000));
    // Its slide has ended.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (auto* sidebar : p.window().findChildren<ui::kit::Sidebar*>())
                if (sidebar->gapAnimation()->state() == QAbstractAnimation::Running)
                    return false;
            return true;
        },
        3000));
    expectNoRing("Open Sidebar");
    p.window().grab().save(QStringLiteral(QT_TESTCASE_BUILDDIR "/focus-after-pointer-light.png"));

    // Tab gives the keyboard's focus, which shows.
    p.window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p.window()));
    bool ringed = false;
    for (int i = 0; i < 12 && !ringed; ++i) {
        p.key(Qt::Key_Tab);
        Program::settle();
        auto* focused = qobject_cast<ui::kit::Button*>(QApplication::focusWidget());
        ringed = focused && drawsRing(*focused);
    }
    EXPECT_TRUE(ringed) << "Tab reaches a button and rings it";
    p.window().grab().save(QStringLiteral(QT_TESTCASE_BUILDDIR "/focus-after-tab-light.png"));
    p.key(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    Program::settle();
    auto* focused = qobject_cast<ui::kit::Button*>(QApplication::focusWidget());
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(drawsRing(*focused)) << "dark";
    p.window().grab().save(QStringLiteral(QT_TESTCASE_BUILDDIR "/focus-after-tab-dark.png"));
}

} // namespace
} // namespace brivo::e2e
