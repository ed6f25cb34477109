/*
 * Drives a sidebar and its provider inside a shown window 1000 px wide and checks that they stay
 * in step. The fixture builds the provider first, then the sidebar beside an inset widget. Tests
 * change the open state through the provider, a key press or a window resize, then read back
 * widths, positions, cookies and the sheet that replaces the column in narrow windows. The gap
 * animation is moved by hand, so tests never wait for real time.
 */
#include "app/ui/kit/Sidebar.h"

#include "app/ui/kit/Dialog.h"
#include "app/ui/kit/Sheet.h"
#include "app/ui/kit/SidebarParts.h"
#include "app/ui/kit/SidebarProvider.h"
#include "app/ui/kit/Tooltip.h"
#include "tests/ui/UiTestApp.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <gtest/gtest.h>

namespace brivo::ui::kit {
namespace {

struct SidebarFixture : ::testing::Test {
    testing::AppReady ready;
    QWidget window;
    QWidget* wrapper;
    SidebarProvider* provider;
    Sidebar* sidebar;
    QWidget* inset;
    // Cookie writes in the order they happen, flattened to "name=value;max-age=seconds" so a whole
    // sequence can be compared at once.
    std::vector<std::string> cookies;

    SidebarFixture()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        wrapper = new QWidget;
        layout->addWidget(wrapper);
        // The provider has to exist before the sidebar is made: a Sidebar constructed without one
        // throws, as the last test shows.
        provider = new SidebarProvider(wrapper);
        provider->writeCookie = [this](const std::string& name, const std::string& value, int maxAge) {
            cookies.push_back(name + "=" + value + ";max-age=" + std::to_string(maxAge));
        };
        auto* row = new QHBoxLayout(wrapper);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        sidebar = new Sidebar(wrapper);
        row->addWidget(sidebar);
        inset = new QWidget;
        inset->setObjectName("sidebar-inset");
        row->addWidget(inset, 1);
        window.resize(1000, 600);
        window.show();
        // setFocus gives a widget the keyboard focus only in the active window, and the shortcut
        // test depends on focus.
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }
    // Jumps the gap animation to its last frame, so the final geometry can be read at once.
    void finish() { sidebar->gapAnimation()->setCurrentTime(sidebar->gapAnimation()->duration()); }
};

using SidebarTest = SidebarFixture;

// Counts the B presses that reach the editor, whatever modifiers are held, then lets QTextEdit
// handle them as usual.
struct KeyCountingTextEdit : QTextEdit {
    using QTextEdit::QTextEdit;
    int presses = 0;
    void keyPressEvent(QKeyEvent* event) override
    {
        presses += event->key() == Qt::Key_B;
        QTextEdit::keyPressEvent(event);
    }
};

TEST_F(SidebarTest, CookieOnEveryOpenAndClose)
{
    EXPECT_EQ(provider->state(), "expanded");
    provider->setOpen(false);
    EXPECT_EQ(provider->state(), "collapsed");
    // Closing a sidebar that is already closed still writes its cookie, hence two "false" entries
    // for the two calls.
    provider->setOpen(false);
    provider->setOpen(true);
    const std::vector<std::string> expected = { "sidebar_state=false;max-age=604800",
        "sidebar_state=false;max-age=604800", "sidebar_state=true;max-age=604800" };
    EXPECT_EQ(cookies, expected);
    // The function receives the current state: the last call left it open, so the result is
    // closed.
    provider->updateOpen([](bool open) { return !open; });
    EXPECT_FALSE(provider->isOpen());
}

TEST_F(SidebarTest, CollapseAnimatesTheGapOver200ms)
{
    finish();
    EXPECT_EQ(sidebar->width(), 224);
    provider->setOpen(false);
    // Halfway through the 200 ms, half of the 224 px gap is left, and the container has slid left
    // by the same 112 px.
    sidebar->gapAnimation()->setCurrentTime(100);
    EXPECT_EQ(sidebar->gapWidth(), 112);
    EXPECT_EQ(sidebar->container()->x(), -112);
    finish();
    EXPECT_EQ(sidebar->gapWidth(), 0);
    EXPECT_EQ(sidebar->width(), 0);
    EXPECT_EQ(sidebar->container()->x(), -224);
    EXPECT_EQ(sidebar->gapAnimation()->duration(), 200);
}

TEST_F(SidebarTest, NarrowWindowsGetTheSheet)
{
    // 767 is the widest window that still gets the sheet; at 768, below, the column is back.
    window.resize(767, 600);
    QApplication::processEvents();
    EXPECT_TRUE(provider->isMobile());
    ASSERT_NE(sidebar->mobileSheet(), nullptr);
    EXPECT_EQ(sidebar->width(), 0);
    provider->toggleSidebar();
    EXPECT_TRUE(provider->isOpenMobile());
    EXPECT_TRUE(provider->isOpen()); // the column's own state is kept apart
    EXPECT_TRUE(sidebar->mobileSheet()->isOpen());
    EXPECT_EQ(sidebar->mobileSheet()->panel()->width(), 288);
    // The inner widget sits in the sheet's panel while the window is narrow and in the container
    // again once it is wide.
    EXPECT_TRUE(sidebar->mobileSheet()->panel()->isAncestorOf(sidebar->inner()));
    // Escape has to reach the provider's state too, or the next toggle would start from a stale
    // value.
    QTest::keyClick(sidebar->mobileSheet(), Qt::Key_Escape);
    EXPECT_FALSE(provider->isOpenMobile());

    window.resize(768, 600);
    QApplication::processEvents();
    finish();
    EXPECT_FALSE(provider->isMobile());
    EXPECT_EQ(sidebar->width(), 224);
    EXPECT_TRUE(sidebar->container()->isAncestorOf(sidebar->inner()));
}

TEST_F(SidebarTest, ModBTogglesExceptWhileTypingOrInADialog)
{
    auto* field = new QLineEdit(inset);
    field->show();
    int commands = 0;
    // While a toggleCommand is set the shortcut calls it; once it is null, at the end of the test,
    // the same key closes the sidebar directly.
    provider->toggleCommand = [&] { ++commands; };
    inset->setFocus();
    QTest::keyClick(inset, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(commands, 1);
    QTest::keyClick(inset, Qt::Key_B, Qt::MetaModifier);
    EXPECT_EQ(commands, 2);

    field->setFocus();
    QTest::keyClick(field, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(commands, 2);
    EXPECT_TRUE(provider->isOpen());

    // A text being edited gets the key itself (its bold).
    auto* text = new KeyCountingTextEdit(inset);
    text->show();
    text->setFocus();
    QTest::keyClick(text, Qt::Key_B, Qt::ControlModifier);
    // Exactly one press: the shortcut neither swallows the key nor delivers it twice.
    EXPECT_EQ(text->presses, 1);
    EXPECT_EQ(commands, 2);
    EXPECT_TRUE(provider->isOpen());

    Dialog dialog(&window);
    dialog.setOpen(true);
    QTest::keyClick(&dialog, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(commands, 2);
    dialog.setOpen(false);

    provider->toggleCommand = nullptr;
    inset->setFocus();
    QTest::keyClick(inset, Qt::Key_B, Qt::ControlModifier);
    EXPECT_FALSE(provider->isOpen());
}

TEST_F(SidebarTest, MenuButtonTooltipOnlyWhileCollapsedOnAWideWindow)
{
    auto* button = new SidebarMenuButton("Recents", sidebar->inner());
    sidebar->innerLayout()->addWidget(button);
    button->setTooltipText("Recents");
    button->show();
    Tooltip* tip = Tooltip::of(button);
    ASSERT_NE(tip, nullptr);
    // The enter event is sent straight to the button, so the result does not depend on where the
    // real pointer is.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(button, &enter);
    EXPECT_FALSE(tip->isVisible());
    provider->setOpen(false);
    QApplication::sendEvent(button, &enter);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(button->height(), 32);
}

TEST(SidebarProvider, OutsideAProviderFailsWithTheExactText)
{
    // This test has no fixture, so the application must be created here before the first QWidget.
    testing::ensureApplication();
    QWidget lonely;
    try {
        Sidebar sidebar(&lonely);
        // Reached only if the constructor did not throw.
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "useSidebar must be used within a SidebarProvider.");
    }
}

} // namespace
} // namespace brivo::ui::kit
