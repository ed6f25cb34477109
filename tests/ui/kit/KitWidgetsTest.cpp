/*
 * Checks the sizes, input handling and open or closed state of the kit's buttons, sliders, tabs,
 * overlays, menus and tooltips. Simple widgets are tested on their own, while overlays use a
 * fixture with a shown, active window of 900 by 700, on which several expected positions depend. A
 * recurring rule is that a widget whose state is set by its caller only reports a request through
 * its callback, and changes when the caller sets the new state.
 */
#include "app/ui/kit/Button.h"
#include "app/ui/kit/Checkbox.h"
#include "app/ui/kit/Dialog.h"
#include "app/ui/kit/DropdownMenu.h"
#include "app/ui/kit/Popover.h"
#include "app/ui/kit/Sheet.h"
#include "app/ui/kit/Slider.h"
#include "app/ui/kit/Switch.h"
#include "app/ui/kit/Tabs.h"
#include "app/ui/kit/Toggle.h"
#include "app/ui/kit/Tooltip.h"
#include "tests/ui/UiTestApp.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace brivo::ui::kit {
namespace {

TEST(Button, SizesGiveTheirBoxes)
{
    testing::ensureApplication();
    // Text buttons have a fixed height and a width that follows the label; the icon sizes are
    // square even though the button here has a text.
    struct Case {
        const char* size;
        int height, width; // width 0: follows the text
    } cases[] = { { "default", 36, 0 }, { "sm", 32, 0 }, { "lg", 40, 0 }, { "icon", 36, 36 },
        { "icon-xs", 28, 28 }, { "icon-sm", 32, 32 }, { "icon-lg", 40, 40 } };
    for (const auto& c : cases) {
        Button b("Export");
        b.setSize(c.size);
        // The button is in no layout and not shown, so it takes its size hint only when told to.
        b.adjustSize();
        EXPECT_EQ(b.height(), c.height) << c.size;
        if (c.width) {
            EXPECT_EQ(b.width(), c.width) << c.size;
        }
        EXPECT_EQ(b.property("sizeName").toString(), c.size);
    }
    Button b;
    EXPECT_EQ(b.variant(), "default");
    EXPECT_EQ(b.iconSize(), QSize(16, 16));
}

TEST(Toggle, ControlledByItsCaller)
{
    testing::ensureApplication();
    // Calling setPressed() once, even with false, hands the state to the caller. From then on a
    // click only asks for the opposite: true while released, false while pressed.
    Toggle t;
    std::vector<bool> requests;
    t.onPressedChange = [&](bool p) { requests.push_back(p); };
    t.setPressed(false);
    QTest::mouseClick(&t, Qt::LeftButton);
    EXPECT_EQ(requests, std::vector<bool> { true });
    EXPECT_FALSE(t.isPressed()); // until the caller says so
    t.setPressed(true);
    QTest::mouseClick(&t, Qt::LeftButton);
    EXPECT_EQ(requests.back(), false);
    EXPECT_TRUE(t.isPressed());

    // setPressed() was never called on this one, so it keeps its own state and a click presses it.
    Toggle free;
    QTest::mouseClick(&free, Qt::LeftButton);
    EXPECT_TRUE(free.isPressed());
}

TEST(Slider, ThumbCountFollowsTheValue)
{
    testing::ensureApplication();
    // A list gives one thumb per entry, while a bare number or no value at all gives two. The
    // default list counts only when there is no value: {1, 2, 3} gives three thumbs, but {1, 9}
    // wins over the default {5}.
    struct Case {
        SliderValue value, defaults;
        int thumbs;
    } cases[] = {
        { std::vector<double> { 4 }, {}, 1 },
        { 4.0, {}, 2 },
        { std::monostate {}, {}, 2 },
        { std::monostate {}, std::vector<double> { 1, 2, 3 }, 3 },
        { std::vector<double> { 1, 9 }, std::vector<double> { 5 }, 2 },
    };
    for (const auto& c : cases) {
        Slider s;
        s.setDefaultValue(c.defaults);
        s.setValue(c.value);
        EXPECT_EQ(s.thumbCount(), c.thumbs);
    }
}

TEST(Slider, PointerAndKeysMoveByStep)
{
    testing::ensureApplication();
    Slider s;
    s.setRange(0, 32);
    s.setStep(4);
    s.setValue(std::vector<double> { 4 });
    // The width fixes the pixel sums. With 6 px kept free at each end, 148 px remain, and the
    // middle is at 6 + 74 = 80. The click at 83 stands for 77 / 148 of 32, about 16.6, which the
    // step of 4 rounds to 16.
    s.resize(160, 20);
    std::vector<double> last;
    s.onValueChange = [&](const std::vector<double>& v) { last = v; };
    // The middle of the track is 16; a point a little off snaps back to it.
    QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(6 + 74 + 3, 10));
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0], 16);
    // Right adds one step, 16 + 4 = 20, and End jumps to the top of the range.
    QTest::keyClick(&s, Qt::Key_Right);
    EXPECT_EQ(last[0], 20);
    QTest::keyClick(&s, Qt::Key_End);
    EXPECT_EQ(last[0], 32);
    QTest::keyClick(&s, Qt::Key_Right); // at the end: no change reported
    EXPECT_EQ(s.values()[0], 32);
}

TEST(Switch, AndCheckboxToggleWithTheirHitArea)
{
    testing::ensureApplication();
    Switch sw;
    // Taken before the click, so the later check measures how far the thumb travels and not where
    // it starts.
    const double offX = sw.thumbRect().x();
    QTest::mouseClick(&sw, Qt::LeftButton);
    EXPECT_TRUE(sw.isChecked());
    EXPECT_EQ(sw.thumbRect().x() - offX, 14); // its width less 2 px
    EXPECT_EQ(sw.size(), QSize(32, 19));

    Checkbox box;
    EXPECT_EQ(box.boxRect().size(), QSize(16, 16));
    // The widget is larger than the box it draws, and a click anywhere in that margin has to
    // toggle it as well.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(1, 1)); // 12 px left and 8 px above the box
    EXPECT_TRUE(box.isChecked());
}

TEST(Tabs, SelectionStaysWithTheCaller)
{
    testing::ensureApplication();
    Tabs tabs;
    tabs.addTab("1", "1x");
    tabs.addTab("2", "2x");
    // A value that matches no tab leaves all of them unselected, with no fallback to the first.
    tabs.setValue("3");
    EXPECT_FALSE(tabs.trigger("1")->isChecked());
    EXPECT_FALSE(tabs.trigger("2")->isChecked());
    QString chosen;
    // The callback only notes the choice and does not call setValue(), so the clicked tab must
    // stay unselected until the test sets the value itself.
    tabs.onValueChange = [&](const QString& v) { chosen = v; };
    QTest::mouseClick(tabs.trigger("2"), Qt::LeftButton);
    EXPECT_EQ(chosen, "2");
    EXPECT_FALSE(tabs.trigger("2")->isChecked());
    tabs.setValue("2");
    EXPECT_TRUE(tabs.trigger("2")->isChecked());
    EXPECT_EQ(tabs.list()->height(), 36);
}

// Used under several alias names so that each group of tests reports under its own. A new object
// is made for each test, so no window state carries over. The ready member comes first because
// widgets need the application to exist.
struct WindowFixture : ::testing::Test {
    testing::AppReady ready;
    QWidget window;
    WindowFixture()
    {
        window.resize(900, 700);
        window.show();
        // Focus and key handling depend on an active window, so it is activated before a test
        // opens anything.
        QApplication::setActiveWindow(&window);
    }
};

using DialogTest = WindowFixture;

TEST_F(DialogTest, ClosesOnEscapeOutsidePressAndCloseButton)
{
    // Being local to the test, the dialog is destroyed before the fixture's window. In the
    // opposite order the parent would try to delete an object on the stack.
    Dialog dialog(&window);
    dialog.setTitle("About");
    auto* field = new QLineEdit;
    dialog.body()->addWidget(field);
    std::vector<bool> requests;
    // Records the request and then carries it out, as a caller in charge of the state would. The
    // length of the list shows how many requests were made, so each way of closing must add
    // exactly one.
    dialog.onOpenChange = [&](bool open) {
        requests.push_back(open);
        dialog.setOpen(open);
    };
    dialog.setOpen(true);
    EXPECT_TRUE(Overlay::anyOpen());
    // The dialog widget covers the whole window and the visible box is its panel. That is why a
    // press at (5, 5) still reaches the dialog but lies outside the panel, whose left edge is at
    // least (900 - 512) / 2 = 194.
    EXPECT_EQ(dialog.geometry(), window.rect());
    EXPECT_LE(dialog.panel()->width(), 512);
    // Opening moves the focus into the body, which the Escape press below relies on: it is sent to
    // the field and not to the dialog.
    EXPECT_TRUE(field->hasFocus());

    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(requests, std::vector<bool> { false });
    EXPECT_FALSE(dialog.isOpen());
    EXPECT_FALSE(Overlay::anyOpen());

    dialog.setOpen(true);
    QTest::mouseClick(&dialog, Qt::LeftButton, {}, dialog.panel()->geometry().center());
    EXPECT_EQ(requests.size(), 1u); // a press inside the panel keeps it open
    QTest::mouseClick(&dialog, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(requests.size(), 2u);

    dialog.setOpen(true);
    QTest::mouseClick(dialog.closeButton(), Qt::LeftButton);
    EXPECT_EQ(requests.size(), 3u);
    EXPECT_FALSE(dialog.isOpen());
}

TEST_F(DialogTest, NarrowWindowsGiveTheWidthLessTwoRem)
{
    // Two rem are 32 px here, so a 500 px window leaves 468. At 1000 px the same sum would give
    // 968, and the limit of 512 applies.
    window.resize(500, 400);
    Dialog dialog(&window);
    dialog.setOpen(true);
    EXPECT_EQ(dialog.panel()->width(), 468);
    window.resize(1000, 600);
    // The dialog stays open during the resize; queued events must run before its new width and
    // position are read.
    QApplication::processEvents();
    EXPECT_EQ(dialog.panel()->width(), 512);
    EXPECT_EQ(dialog.panel()->x(), (1000 - 512) / 2);
}

TEST_F(DialogTest, SheetSitsOnItsSide)
{
    Sheet sheet(&window, "left");
    sheet.setFixedContentWidth(288);
    sheet.setOpen(true);
    // The panel takes the fixed width and the full height of the fixture's window.
    EXPECT_EQ(sheet.panel()->geometry(), QRect(0, 0, 288, 700));
    sheet.setSide("right");
    // QRect::right() is x + width - 1, so a panel flush with the edge of a 900 px window gives
    // 899. The side changes while the sheet is open.
    EXPECT_EQ(sheet.panel()->geometry().right(), 899);
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet.isOpen());
}

using PopoverTest = WindowFixture;

TEST_F(PopoverTest, SurvivesARefreshOfItsTrigger)
{
    auto* trigger = new QPushButton("Stroke", &window);
    trigger->setGeometry(100, 100, 80, 30);
    trigger->show();
    Popover popover(&window);
    popover.content()->addWidget(new QLineEdit);
    // Makes a click on the trigger open the popover, so the test never opens it itself.
    popover.attachTo(trigger);
    QTest::mouseClick(trigger, Qt::LeftButton);
    ASSERT_TRUE(popover.isOpen());
    EXPECT_EQ(popover.width(), 288);
    // The popover is positioned in screen coordinates, so the trigger's lower edge is mapped to
    // them before the gap of 4 px is added.
    const QPoint anchor = trigger->mapToGlobal(QPoint(0, trigger->height()));
    EXPECT_EQ(popover.y(), anchor.y() + 4);

    // A refresh of the surrounding panel can change, disable and repaint the trigger. None of this
    // may close the popover, or it would vanish while being used.
    trigger->setText("Stroke 2");
    trigger->setEnabled(false);
    trigger->setEnabled(true);
    trigger->update();
    QApplication::processEvents();
    EXPECT_TRUE(popover.isOpen());

    QTest::keyClick(&popover, Qt::Key_Escape);
    EXPECT_FALSE(popover.isOpen());
}

TEST(Popover, PlacementFlipsAndClamps)
{
    // The screen is passed in, so the sums can be checked without a real display or a shown
    // widget.
    const QRect screen(0, 0, 1000, 800);
    const QSize size(288, 100);
    // Below the anchor the top is 100 + 30 + 4 = 134. In the second case the popover would end at
    // 750 + 30 + 4 + 100 = 884, beyond 800, so it goes above at 750 - 4 - 100 = 646. In the third,
    // centring gives 950 + 20 - 144 = 826, which is pulled back to 1000 - 288 = 712.
    EXPECT_EQ(Popover::placement(
                  QRect(100, 100, 80, 30), size, Popover::Side::Bottom, Popover::Align::Start, 4, screen),
        QPoint(100, 134));
    // No room below: above the anchor.
    EXPECT_EQ(Popover::placement(
                  QRect(100, 750, 80, 30), size, Popover::Side::Bottom, Popover::Align::Start, 4, screen),
        QPoint(100, 646));
    // Kept inside the screen at the right edge.
    EXPECT_EQ(Popover::placement(
                  QRect(950, 100, 40, 30), size, Popover::Side::Bottom, Popover::Align::Center, 4, screen)
                  .x(),
        712);
}

using MenuTest = WindowFixture;

TEST_F(MenuTest, CheckItemsStayOpenPlainItemsClose)
{
    auto* trigger = new QPushButton("Menu", &window);
    trigger->show();
    DropdownMenu menu(&window);
    QAction* check = menu.addCheckItem("Snap to Grid", false, "Ctrl+G");
    QAction* plain = menu.addItem("Export Image", "Ctrl+Shift+E");
    // The key text follows a tab in the label, which QMenu shows in its shortcut column. The
    // action gets no real shortcut, so the menu displays the keys but does not react to them.
    EXPECT_EQ(check->text(), "Snap to Grid\tCtrl+G");
    EXPECT_TRUE(plain->shortcut().isEmpty());
    // Returns while the menu is open, so the test can go on clicking in it.
    menu.popupBeside(trigger, DropdownMenu::Align::End);
    ASSERT_TRUE(menu.isVisible());
    // Toggling a check item keeps the menu open so that several can be changed in a row; the plain
    // item below closes it.
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(check).center());
    EXPECT_TRUE(check->isChecked());
    EXPECT_TRUE(menu.isVisible());
    int triggered = 0;
    QObject::connect(plain, &QAction::triggered, [&] { ++triggered; });
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(plain).center());
    EXPECT_EQ(triggered, 1);
    EXPECT_FALSE(menu.isVisible());
}

using TooltipTest = WindowFixture;

TEST_F(TooltipTest, OpensAtOnceOnEnter)
{
    auto* trigger = new QPushButton("?", &window);
    trigger->setGeometry(200, 200, 30, 30);
    trigger->show();
    Tooltip* tip = Tooltip::attach(trigger, "Select Folder");
    EXPECT_FALSE(tip->isVisible());
    // The events are sent by hand and handled before sendEvent() returns, so no pointer has to
    // move and no delay is waited for.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(trigger, &enter);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->text(), "Select Folder");
    // Screen y grows downwards, so a smaller bottom edge means the tip sits wholly above its
    // trigger.
    EXPECT_LT(tip->geometry().bottom(), trigger->mapToGlobal(QPoint(0, 0)).y());
    // Attaching again returns the existing tip, so a trigger never collects several.
    EXPECT_EQ(Tooltip::attach(trigger, "Other"), tip);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(trigger, &leave);
    EXPECT_FALSE(tip->isVisible());
    // A disabled tip stays attached but ignores the next enter event.
    tip->setEnabledTip(false);
    QApplication::sendEvent(trigger, &enter);
    EXPECT_FALSE(tip->isVisible());
}

} // namespace
} // namespace brivo::ui::kit
