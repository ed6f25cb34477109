#include "engine/editor/manipulators/ControlPoint.h"

#include "engine/render/Canvas.h"
#include "engine/render/CanvasElement.h"

#include <QImage>
#include <gtest/gtest.h>

namespace brivo::test {
namespace {

TEST(ControlPointTest, HitSquaresReachEightScreenPixelsAndTurnWithTheHandle)
{
    struct Case {
        double px;
        Point probe;
        double angle;
        bool hit;
    };
    const Point handle { 100, 100 };
    const Case cases[] = {
        { 1, { 107.9, 107.9 }, 0, true },
        { 1, { 108.1, 100 }, 0, false },
        { 2, { 115.9, 115.9 }, 0, true },
        { 2, { 116.1, 100 }, 0, false },
        // Turned by 45 degrees, the square reaches 8 * sqrt(2) along the axes but not its old corners.
        { 1, { 111, 100 }, 45, true },
        { 1, { 107.5, 107.5 }, 45, false },
        { 2, { 122, 100 }, 45, true },
    };
    for (const Case& c : cases) {
        RasterElement element(10, 10);
        Canvas canvas(element, c.px, c.px);
        EXPECT_EQ(hitTestControlPoint(canvas, c.probe, handle, c.angle), c.hit)
            << "px " << c.px << " at " << c.probe[0] << "," << c.probe[1] << " angle " << c.angle;
    }
}

// The painted extent of a handle along the row through its centre.
std::pair<int, int> paintedSpan(const QImage& image, int y)
{
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x) {
        if (qAlpha(image.pixel(x, y)) > 127) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return { first, last };
}

TEST(ControlPointTest, HandlesKeepTheirScreenSizeAtEveryPixelRatio)
{
    // Painted width through the centre: 8 screen pixels, plus the 1.5-pixel stroke where there is one.
    struct Case {
        ControlPointType type;
        double screenWidth;
    };
    const Case cases[] = {
        { ControlPointType::RECT, 9.5 },
        { ControlPointType::CIRCLE, 9.5 },
        { ControlPointType::RECT_WITH_PLUS, 9.5 },
        { ControlPointType::CIRCLE_WITH_PLUS, 9.5 },
        { ControlPointType::FILLED_CIRCLE, 8 },
        { ControlPointType::FILLED_CIRCLE_WITH_OUTERLINE, 13.5 },
    };
    for (const Case& c : cases) {
        for (double px : { 1.0, 2.0 }) {
            RasterElement element(64, 64);
            Canvas canvas(element, px, px);
            drawControlPoint(canvas, { 32, 32 }, c.type);
            auto [first, last] = paintedSpan(element.image(), 32);
            EXPECT_NEAR(last - first + 1, c.screenWidth * px, 1.5) << int(c.type) << " px " << px;
            EXPECT_NEAR((first + last + 1) / 2.0, 32, 1) << int(c.type) << " px " << px;
        }
    }
}

TEST(ControlPointTest, TurnedHandlesAreDrawnTurned)
{
    RasterElement element(64, 64);
    Canvas canvas(element, 2, 2);
    drawControlPoint(canvas, { 32, 32 }, ControlPointType::RECT, 45);
    const QImage& image = element.image();
    // A diamond: the old corner is empty, the tip on the axis is painted.
    EXPECT_EQ(qAlpha(image.pixel(32 + 9, 32 - 9)), 0);
    EXPECT_GT(qAlpha(image.pixel(32 + 10, 32)), 127);
}

} // namespace
} // namespace brivo::test
