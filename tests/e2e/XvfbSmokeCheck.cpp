// The checks of xvfb-smoke.sh, run by the script inside its X server: a screenshot of the
// program's window and the document the program saved. Skipped anywhere else.

#include "Program.h"
#include "engine/render/CssColor.h"
#include "engine/render/ThemeColorVariables.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <gtest/gtest.h>

namespace brivo::e2e {
namespace {

QString setting(const char* name)
{
    return qEnvironmentVariable(name);
}

TEST(XvfbSmokeCheck, WindowShowsTheRectangleAndTheDocumentHoldsIt)
{
    const QString window = setting("BRIVO_SMOKE_WINDOW");
    if (window.isEmpty())
        GTEST_SKIP() << "run by xvfb-smoke.sh on its X server";
    ui::testing::ensureApplication();
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QImage shot = screen->grabWindow(WId(window.toULongLong())).toImage();
    ASSERT_FALSE(shot.isNull()) << "no screenshot of window " << window.toStdString();
    shot.save(setting("BRIVO_SMOKE_SHOT"));
    EXPECT_GE(ui::testing::distinctColors(shot, 6), 6) << "the window is blank";

    // The drag went from one corner to the other, in window pixels.
    const QStringList r = setting("BRIVO_SMOKE_RECT").split(',');
    ASSERT_EQ(r.size(), 4);
    const QRect dragged(QPoint(r[0].toInt(), r[1].toInt()), QPoint(r[2].toInt(), r[3].toInt()));
    const auto stroke = parseCssColor(ThemeColorVariables::light().at("foreground"));
    ASSERT_TRUE(stroke.has_value());
    // Outline pixels in the stroke's colour, a few pixels either side of the dragged edges.
    int onOutline = 0;
    const QRect outer = dragged.adjusted(-4, -4, 4, 4), inner = dragged.adjusted(4, 4, -4, -4);
    for (int y = outer.top(); y <= outer.bottom(); ++y)
        for (int x = outer.left(); x <= outer.right(); ++x) {
            if (inner.contains(x, y) || !shot.rect().contains(x, y))
                continue;
            const QColor c = shot.pixelColor(x, y);
            onOutline += std::abs(c.red() - stroke->red()) < 48 && std::abs(c.green() - stroke->green()) < 48
                && std::abs(c.blue() - stroke->blue()) < 48;
        }
    EXPECT_GT(onOutline, dragged.width() + dragged.height()) << "the rectangle's outline is on screen";

    const Json doc = readDocument(setting("BRIVO_SMOKE_DOCUMENT"));
    ASSERT_FALSE(doc.is_null()) << "the saved document parses";
    const std::vector<Json> shapes = shapesOf(doc);
    ASSERT_EQ(shapes.size(), 1u) << doc.dump();
    EXPECT_EQ(shapes[0].value("type", ""), "Rectangle");
    EXPECT_NEAR(shapes[0].value("width", 0.0), dragged.width(), 12.0);
    EXPECT_NEAR(shapes[0].value("height", 0.0), dragged.height(), 12.0);
}

} // namespace
} // namespace brivo::e2e
