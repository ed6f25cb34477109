/*
 * Compares, pixel by pixel, widgets that lived through a theme switch with widgets built after it,
 * and widgets styled by the combined sheet with ones styled by a single theme's sheet. Sample
 * builds the same window of parts each time, settle lets queued events run, shot grabs an image
 * and expectSame reports the differences. Theme, style sheet and palette belong to the whole
 * process, so the order of apply, building and grabbing decides what is tested, and each test ends
 * in the light theme.
 */
#include "app/ui/kit/Button.h"
#include "app/ui/kit/Checkbox.h"
#include "app/ui/kit/Input.h"
#include "app/ui/kit/Label.h"
#include "app/ui/kit/NumberField.h"
#include "app/ui/kit/Popover.h"
#include "app/ui/kit/ScrollArea.h"
#include "app/ui/kit/Select.h"
#include "app/ui/kit/Separator.h"
#include "app/ui/kit/Switch.h"
#include "app/ui/kit/Tabs.h"
#include "app/ui/kit/TextField.h"
#include "app/ui/kit/Toggle.h"
#include "app/ui/kit/Tooltip.h"
#include "app/ui/theme/StyleSheet.h"
#include "app/ui/theme/Theme.h"
#include "tests/ui/UiTestApp.h"

#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cstddef>
#include <gtest/gtest.h>
#include <memory>
#include <new>

namespace brivo::ui {
namespace {

// Handling one event can queue others, such as a layout after a show or a paint after a layout, so
// several passes are made before anything is grabbed.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Fills page with one of each part, in the states that are styled differently. The layout makes
// page the parent of what is added, so nothing here needs deleting. With withHidden set, a second
// set goes into a hidden frame; that inner call passes false, which ends the recursion after one
// level.
void addParts(QWidget* page, bool withHidden)
{
    auto* layout = new QVBoxLayout(page);
    for (const char* variant : { "default", "destructive", "outline", "secondary", "ghost", "link" }) {
        auto* b = new kit::Button(QStringLiteral("Button %1").arg(variant));
        b->setVariant(variant);
        layout->addWidget(b);
    }
    auto* disabled = new kit::Button(QStringLiteral("Disabled"));
    disabled->setEnabled(false);
    layout->addWidget(disabled);
    for (bool pressed : { false, true }) {
        auto* toggle = new kit::Toggle;
        toggle->setIconName("FillHachureIcon");
        toggle->setPressed(pressed);
        layout->addWidget(toggle);
    }
    auto* input = new kit::Input;
    input->setText("Input");
    layout->addWidget(input);
    auto* text = new kit::TextField;
    text->setLabel("N");
    text->setValue("Text field");
    layout->addWidget(text);
    auto* number = new kit::NumberField;
    number->setLabel("W");
    number->setUnit("px");
    number->setValue(12.5);
    layout->addWidget(number);
    auto* check = new kit::Checkbox;
    check->setChecked(true);
    layout->addWidget(check);
    auto* sw = new kit::Switch;
    sw->setChecked(true);
    layout->addWidget(sw);
    layout->addWidget(new kit::Label("Fill background"));
    layout->addWidget(new kit::Separator);
    auto* tabs = new kit::Tabs;
    tabs->addTab("png", "PNG");
    tabs->addTab("svg", "SVG");
    tabs->setValue("png");
    layout->addWidget(tabs);
    auto* select = new kit::Select;
    select->addOption("a", "Option A");
    select->setValue("a");
    layout->addWidget(select);
    auto* scroll = new kit::ScrollArea;
    scroll->setWidget(new QLabel("Scrolled\ncontent\nlines\nmore\nmore\nmore"));
    // Six lines of text do not fit in 40 pixels, so the area has something to scroll.
    scroll->setFixedHeight(40);
    layout->addWidget(scroll);
    for (const char* slot : { "popover-content", "dialog-content", "toast", "sidebar-container" }) {
        auto* frame = new QFrame;
        frame->setProperty("slot", slot);
        frame->setAttribute(Qt::WA_StyledBackground);
        frame->setFixedHeight(30);
        (new QLabel(slot, frame))->move(8, 6);
        layout->addWidget(frame);
    }
    if (withHidden) {
        auto* hidden = new QFrame;
        // Sample finds the frame by this name, so the two strings must stay the same.
        hidden->setObjectName("hidden-page");
        addParts(hidden, false);
        hidden->hide();
        layout->addWidget(hidden);
    }
}

// A window of kit parts with a hidden page inside, a popover and a menu of its own, and a
// tooltip on its first button.
struct Sample {
    // Owns the whole sample. The hidden page, the menu and the label are descendants of this
    // window and die with it, so the raw pointers below are good only while the Sample lives.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QWidget* hiddenPage = nullptr;
    kit::Popover* popover = nullptr;
    QMenu* menu = nullptr;
    kit::Tooltip* tooltip = nullptr;
    QLabel* neverShown = nullptr;

    Sample()
    {
        window->setProperty("slot", "sidebar-inset");
        // A plain QWidget needs this attribute to be sure of painting the background that the
        // style sheet gives its slot.
        window->setAttribute(Qt::WA_StyledBackground);
        addParts(window.get(), true);
        hiddenPage = window->findChild<QWidget*>("hidden-page");
        popover = new kit::Popover(window.get());
        popover->setProperty("slot", "popover-content");
        auto* inside = new QWidget;
        addParts(inside, false);
        popover->content()->addWidget(inside);
        menu = new QMenu(window.get());
        menu->setProperty("slot", "dropdown-menu-content");
        menu->addAction("Open");
        menu->addSeparator();
        menu->addAction("Disabled")->setEnabled(false);
        // findChild prefers direct children, so this is a button of the window itself and not one
        // from the hidden page or the popover. Both samples therefore anchor to the same button.
        auto* first = window->findChild<kit::Button*>();
        tooltip = kit::Tooltip::attach(first, "A tip");
        neverShown = new QLabel("Never shown", window.get());
        neverShown->setProperty("slot", "toast-text");
        // Hidden explicitly before the window shows; otherwise showing the parent would show the
        // label too.
        neverShown->hide();
        // Every part has been on screen once before the switch.
        window->show();
        popover->openBeside(first);
        menu->popup(QPoint(10, 10));
        tooltip->showNow();
        settle();
        // Closed again so that these parts are hidden, yet already styled in the old theme, when a
        // test switches.
        popover->close();
        menu->hide();
        tooltip->hide();
        // Applies the current style sheet without showing the label, so it too carries the old
        // theme into the switch.
        neverShown->ensurePolished();
        settle();
    }
};

// Grabbing works on hidden widgets as well. The fixed format matters because QImage comparison
// also takes the format into account.
QImage shot(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The ASSERT leaves only this helper, so the calling test goes on to its next comparison. It must
// come first, as the loop below reads both images at the same coordinates. When pixels differ,
// both images are saved under name for a look by eye.
void expectSame(const QImage& switched, const QImage& fresh, const QString& name)
{
    ASSERT_EQ(switched.size(), fresh.size()) << name.toStdString();
    if (switched != fresh) {
        switched.save(QStringLiteral(QT_TESTCASE_BUILDDIR "/switched-%1.png").arg(name));
        fresh.save(QStringLiteral(QT_TESTCASE_BUILDDIR "/fresh-%1.png").arg(name));
        QPoint first;
        int count = 0;
        // The count goes up only for differing pixels, since && skips it for equal ones. With
        // differences at (5,2), (6,2) and (0,3), first stays (5,2) and count ends at 3.
        for (int y = 0; y < fresh.height(); ++y)
            for (int x = 0; x < fresh.width(); ++x)
                if (switched.pixel(x, y) != fresh.pixel(x, y) && count++ == 0)
                    first = QPoint(x, y);
        // std::hex comes after the count and position, so those print in decimal and only the two
        // pixel values in hex.
        ADD_FAILURE() << name.toStdString() << " differs from a fresh one in " << count
                      << " pixels, first at " << first.x() << "," << first.y() << ": " << std::hex
                      << switched.pixel(first) << " for " << fresh.pixel(first);
    }
}

TEST(ThemeSwitch, WidgetsShownOrHiddenAtTheSwitchLookAsIfBuiltInTheNewTheme)
{
    testing::ensureApplication();
    Theme& theme = Theme::instance();
    for (bool dark : { true, false }) {
        const QString to = dark ? "dark" : "light";
        // Starts from the opposite theme so that the next apply is a real switch. In the first
        // round, switched is built in light and carried to dark, while fresh is built in dark.
        theme.apply(!dark);
        Sample switched;
        theme.apply(dark);
        settle();
        Sample fresh;
        expectSame(shot(switched.window.get()), shot(fresh.window.get()), "window-" + to);
        // The label is still hidden here, so the new look has to appear without a show event.
        expectSame(shot(switched.neverShown), shot(fresh.neverShown), "grabbed-while-hidden-" + to);

        // Both samples go through the same steps, so a difference can come only from the switch
        // that one of them lived through.
        for (Sample* s : { &switched, &fresh }) {
            s->hiddenPage->show();
            s->popover->openBeside(s->window->findChild<kit::Button*>());
            s->menu->popup(QPoint(10, 10));
            s->tooltip->showNow();
        }
        settle();
        expectSame(shot(switched.window.get()), shot(fresh.window.get()), "hidden-page-" + to);
        expectSame(shot(switched.popover), shot(fresh.popover), "popover-" + to);
        expectSame(shot(switched.menu), shot(fresh.menu), "menu-" + to);
        expectSame(shot(switched.tooltip), shot(fresh.tooltip), "tooltip-" + to);
        // Not blank: the dark window is dark.
        const QColor background = shot(fresh.window.get()).pixelColor(1, 1);
        // Two windows stuck in the same wrong theme would still match each other, so one corner
        // pixel is checked against the token itself.
        EXPECT_EQ(background, themeColors(dark).background) << to.toStdString();
    }
    theme.apply(false);
}

// The one sheet of both themes styles every part as that theme's own sheet does.
TEST(ThemedStyleSheet, EachThemeCascadesAsItsOwnSheet)
{
    auto& app = testing::ensureApplication();
    Theme& theme = Theme::instance();
    theme.apply(false);
    // Kept so that it can be put back in each round; the ASSERT makes sure it really is the
    // combined sheet.
    const QString themed = app.styleSheet();
    ASSERT_EQ(themed, buildThemedStyleSheet());
    for (bool dark : { false, true }) {
        const QString name = dark ? "dark" : "light";
        theme.apply(dark);
        // Set after apply, so that this single-theme sheet is the one in force while the reference
        // images are made.
        app.setStyleSheet(buildStyleSheet(dark));
        std::vector<QImage> own;
        {
            // This sample is gone before the sheet is replaced, so no widget sees both sheets;
            // only its images are kept.
            Sample s;
            s.hiddenPage->show();
            s.popover->openBeside(s.window->findChild<kit::Button*>());
            s.menu->popup(QPoint(10, 10));
            settle();
            own = { shot(s.window.get()), shot(s.popover), shot(s.menu) };
        }
        app.setStyleSheet(themed);
        Sample s;
        s.hiddenPage->show();
        s.popover->openBeside(s.window->findChild<kit::Button*>());
        s.menu->popup(QPoint(10, 10));
        settle();
        // The combined sheet's image is passed first, so on a failure it is saved as "switched"
        // and the single-theme one as "fresh".
        expectSame(shot(s.window.get()), own[0], "sheet-window-" + name);
        expectSame(shot(s.popover), own[1], "sheet-popover-" + name);
        expectSame(shot(s.menu), own[2], "sheet-menu-" + name);
    }
    theme.apply(false);
}

} // namespace
} // namespace brivo::ui

namespace brivo::ui {
namespace {

// A widget hidden at a switch is restyled when it next shows; one destroyed meanwhile is not,
// nor is the window that the memory allocator puts at its address.
TEST(ThemeSwitch, WhatLivesAtTheAddressOfAWidgetGoneSinceTheSwitchIsLeftAlone)
{
    testing::ensureApplication();
    Theme& theme = Theme::instance();
    theme.apply(false);
    // Large and aligned enough for either class, so the label and the later window start at
    // exactly the same address.
    alignas(std::max_align_t) unsigned char place[std::max(sizeof(QLabel), sizeof(QWindow))];
    QWidget window;
    auto* label = new (place) QLabel(QStringLiteral("hidden"), &window);
    label->setProperty("slot", "toast-text");
    label->ensurePolished();
    label->hide();
    window.show();
    theme.apply(true);
    // Must be an explicit destructor call, as the memory is on the stack. It also takes the label
    // out of its parent's children, so window will not try to delete it.
    label->~QLabel();
    // A QWindow is not a QWidget, so a restyle that still used the old address would act on an
    // object of the wrong type.
    auto* other = new (place) QWindow;
    other->show();
    // Gives any restyle left pending by the switch its chance to run. There is no expectation to
    // check: the test passes by getting through this.
    settle();
    other->~QWindow();
    theme.apply(false);
}

} // namespace
} // namespace brivo::ui
