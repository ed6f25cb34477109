/*
 * Checks the icon tables and the images drawn from them by rendering icons to QImage and
 * inspecting their pixels. Two small measures do most of the work: the commonest opaque colour,
 * and the number of pixels with any ink. The theme is one shared instance, so each test that
 * applies a theme puts the light one back at its end. Tests that render first make sure the
 * application exists, since QPixmap needs it.
 */
#include "app/ui/icons/Icons.h"

#include "app/ui/icons/IconDrawings.h"
#include "app/ui/kit/Button.h"
#include "app/ui/theme/Theme.h"
#include "tests/ui/UiTestApp.h"

#include <QApplication>
#include <QPainter>
#include <map>
#include <gtest/gtest.h>

namespace brivo::ui::icons {
namespace {

// The colour the icon's opaque pixels mostly have.
QColor inkOf(const QImage& image)
{
    // Only fully opaque pixels are counted, which keeps soft edges out of the vote. On a tie the
    // lowest colour value wins, because the map is sorted and the comparison is strict. An image
    // with no opaque pixel gives black, so a match with black alone does not prove that something
    // was drawn.
    QMap<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 255)
                ++counts[c.rgb()];
        }
    QRgb best = 0;
    int most = 0;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > most)
            most = it.value(), best = it.key();
    return QColor::fromRgb(best);
}

int inkedPixels(const QImage& image)
{
    // Counts faint edge pixels as well as solid ones, so that thin strokes register too.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y).alpha() > 0;
    return n;
}

QStringList allNames()
{
    // Joins the three tables into names that pixmap() accepts; line ends need the "line-end:"
    // prefix. The names in the tables are converted with an explicit length, so they need no
    // terminating zero.
    QStringList names = setIconNames();
    for (const auto& d : ownIcons())
        names << QString::fromLatin1(d.name.data(), static_cast<qsizetype>(d.name.size()));
    for (const auto& d : lineEndIcons())
        names << "line-end:" + QString::fromLatin1(d.name.data(), static_cast<qsizetype>(d.name.size()));
    return names;
}

TEST(Icons, TheTablesAreComplete)
{
    const char* setNames[] = { "x", "check", "chevron-down", "chevron-up", "chevron-right", "external-link",
        "download", "clipboard-copy", "folder-open", "mouse", "move", "mouse-pointer-2", "hand", "eraser",
        "square", "circle", "type", "image", "frame", "pencil", "highlighter", "lock", "lock-open",
        "align-start-vertical", "align-center-vertical", "align-end-vertical",
        "align-horizontal-space-around", "align-start-horizontal", "align-center-horizontal",
        "align-end-horizontal", "align-vertical-space-around", "text-align-start", "text-align-center",
        "text-align-end", "arrow-right-left", "maximize", "square-dashed-top-solid", "minus", "panel-left",
        "panel-left-close", "chevron-left", "square-pen", "arrow-up-down", "ellipsis-vertical", "moon", "sun",
        "settings", "search", "loader-circle", "clock", "heart", "trash-2", "folder", "folder-check",
        "folder-plus", "ban" };
    // Guards the list above: together with the size check on setIconNames(), it makes adding or
    // removing an icon fail here until both agree.
    EXPECT_EQ(std::size(setNames), 56u);
    for (const char* name : setNames)
        EXPECT_TRUE(has(name)) << name;
    EXPECT_EQ(setIconNames().size(), 56);
    EXPECT_EQ(ownIcons().size(), 25u);
    EXPECT_EQ(lineEndIcons().size(), 21u);
    EXPECT_FALSE(has("no-such-icon"));
    // An unknown name gives a null icon rather than an error, so callers can test for it with
    // has() or isNull().
    EXPECT_TRUE(icon("no-such-icon").isNull());
    EXPECT_TRUE(setLicense().contains("ISC"));
}

TEST(Icons, EveryIconRendersAtEverySizeInBothThemes)
{
    testing::ensureApplication();
    for (bool dark : { false, true }) {
        Theme::instance().apply(dark);
        for (const QString& name : allNames())
            for (int size : { 16, 24, 48 }) {
                const QImage image = pixmap(name.toStdString(), size).toImage();
                // The width check stops the test at once, since the ink count below makes sense
                // only for the expected size. The ink threshold grows with the size: more than 8
                // pixels at 16, 12 at 24 and 24 at 48.
                ASSERT_EQ(image.width(), size) << name.toStdString();
                EXPECT_GT(inkedPixels(image), size / 2) << name.toStdString() << " at " << size;
            }
    }
    Theme::instance().apply(false);
}

TEST(Icons, FollowTheGivenColourAndDevicePixelRatio)
{
    testing::ensureApplication();
    const QImage red = pixmap("FillSolidIcon", 24, { QColor(255, 0, 0) }).toImage();
    EXPECT_EQ(inkOf(red), QColor(255, 0, 0));
    // The size is in logical pixels: 16 at a ratio of 2.0 gives a pixmap 32 physical pixels wide.
    const QPixmap hiDpi = pixmap("check", 16, {}, 2.0);
    EXPECT_EQ(hiDpi.width(), 32);
    EXPECT_EQ(hiDpi.devicePixelRatio(), 2.0);
    // A thinner stroke inks fewer pixels; rotation moves them.
    EXPECT_LT(inkedPixels(pixmap("minus", 24, { Qt::black, 1 }).toImage()),
        inkedPixels(pixmap("minus", 24, { Qt::black, 4 }).toImage()));
    // The minus is a horizontal bar through the middle, so it covers (6, 12). Turned by 90 degrees
    // about the centre it leaves that point and covers (12, 6) instead.
    const QImage flat = pixmap("minus", 24, { Qt::black }).toImage();
    const QImage turned = pixmap("minus", 24, { Qt::black, 2, 90 }).toImage();
    EXPECT_GT(flat.pixelColor(6, 12).alpha(), 0);
    EXPECT_EQ(turned.pixelColor(6, 12).alpha(), 0);
    EXPECT_GT(turned.pixelColor(12, 6).alpha(), 0);
}

TEST(Icons, ButtonIconsFollowTheButtonTextColourPerTheme)
{
    testing::ensureApplication();
    for (bool dark : { false, true }) {
        Theme::instance().apply(dark);
        kit::Button button;
        button.setVariant("default");
        button.setIconName("FillSolidIcon");
        // Polishing applies the style to a widget that was never shown; the palette has to be read
        // after it to hold the button's final text colour.
        button.ensurePolished();
        const QColor text = button.palette().color(QPalette::ButtonText);
        EXPECT_EQ(text.rgb(), themeColors(dark).primaryForeground.rgb()) << dark;
        const QImage image = button.icon().pixmap(24).toImage();
        EXPECT_EQ(inkOf(image).rgb(), text.rgb()) << dark;
    }
    Theme::instance().apply(false);
}

// One icon kept across turns of the theme, as widgets keep theirs, drawn
// normal and disabled: each turn gives the colours of that theme.
TEST(Icons, AKeptIconFollowsEveryTurnOfTheTheme)
{
    testing::ensureApplication();
    // Created once, before the loop turns the theme, and never recreated, so a colour fixed at
    // creation would show up as a mismatch.
    const QIcon kept = icon("minus");
    std::map<std::pair<bool, bool>, QImage> first;
    // Each theme comes up twice. The first visit stores an image for the theme and state, and the
    // second must reproduce it exactly, which catches an image left over from the other theme.
    for (const bool dark : { false, true, false, true }) {
        Theme::instance().apply(dark);
        const QColor text = QApplication::palette().color(QPalette::Active, QPalette::ButtonText);
        for (const bool disabled : { false, true }) {
            const QImage image = kept.pixmap(QSize(24, 24), disabled ? QIcon::Disabled : QIcon::Normal).toImage();
            // Only the normal state has to match the palette's text colour. The disabled state is
            // checked by comparing images.
            if (!disabled) {
                EXPECT_EQ(inkOf(image).rgb(), text.rgb()) << dark;
            }
            auto [it, added] = first.try_emplace({ dark, disabled }, image);
            if (!added) {
                EXPECT_EQ(image, it->second) << dark << disabled;
            }
        }
    }
    // The loop has filled all four keys by now, so operator[] finds stored images and does not
    // insert empty ones.
    const QImage light = first[{ false, false }], dark = first[{ true, false }];
    const QImage darkDisabled = first[{ true, true }];
    EXPECT_NE(light, dark);
    EXPECT_NE(dark, darkDisabled);
    Theme::instance().apply(false);
}

TEST(Icons, LogoKeepsItsColoursInTheDarkTheme)
{
    testing::ensureApplication();
    Theme::instance().apply(true);
    const QImage logo = logoPixmap(256).toImage();
    // Each flag stays set once a matching pixel is found. The match is exact, which is why
    // translucent pixels are skipped: edge pixels would not hold the pure colours.
    bool black = false, green = false, yellow = false;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const QColor c = logo.pixelColor(x, y);
            if (c.alpha() < 255)
                continue;
            black = black || c.rgb() == qRgb(0, 0, 0);
            green = green || c.rgb() == QColor("#D6F1DF").rgb();
            yellow = yellow || c.rgb() == QColor("#FFF394").rgb();
        }
    EXPECT_TRUE(black);
    EXPECT_TRUE(green);
    EXPECT_TRUE(yellow);
    EXPECT_EQ(logo.pixelColor(128, 235).rgb(), qRgb(0, 0, 0)); // the stem
    // Without an argument the logo comes at its default width of 832 pixels.
    EXPECT_EQ(logoPixmap().width(), 832);
    Theme::instance().apply(false);
}

TEST(Icons, LineEndsShareAndFallBack)
{
    testing::ensureApplication();
    // Two names that share one drawing must render pixel for pixel the same.
    const QImage plus = pixmap("line-end:plus", 16, { Qt::black, 1.5 }).toImage();
    const QImage one = pixmap("line-end:crowfoot-one", 16, { Qt::black, 1.5 }).toImage();
    EXPECT_EQ(plus, one);
    // An unknown line end falls back to the "flat" drawing, unlike an unknown plain icon name,
    // which gives a null icon.
    EXPECT_EQ(svg("line-end:unknown-type"), svg("line-end:flat"));
    EXPECT_FALSE(lineEndIcon("arrow").isNull());
}

} // namespace
} // namespace brivo::ui::icons
