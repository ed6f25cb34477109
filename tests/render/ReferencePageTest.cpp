// One page of every figure, plain and hand-drawn, compared with the committed
// reference picture. Set BRIVO_UPDATE_REFERENCE=1 to rewrite the picture.
#include "PixelHelpers.h"
#include "engine/render/MemoCanvas.h"
#include "engine/render/ThemeColorVariables.h"

#include <QImageReader>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace brivo;

namespace {

// The size is part of the reference: a picture of other dimensions fails before any pixel is
// compared.
constexpr int kWidth = 720;
constexpr int kHeight = 480;

// Records one row of figures in a single style. Seed and style are the same for the whole row, and
// the styles stay set on the recorder afterwards.
void recordRow(MemoCanvas& m, double top, double roughness, const std::string& fillStyle, double seed)
{
    m.roughness = roughness;
    m.fillStyle = fillStyle;
    m.strokeWidth = 2;
    m.strokeColor = "$blue10";
    m.fillColor = "$red9";
    double x = 10;
    // Hands out the left edge for a figure of width w and moves on by w plus a gap of 10: the
    // first call returns 10, the second 80. The widths used here end the last figure at 710, just
    // inside the page.
    auto next = [&](double w) {
        double left = x;
        x += w + 10;
        return left;
    };
    double l = next(60);
    m.line(l, top, l + 60, top + 60, seed);
    l = next(60);
    m.rect(l, top, l + 60, top + 60, seed);
    l = next(60);
    m.roundRect(l, top, l + 60, top + 60, Radii(12), seed);
    l = next(70);
    m.ellipse(l, top, l + 70, top + 60, seed);
    l = next(60);
    m.polyline({ { l, top + 60 }, { l + 20, top }, { l + 40, top + 60 }, { l + 60, top } }, seed);
    l = next(60);
    m.curve({ { l, top + 50 }, { l + 20, top }, { l + 60, top + 20 }, { l + 40, top + 60 } }, seed);
    l = next(60);
    m.polygon({ { l + 30, top }, { l + 60, top + 60 }, { l, top + 60 } }, seed);
    l = next(60);
    m.arc(l + 30, top + 30, 30, 200, 80, seed);
    l = next(60);
    m.path({ { "M", { l, top + 60 } }, { "L", { l + 30, top } }, { "Q", { l + 60, top, l + 60, top + 30 } },
               { "A", { 30, 30, 0, 0, 1, l, top + 60 } }, { "Z", {} } },
        seed);
    l = next(60);
    m.strokePattern = { 2, 2 };
    m.strokeRect(l, top, l + 60, top + 60, seed);
    // Without this reset the dashes would carry over into the next row and the freehand strokes.
    m.strokePattern = {};
}

QImage renderPage()
{
    test::Surface s(kWidth, kHeight);
    s.canvas.colorVariables = ThemeColorVariables::light();
    s.canvas.fillColor = "$background";
    s.canvas.fillRect(0, 0, kWidth, kHeight);
    MemoCanvas m;
    m.setCanvas(&s.canvas);
    // Rows are 80 apart and figures 60 high, which leaves 20 between them for rough lines that
    // stray outside their box.
    recordRow(m, 10, 0, "solid", 11);
    recordRow(m, 90, 0, "hachure", 12);
    recordRow(m, 170, 1.5, "solid", 13);
    recordRow(m, 250, 1.5, "hachure", 14);
    recordRow(m, 330, 2.5, "cross-hatch", 15);
    Path pen;
    for (int i = 0; i <= 40; ++i)
        pen.push_back({ 10 + i * 8.0, 430 + 20 * std::sin(i * 0.3) });
    m.strokeColor = "$grass9";
    m.strokeWidth = 8;
    m.strokeFreehand(pen, 0.6, 0.3, 0.3);
    m.alpha = 0.5;
    m.strokeWidth = 16;
    m.strokeColor = "$yellow9";
    m.strokeFreehand({ { 360, 430 }, { 500, 440 }, { 560, 420 } });
    // Alpha is taken into each op as it is recorded, so it goes back to 1 before the image, which
    // would otherwise be half transparent.
    m.alpha = 1;
    QImage pixels(8, 8, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pixels.setPixelColor(x, y, (x + y) % 2 ? QColor("#8e4ec6") : QColor("#ffe629"));
    m.drawImage(std::make_shared<CanvasImage>(std::move(pixels)), 600, 410, 60, 60, Radii(12));
    // The replay comes after the background and before the line below, and this order decides what
    // covers what.
    m.draw(s.canvas);
    // An orthogonal line with rounded corners is drawn straight on the canvas.
    s.canvas.strokeColor = "$slate9";
    s.canvas.strokeWidth = 2;
    s.canvas.roundRectLine({ { 680, 20 }, { 680, 120 }, { 710, 120 }, { 710, 200 }, { 680, 200 } });
    return s.image().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST(ReferencePage, EveryFigureMatchesThePicture)
{
    QImage page = renderPage();
    QString path = QString(BRIVO_TEST_DATA) + "/figures.png";
    // Being set is enough; the value is not looked at, so even 0 rewrites the picture. The test
    // then reports itself as skipped, since nothing was compared.
    if (std::getenv("BRIVO_UPDATE_REFERENCE")) {
        ASSERT_TRUE(page.save(path, "PNG"));
        GTEST_SKIP() << "reference written";
    }
    QImage reference(path);
    ASSERT_FALSE(reference.isNull()) << path.toStdString();
    reference = reference.convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(reference.size(), page.size());
    // Antialiasing may differ a little between Qt builds: a few pixels may
    // differ much, the rest only slightly.
    long long differing = 0;
    double total = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            QRgb a = page.pixel(x, y), b = reference.pixel(x, y);
            // The distance between two pixels is that of their worst channel, so a strong change
            // in one channel is not averaged away by the others.
            int d = std::max({ std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b)) });
            total += d;
            differing += d > 64 ? 1 : 0;
        }
    double pixels = double(page.width()) * page.height();
    // The page has 345600 pixels, so at most 691 may differ by more than 64. The mean limit below
    // catches a slight shift spread over the whole page, which this count would miss.
    EXPECT_LT(differing / pixels, 0.002);
    EXPECT_LT(total / pixels, 1.0);
}

TEST(ReferencePage, RenderingIsRepeatable)
{
    // Each call builds its own surface and recording, and the rows use fixed seeds, so the images
    // must be equal to the last bit, with no tolerance.
    EXPECT_EQ(renderPage(), renderPage());
}
