/*
 * Works the colour picker as a user would, by clicking swatches, typing colours and dragging
 * sliders, and checks the values it reports. The fixture records each reported value and hands it
 * straight back to the picker, as the owning panel would, so the tests cover the full round trip.
 * Palette tabs report tokens such as "$green6", while the text field and sliders report hex. Other
 * tests cover the return to the basic tab on reopening, the fit inside a popover and a contact
 * sheet of pictures.
 */
#include "app/ui/palettes/ColorPicker.h"

#include "app/ui/kit/Popover.h"
#include "app/ui/kit/Tabs.h"
#include "app/ui/kit/TextField.h"
#include "app/ui/palettes/ColorPalette.h"
#include "app/ui/palettes/ColorSwatch.h"
#include "app/ui/palettes/ColorValue.h"
#include "app/ui/palettes/Palettes.h"
#include "app/ui/theme/Theme.h"
#include "app/ui/theme/ThemeTokens.h"
#include "tests/ui/UiTestApp.h"

#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace brivo::ui {
namespace {

// The interface font and style sheet in place before the picker is made, as at start-up.
struct ThemeReady : testing::AppReady {
    // The base class is constructed first, so its set-up is complete when the theme is applied.
    ThemeReady() { Theme::instance().apply(false); }
};

struct ColorPickerTest : ::testing::Test {
    // Must stay above the picker: members are constructed in order, and the picker needs the theme
    // in place.
    ThemeReady ready;
    ColorPicker picker;
    QStringList sent;

    void SetUp() override
    {
        picker.onChange = [this](const QString& v) {
            sent.append(v);
            // Setting the value does not call onChange again, otherwise this would recurse and
            // record values twice.
            picker.setValue(v); // the panel shows each choice back
        };
        picker.resize(picker.sizeHint());
        picker.show();
        QApplication::processEvents();
    }

    void openTab(const QString& tab)
    {
        QTest::mouseClick(picker.tabs()->trigger(tab), Qt::LeftButton);
        QApplication::processEvents();
        // A failed ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_EQ(picker.tabs()->value(), tab);
    }
    // Searches by object name and returns null if there is none. Widgets on a tab that is not
    // shown are found as well.
    ColorPalette* palette(const char* name) { return picker.findChild<ColorPalette*>(name); }
    QWidget* part(const char* name) { return picker.findChild<QWidget*>(name); }
    kit::TextField* field() { return picker.findChild<kit::TextField*>("color-text"); }

    void type(const QString& text)
    {
        field()->setFocus();
        // Selecting everything first makes the typed text replace the old; Return then commits it.
        field()->selectAll();
        QTest::keyClicks(field(), text);
        QTest::keyClick(field(), Qt::Key_Return);
    }
    // A press and drag along a part, as the user does it.
    void drag(QWidget* w, QPoint from, QPoint to)
    {
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        // Built by hand so that the move carries the held left button. The button that caused the
        // event is NoButton, as for any move, and the target may lie outside the widget.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), w->mapToGlobal(QPointF(to)), Qt::NoButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
        QTest::mouseRelease(w, Qt::LeftButton, {}, to);
    }
};

TEST_F(ColorPickerTest, BasicPaletteIsThreeRowsOfSevenTokensAndReportsTheToken)
{
    EXPECT_EQ(picker.tabs()->value(), "basic");
    ColorPalette* basic = palette("basic-palette");
    ASSERT_NE(basic, nullptr);
    const auto swatches = basic->swatches();
    ASSERT_EQ(swatches.size(), 21);
    // Runs on across the rows, so the swatches are expected row after row: index 7 is the first of
    // the second row.
    int i = 0;
    for (const auto& row : BASIC_PALETTE)
        for (const QString& token : row) {
            ColorSwatch* s = swatches[i++];
            EXPECT_EQ(s->value(), token);
            EXPECT_EQ(s->size(), QSize(20, 20));
        }
    // Rows and swatches 8 px apart.
    EXPECT_EQ(swatches[1]->x() - swatches[0]->x(), 28);
    // A 20 px swatch and an 8 px gap make 28.
    EXPECT_EQ(swatches[7]->y() - swatches[0]->y(), 28);
    EXPECT_EQ(swatches[7]->x(), swatches[0]->x());

    QTest::mouseClick(basic->swatch("$green6"), Qt::LeftButton);
    EXPECT_EQ(sent, QStringList { "$green6" });
}

TEST_F(ColorPickerTest, AllTabHoldsTheThirteenScalesAsAGaplessBlock)
{
    openTab("all");
    ColorPalette* all = palette("all-palette");
    ASSERT_NE(all, nullptr);
    const auto swatches = all->swatches();
    // 13 scales of 12 steps make 156. Step n of a scale is at scale * 12 + n - 1, so "$mint1", in
    // the thirteenth scale, is at 12 * 12 = 144.
    ASSERT_EQ(swatches.size(), 156);
    EXPECT_EQ(swatches.front()->value(), "$slate1");
    EXPECT_EQ(swatches[11]->value(), "$slate12");
    EXPECT_EQ(swatches[12]->value(), "$gray1");
    EXPECT_EQ(swatches[144]->value(), "$mint1");
    EXPECT_EQ(swatches.back()->value(), "$mint12");
    EXPECT_EQ(swatches[0]->size(), QSize(16, 16));
    EXPECT_EQ(swatches[1]->x() - swatches[0]->x(), 16);
    EXPECT_EQ(swatches[12]->y() - swatches[0]->y(), 16);
    EXPECT_EQ(swatches.back()->y() - swatches.front()->y(), 12 * 16);
    EXPECT_TRUE(swatches.back()->isVisible());

    // The swatch under the pointer shows a thin border; the others none.
    ColorSwatch* orange = all->swatch("$orange7");
    const QColor fill = orange->color();
    // The middle pixel of the top row of a 16 px swatch: border colour if there is a border,
    // otherwise the fill.
    auto edge = [](ColorSwatch* s) { return s->grab().toImage().pixelColor(8, 0); };
    EXPECT_EQ(edge(orange).rgb(), fill.rgb());
    QTest::mouseMove(orange, QPoint(8, 8));
    // Lets the swatch learn of the pointer and repaint before it is grabbed again.
    QApplication::processEvents();
    EXPECT_EQ(edge(orange).rgb(), fixedColors().neutral300.rgb());
    EXPECT_EQ(edge(all->swatch("$orange8")).rgb(), all->swatch("$orange8")->color().rgb());

    QTest::mouseClick(orange, Qt::LeftButton);
    EXPECT_EQ(sent, QStringList { "$orange7" });
}

TEST_F(ColorPickerTest, OpensOnBasicEveryTime)
{
    openTab("rgb");
    picker.hide();
    picker.show();
    QApplication::processEvents();
    EXPECT_EQ(picker.tabs()->value(), "basic");
    // The value, the checked trigger and the visible page are checked separately, since a reset
    // could change one without the others.
    EXPECT_TRUE(picker.tabs()->trigger("basic")->isChecked());
    EXPECT_TRUE(palette("basic-palette")->isVisible());
    EXPECT_FALSE(part("color-area")->isVisible());
}

// In a popover, as the colour rows hold it: the popover fits the shown tab.
TEST(ColorPickerInPopover, PopoverFollowsTheTabAndReopensOnBasic)
{
    ThemeReady ready;
    QWidget anchor;
    anchor.resize(40, 40);
    anchor.show();
    kit::Popover popover;
    auto* picker = new ColorPicker;
    popover.content()->addWidget(picker);
    popover.openBeside(&anchor);
    QApplication::processEvents();
    // The height on the basic tab is the reference: the popover must grow for the taller tab and
    // return to exactly this height on reopening.
    const int basicHeight = popover.height();
    QTest::mouseClick(picker->tabs()->trigger("rgb"), Qt::LeftButton);
    QApplication::processEvents();
    const int rgbHeight = popover.height();
    EXPECT_GT(rgbHeight, basicHeight + 100);
    EXPECT_TRUE(picker->findChild<QWidget*>("color-area")->isVisible());
    popover.close();
    popover.openBeside(&anchor);
    QApplication::processEvents();
    EXPECT_EQ(picker->tabs()->value(), "basic");
    EXPECT_EQ(popover.height(), basicHeight);
}

TEST_F(ColorPickerTest, TypedColoursAreSentAsHexAndOtherTextResendsTheValue)
{
    picker.setValue("$red9");
    openTab("rgb");
    // A token is shown as it is, not as the hex it resolves to.
    EXPECT_EQ(field()->text(), "$red9");

    type("rgba(0, 0, 255, 0.5)");
    // Hex with opacity ends in the alpha byte: 0.5 * 255 rounds to 128, which is 80 in hex.
    EXPECT_EQ(sent.last(), "#0000ff80");
    EXPECT_EQ(field()->text(), "#0000ff80");

    type("hsl(0, 100%, 50%)");
    // The field does not accept hsl(), so the current value is sent again.
    EXPECT_EQ(sent.last(), "#0000ff80");
    EXPECT_EQ(field()->text(), "hsl(0, 100%, 50%)"); // kept until the value changes

    type("#F00");
    // Short upper-case hex is expanded to six lower-case digits, and an opaque colour gets no
    // alpha part.
    EXPECT_EQ(sent.last(), "#ff0000");
    // One report per entry, with the refused hsl() text counted as well.
    EXPECT_EQ(sent.size(), 3);
}

// The editor starts from the colour a token shows, so moving the hue keeps its saturation
// and brightness, and moving the opacity keeps its RGB.
TEST_F(ColorPickerTest, HueAndOpacityOfATokenStartFromItsResolvedColour)
{
    for (bool dark : { false, true }) {
        picker.setDarkMode(dark);
        picker.setValue("$blue9");
        openTab("rgb");
        // The expected colour comes from the table of the theme being tested. The values sent
        // later are plain hex, so they can be resolved with either.
        const QColor blue = resolveColorValue("$blue9", dark);
        // Cleared so that the check below proves this drag reported something, not an earlier
        // pass.
        sent.clear();

        QWidget* alpha = part("alpha-slider");
        ASSERT_NE(alpha, nullptr);
        const int y = alpha->height() / 2;
        // From near the right end to the middle, which is about half opacity: an alpha near 128,
        // hence the range from 100 to 155.
        drag(alpha, { alpha->width() - 6, y }, { alpha->width() / 2, y });
        ASSERT_FALSE(sent.isEmpty());
        const QColor faded = resolveColorValue(sent.last(), false);
        // QRgb is laid out as 0xAARRGGBB, so the mask drops the alpha and compares the colour
        // alone.
        EXPECT_EQ(faded.rgb() & 0xffffff, blue.rgb() & 0xffffff) << dark;
        EXPECT_GT(faded.alpha(), 100);
        EXPECT_LT(faded.alpha(), 155);

        picker.setValue("$red9");
        sent.clear();
        const QColor red = resolveColorValue("$red9", dark).toHsv();
        QWidget* hue = part("hue-slider");
        drag(hue, { 6, y }, { hue->width() / 2, y }); // to about cyan
        ASSERT_FALSE(sent.isEmpty());
        const QColor turned = resolveColorValue(sent.last(), false).toHsv();
        // The colour is sent as 8-bit hex, so brightness and saturation come back slightly rounded
        // and need a tolerance.
        EXPECT_NEAR(turned.valueF(), red.valueF(), 0.01) << dark;
        EXPECT_NEAR(turned.hsvSaturationF(), red.hsvSaturationF(), 0.02) << dark;
        // hsvHueF() runs from 0 to 1, and the middle of the slider is 180 degrees.
        EXPECT_NEAR(turned.hsvHueF() * 360, 180, 6) << dark;
        // The half opacity given to the blue must not carry over to the new value.
        EXPECT_EQ(turned.alpha(), 255);
    }
}

TEST_F(ColorPickerTest, AreaDragSendsHexAndKeepsTheChosenHueThroughBlack)
{
    picker.setValue("#00ff00");
    openTab("rgb");
    QWidget* area = part("color-area");
    ASSERT_NE(area, nullptr);
    // Ends beyond the bottom right corner. The position is held to the area's edge, where the
    // brightness is zero and the result black.
    drag(area, { area->width() / 2, area->height() / 2 }, { area->width() + 5, area->height() + 40 });
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.last(), "#000000");
    // Back up from black: still green, though black came back as the value.
    drag(area, { area->width() + 5, -5 }, { area->width() + 5, -5 });
    // Black has no hue of its own, so the editor has to remember green itself. A press above the
    // top right corner is held to full saturation and brightness.
    EXPECT_EQ(sent.last(), "#00ff00");
    EXPECT_EQ(field()->text(), "#00ff00");
}

// The picker's three tabs in both themes, side by side, for looking at.
TEST_F(ColorPickerTest, ScreenshotInBothThemes)
{
    picker.setValue("$red9");
    QList<QImage> shots;
    for (bool dark : { false, true }) {
        Theme::instance().apply(dark);
        picker.setDarkMode(dark);
        for (const char* tab : { "basic", "all", "rgb" }) {
            openTab(tab);
            // The tabs differ in size, so the picker is fitted to each before it is grabbed.
            picker.adjustSize();
            const QImage shot = picker.grab().toImage();
            // 32 px larger than the shot, which leaves a 16 px frame of the popover colour on
            // every side.
            QImage framed(shot.size() + QSize(32, 32), QImage::Format_ARGB32);
            framed.fill(themeColors(dark).popover);
            // The temporary painter ends with this statement, so the image is free to be stored on
            // the next.
            QPainter(&framed).drawImage(16, 16, shot);
            shots.append(framed);
            // A coarse check that the tab has drawn something: a blank picture has too few
            // colours.
            EXPECT_GE(testing::distinctColors(shot, 10), 10) << tab;
        }
    }
    Theme::instance().apply(false);
    int width = 0, height = 0;
    for (const QImage& s : shots) {
        width = std::max(width, s.width());
        height = std::max(height, s.height());
    }
    // Each cell is as large as the largest shot. Columns are tabs and rows are themes: shot 4
    // lands in column 1, row 1, the "all" tab in dark.
    QImage sheet(width * 3, height * 2, QImage::Format_ARGB32);
    sheet.fill(Qt::gray);
    QPainter p(&sheet);
    for (int i = 0; i < shots.size(); ++i)
        p.drawImage((i % 3) * width, (i / 3) * height, shots[i]);
    // Painting is finished before the image is saved.
    p.end();
    EXPECT_TRUE(sheet.save(QStringLiteral(QT_TESTCASE_BUILDDIR "/color-picker.png")));
}

} // namespace
} // namespace brivo::ui
