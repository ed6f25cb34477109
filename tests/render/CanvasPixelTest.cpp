#include "PixelHelpers.h"
#include "engine/render/Context2D.h"

#include <gtest/gtest.h>

using namespace brivo;
using namespace brivo::test;

TEST(CanvasPixels, StrokedAndFilledRectangles)
{
    Surface a(20, 20), b(20, 20);
    for (Surface* s : { &a, &b }) {
        s->canvas.strokeColor = "#ff0000";
        s->canvas.strokeWidth = 2;
        s->canvas.fillColor = "#0000ff";
    }
    a.canvas.fillRect(6, 6, 14, 14).strokeRect(5, 5, 15, 15);
    b.canvas.fillRect(14, 14, 6, 6).strokeRect(15, 15, 5, 5); // corners in the other order
    const QImage& img = a.image();
    EXPECT_EQ(img, b.image());
    EXPECT_EQ(QColor(img.pixel(5, 10)), QColor(255, 0, 0)); // on the left edge
    EXPECT_EQ(QColor(img.pixel(10, 5)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(img.pixel(10, 10)), QColor(0, 0, 255)); // inside, filled
    EXPECT_EQ(alphaAt(img, 2, 2), 0);
    EXPECT_EQ(alphaAt(img, 10, 2), 0);
    // The fill covers whole pixels exactly: 6..13 filled, 14 not (the stroke
    // at 15 reaches back to 14 only).
    EXPECT_EQ(alphaAt(img, 6, 6), 255);
    EXPECT_EQ(QColor(img.pixel(13, 13)), QColor(0, 0, 255));
}

TEST(CanvasPixels, Ellipse)
{
    Surface s(40, 20);
    s.canvas.fillColor = "#00ff00";
    s.canvas.strokeWidth = 0;
    s.canvas.fillEllipse(0, 0, 40, 20);
    const QImage& img = s.image();
    EXPECT_EQ(alphaAt(img, 20, 10), 255);
    EXPECT_EQ(alphaAt(img, 2, 10), 255);
    EXPECT_EQ(alphaAt(img, 20, 1), 255);
    EXPECT_EQ(alphaAt(img, 1, 1), 0);
    EXPECT_EQ(alphaAt(img, 38, 18), 0);
    // Point (x, y) is inside when (x/20 - 1)^2 + (y/10 - 1)^2 < 1.
    EXPECT_EQ(alphaAt(img, 3, 2), 0);
    EXPECT_EQ(alphaAt(img, 10, 4), 255);
}

TEST(CanvasPixels, RoundRectWithOverLargeRadiiIsNotClamped)
{
    // Radii larger than half the box are used as given: the corner arcs
    // overshoot, so the figure differs from one with clamped radii.
    Surface big(60, 60), clamped(60, 60);
    for (Surface* s : { &big, &clamped }) {
        s->canvas.fillColor = "#000000";
        s->canvas.strokeWidth = 0;
    }
    big.canvas.fillRoundRect(10, 10, 50, 50, 30);
    clamped.canvas.fillRoundRect(10, 10, 50, 50, 20);
    const QImage& img = big.image();
    EXPECT_NE(img, clamped.image());
    EXPECT_FALSE(isBlank(img));
    // Nothing outside the box's reach of the arcs, and symmetric about the
    // diagonal.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_NEAR(alphaAt(img, x, y), alphaAt(img, y, x), 2) << x << "," << y;
}

TEST(CanvasPixels, DashLengthsAreAbsolute)
{
    // Pattern [3, 4] at width 2 dashes 6 on, 8 off; the round caps add one
    // width to each dash and take it from each gap.
    Surface s(80, 20);
    s.canvas.strokeColor = "#000000";
    s.canvas.strokeWidth = 2;
    s.canvas.strokePattern = { 3, 4 };
    s.canvas.line(0, 10, 80, 10);
    auto runs = runsInRow(s.image(), 10);
    ASSERT_GE(runs.size(), 4u);
    for (size_t i = 1; i + 1 < runs.size(); ++i) {
        EXPECT_NEAR(runs[i].second, 8, 1) << i;
        EXPECT_NEAR(runs[i + 1].first - runs[i].first, 14, 1) << i;
    }
}

TEST(CanvasPixels, TransparentColourPaintsNothing)
{
    Surface s(10, 10);
    s.canvas.fillColor = "#ffffff00";
    s.canvas.strokeColor = "#ffffff00";
    s.canvas.rect(0, 0, 10, 10).ellipse(0, 0, 10, 10);
    s.canvas.colorVariables["background"] = "#ffffff00";
    s.canvas.fillColor = "$background";
    s.canvas.fillRect(0, 0, 10, 10);
    EXPECT_TRUE(isBlank(s.image()));
}

TEST(CanvasPixels, InvalidValuesAreIgnored)
{
    Surface s(10, 10);
    s.canvas.fillColor = "#00ff00";
    s.canvas.fillRect(0, 0, 10, 10);
    s.canvas.fillColor = "not a colour"; // keeps the green
    s.canvas.fillRect(0, 0, 5, 5);
    const QImage& img = s.image();
    EXPECT_EQ(QColor(img.pixel(2, 2)), QColor(0, 255, 0));
}

TEST(CanvasPixels, HandDrawnRectangleFollowsTheSeed)
{
    auto draw = [](double seed) {
        Surface s(60, 60);
        s.canvas.roughness = 2;
        s.canvas.strokeWidth = 2;
        s.canvas.strokeRect(10, 10, 50, 50, seed);
        return s.image().copy();
    };
    QImage first = draw(7);
    EXPECT_FALSE(isBlank(first));
    EXPECT_EQ(first, draw(7));
    EXPECT_NE(first, draw(8));
    EXPECT_EQ(draw(-1.5e12), draw(-1.5e12)); // unreduced hash values
}

TEST(CanvasPixels, HachureGapAtTheCanvasDefaults)
{
    // Direct canvas fills hatch at four stroke widths; rows cut the
    // lines at gap / sin(41 degrees).
    for (double width : { 1.0, 2.0 }) {
        Surface s(240, 60);
        s.canvas.fillStyle = "hachure";
        s.canvas.fillColor = "#000000";
        s.canvas.strokeWidth = width;
        s.canvas.fillRect(0, 0, 240, 60);
        auto runs = runsInRow(s.image(), 30, 40);
        ASSERT_GE(runs.size(), 10u);
        double period = double(runs.back().first - runs.front().first) / double(runs.size() - 1);
        EXPECT_NEAR(period, 4 * width / std::sin(41 * M_PI / 180), 0.3) << width;
    }
}

TEST(CanvasPixels, FillArcFollowsTheAngleRule)
{
    auto fill = [](double a, double b) {
        Surface s(40, 40);
        s.canvas.fillColor = "#000000";
        s.canvas.strokeWidth = 0;
        s.canvas.fillArc(20, 20, 15, a, b);
        return s.image().copy();
    };
    QImage right = fill(-90, 90);
    EXPECT_EQ(right, fill(270, 90));
    EXPECT_EQ(alphaAt(right, 30, 20), 255); // right half
    EXPECT_EQ(alphaAt(right, 10, 20), 0);
    EXPECT_TRUE(isBlank(fill(0, 360)));
    EXPECT_TRUE(isBlank(fill(0, 0)));
}

TEST(CanvasPixels, StrokeArcOfAFullTurnIsACircle)
{
    Surface s(40, 40);
    s.canvas.strokeWidth = 2;
    s.canvas.strokeArc(20, 20, 15, 0, 360);
    const QImage& img = s.image();
    EXPECT_TRUE(painted(img, 20, 5));
    EXPECT_TRUE(painted(img, 5, 20));
    EXPECT_TRUE(painted(img, 35, 20));
    EXPECT_TRUE(painted(img, 20, 35));
}

TEST(CanvasPixels, ZeroStrokeWidthPaintsNothingInEitherMode)
{
    for (double roughness : { 0.0, 2.0 }) {
        Surface s(20, 20);
        s.canvas.strokeWidth = 0;
        s.canvas.roughness = roughness;
        s.canvas.strokeRect(2, 2, 18, 18).line(0, 0, 20, 20).strokeEllipse(2, 2, 18, 18);
        EXPECT_TRUE(isBlank(s.image())) << roughness;
    }
}

TEST(CanvasPixels, CurveIsStrokedOnce)
{
    // At alpha 0.5 a curve through three points is no darker than a
    // polyline, so it is painted in one stroke.
    Surface s(60, 60);
    s.canvas.alpha = 0.5;
    s.canvas.strokeWidth = 4;
    s.canvas.strokeCurve({ { 5, 30 }, { 30, 10 }, { 55, 30 } });
    int maxAlpha = 0;
    const QImage& img = s.image();
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            maxAlpha = std::max(maxAlpha, alphaAt(img, x, y));
    EXPECT_NEAR(maxAlpha, 128, 2);
}
