/*
 * Builds one page with a sample of the kit's components, renders it in the light and the dark
 * theme, and checks that each part draws something. buildGallery() fills the page and returns the
 * parts with their names, which the test uses to grab each widget and label failures. Images of
 * both pages are kept after the widgets are gone and joined side by side into a PNG for looking at
 * by eye.
 */
#include "app/ui/kit/Breadcrumb.h"
#include "app/ui/kit/Button.h"
#include "app/ui/kit/Checkbox.h"
#include "app/ui/kit/Input.h"
#include "app/ui/kit/Label.h"
#include "app/ui/kit/NumberField.h"
#include "app/ui/kit/ScrollArea.h"
#include "app/ui/kit/Select.h"
#include "app/ui/kit/Separator.h"
#include "app/ui/kit/Slider.h"
#include "app/ui/kit/Switch.h"
#include "app/ui/kit/Tabs.h"
#include "app/ui/kit/TextField.h"
#include "app/ui/kit/Toggle.h"
#include "app/ui/theme/Theme.h"
#include "tests/ui/UiTestApp.h"

#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace brivo::ui::kit {
namespace {

// One of each component, named, on a page of the theme's background.
std::vector<std::pair<QString, QWidget*>> buildGallery(QWidget* page)
{
    // The pointers are borrowed: the page owns the widgets, so the list must not be used after the
    // page is destroyed.
    std::vector<std::pair<QString, QWidget*>> parts;
    // The page must already have a layout, as the pointer is used unchecked. Adding a widget to it
    // also makes the page its parent, which is what frees the widgets made with new.
    auto add = [&](const QString& name, QWidget* w) {
        page->layout()->addWidget(w);
        parts.emplace_back(name, w);
    };
    // The variants differ only in styling; text and icon are the same, so the rendered buttons can
    // be compared directly.
    for (const char* variant : { "default", "destructive", "outline", "secondary", "ghost", "link" }) {
        auto* b = new Button(QStringLiteral("Button %1").arg(variant));
        b->setVariant(variant);
        b->setIconName("download");
        add(QStringLiteral("button-%1").arg(variant), b);
    }
    auto* icon = new Button;
    icon->setSize("icon-sm");
    icon->setVariant("outline");
    icon->setIconName("folder-open");
    add("button-icon-sm", icon);
    auto* toggle = new Toggle;
    toggle->setIconName("FillHachureIcon");
    toggle->setPressed(true);
    add("toggle", toggle);
    auto* input = new Input;
    input->setText("Input");
    add("input", input);
    auto* text = new TextField;
    text->setLabel("N");
    text->setValue("Text field");
    add("text-field", text);
    auto* number = new NumberField;
    number->setLabel("W");
    number->setUnit("px");
    number->setValue(12.5);
    add("number-field", number);
    auto* check = new Checkbox;
    check->setChecked(true);
    add("checkbox", check);
    auto* sw = new Switch;
    sw->setChecked(true);
    add("switch", sw);
    auto* slider = new Slider;
    slider->setRange(0, 32);
    // A list with one entry gives one thumb; a bare number would give two, as the slider tests in
    // the kit show.
    slider->setValue(std::vector<double> { 8 });
    add("slider", slider);
    add("label", new Label("Fill background"));
    add("separator", new Separator);
    auto* tabs = new Tabs;
    tabs->addTab("image/png", "PNG");
    tabs->addTab("image/svg+xml", "SVG");
    tabs->setValue("image/png");
    add("tabs", tabs);
    auto* select = new Select;
    select->addOption("a", "Option A");
    select->setValue("a");
    add("select", select);
    auto* crumbs = new Breadcrumb;
    crumbs->addItem(new QLabel("Drafts"));
    crumbs->addItem(new QLabel("Notes"));
    add("breadcrumb", crumbs);
    auto* scroll = new ScrollArea;
    auto* long_ = new QLabel("Scrolled\ncontent\nlines\nmore\nmore\nmore");
    scroll->setWidget(long_);
    // Six lines of text do not fit into 40 pixels, so the area has something to scroll.
    scroll->setFixedHeight(40);
    add("scroll-area", scroll);
    // These are plain frames that carry only a slot property, not the real popover, dialog and so
    // on. That shows their surfaces inside the page without opening any window. The attribute asks
    // Qt to paint the background from the style sheet.
    for (const char* slot :
        { "popover-content", "dialog-content", "sheet-content", "toast", "sidebar-container" }) {
        auto* frame = new QFrame;
        frame->setProperty("slot", slot);
        frame->setAttribute(Qt::WA_StyledBackground);
        frame->setFixedHeight(30);
        auto* l = new QLabel(slot, frame);
        l->move(8, 6);
        add(slot, frame);
    }
    return parts;
}

TEST(Gallery, EveryComponentRendersInBothThemes)
{
    testing::ensureApplication();
    std::vector<QImage> columns;
    for (bool dark : { false, true }) {
        // Applied before the page is built, so the widgets are created under the theme they are
        // checked in.
        Theme::instance().apply(dark);
        // Lives for one pass of the loop and takes its widgets with it; only the grabbed image
        // outlasts it.
        QWidget page;
        page.setAttribute(Qt::WA_StyledBackground);
        page.setAutoFillBackground(true);
        // Has to exist before buildGallery(), which adds the parts to the page's layout.
        auto* layout = new QVBoxLayout(&page);
        layout->setContentsMargins(16, 16, 16, 16);
        auto parts = buildGallery(&page);
        page.resize(320, page.sizeHint().height());
        page.show();
        // Lets the pending show and layout events run, so the widgets have their final sizes when
        // they are grabbed.
        QApplication::processEvents();
        for (const auto& [name, widget] : parts) {
            const QImage shot = widget->grab().toImage();
            // A separator would fail the two-colour check below, so its first pixel is compared
            // with the theme's border colour instead.
            if (name == "separator") { // one line of one colour
                EXPECT_EQ(shot.pixelColor(0, 0).rgb(), themeColors(dark).border.rgb() | 0xff000000u) << dark;
                continue;
            }
            // One colour would mean that only a background was painted; a second shows that the
            // component drew something on it.
            EXPECT_GE(testing::distinctColors(shot), 2) << name.toStdString() << (dark ? " dark" : " light");
        }
        columns.push_back(page.grab().toImage());
    }
    // The theme is shared by the whole process, so the light one is restored for later tests.
    Theme::instance().apply(false);
    // Wide enough for both pages and as high as the taller one. The white fill covers what the
    // shorter page leaves free, since a new QImage starts uninitialised.
    QImage sheet(columns[0].width() + columns[1].width(), std::max(columns[0].height(), columns[1].height()),
        QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    p.drawImage(0, 0, columns[0]);
    p.drawImage(columns[0].width(), 0, columns[1]);
    // The painter has to be finished before the image is saved.
    p.end();
    // The folder macro is joined to the file name at compile time, so the build must define it as
    // a string literal. Saving fails, and the test with it, if that folder cannot be written.
    const QString path = QStringLiteral(QT_TESTCASE_BUILDDIR "/kit-gallery.png");
    EXPECT_TRUE(sheet.save(path));
}

} // namespace
} // namespace brivo::ui::kit
