#include "app/ui/palettes/ColorSwatch.h"

#include "app/ui/palettes/ColorValue.h"
#include "app/ui/theme/ThemeTokens.h"
#include "tests/ui/UiTestApp.h"

#include <QTest>
#include <gtest/gtest.h>

namespace brivo::ui {
namespace {

// The swatch alone on a transparent image, without a window background.
QImage shotOf(ColorSwatch& s)
{
    QImage image(s.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    s.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Channels within 3 of each other, whatever the coverage of an anti-aliased edge.
void expectRgbNear(const QColor& actual, const QColor& expected)
{
    EXPECT_NEAR(actual.red(), expected.red(), 3) << actual.name().toStdString();
    EXPECT_NEAR(actual.green(), expected.green(), 3) << actual.name().toStdString();
    EXPECT_NEAR(actual.blue(), expected.blue(), 3) << actual.name().toStdString();
}

TEST(ColorSwatch, DarkModeResolvesTokensWithTheDarkTable)
{
    testing::ensureApplication();
    ColorSwatch fg, bg;
    fg.setValue("$foreground");
    bg.setValue("$background");
    bg.setRadius(0); // a straight edge, so the border's pixels are the border's colour
    for (ColorSwatch* s : { &fg, &bg })
        s->setDarkMode(true);
    EXPECT_EQ(shotOf(fg).pixelColor(10, 10), QColor(Qt::white));
    const QImage dark = shotOf(bg);
    EXPECT_EQ(dark.pixelColor(10, 10), QColor(Qt::black));
    // The thin border keeps the black swatch visible on a dark panel.
    expectRgbNear(dark.pixelColor(10, 0), fixedColors().neutral600);
    bg.setDarkMode(false);
    const QImage light = shotOf(bg);
    EXPECT_EQ(light.pixelColor(10, 10), QColor(Qt::white));
    expectRgbNear(light.pixelColor(10, 0), fixedColors().neutral300);
    // A plain colour is the same in both themes and has no border.
    ColorSwatch plain;
    plain.setValue("#336699");
    plain.setDarkMode(true);
    expectRgbNear(shotOf(plain).pixelColor(10, 0), QColor("#336699"));
}

TEST(ColorSwatch, TransparentShowsTheGreyCheckerboard)
{
    testing::ensureApplication();
    ColorSwatch s;
    s.setValue("$transparent");
    const QImage shot = shotOf(s);
    // 4 px squares: grey at a quarter opacity alternating with nothing.
    const QColor grey = shot.pixelColor(5, 5);
    const QColor clear = shot.pixelColor(9, 5);
    EXPECT_EQ(grey.red(), 0x7f);
    EXPECT_NEAR(grey.alpha(), 64, 2);
    EXPECT_EQ(clear.alpha(), 0);
    EXPECT_EQ(shot.pixelColor(9, 9), grey);
    EXPECT_EQ(shot.pixelColor(13, 9), clear);
}

TEST(ColorSwatch, RingModeDrawsOnlyAThreePixelRingAndClickReportsTheValue)
{
    testing::ensureApplication();
    ColorSwatch s;
    s.setValue("$red9");
    s.setBorder(true);
    const QImage shot = shotOf(s);
    EXPECT_EQ(shot.pixelColor(10, 10).alpha(), 0);
    expectRgbNear(shot.pixelColor(10, 1), resolveColorValue("$red9", false));
    EXPECT_EQ(shot.pixelColor(10, 4).alpha(), 0);

    // The icon form, as a quick-colour toggle shows it.
    const QImage icon = ColorSwatch::icon("$red9", false, 16, true)
                            .pixmap(16, 16)
                            .toImage()
                            .convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(icon.pixelColor(8, 8).alpha(), 0);
    expectRgbNear(icon.pixelColor(8, 1), resolveColorValue("$red9", false));

    QString clicked;
    s.onClick = [&](const QString& v) { clicked = v; };
    s.show();
    QTest::mouseClick(&s, Qt::LeftButton);
    EXPECT_EQ(clicked, "$red9");
}

} // namespace
} // namespace brivo::ui
