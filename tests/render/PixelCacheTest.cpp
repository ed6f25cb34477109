#include "engine/render/PixelCache.h"

#include "engine/render/QPainterContext2D.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <vector>

using namespace brivo;

namespace {

// A few antialiased figures at fractional places, painted through context.
void drawFigures(Context2D& c)
{
    c.setFillStyle("#3366cc80");
    c.beginPath();
    c.arc(20.3, 15.7, 9.2, 0, 6.283);
    c.fill();
    c.setStrokeStyle("#c02020");
    c.setLineWidth(1.6);
    c.beginPath();
    c.moveTo(3.25, 4.5);
    c.bezierCurveTo(12.1, 30.2, 25.7, -2.4, 37.9, 22.6);
    c.stroke();
}

struct Cache {
    PixelCache cache { 1 << 20 };
    QImage none;
    QPainterContext2D context { none };
    const QImage* paint(const void* key, const QTransform& t, QPoint& at, QRect rect = QRect(0, 0, 48, 36))
    {
        return cache.paint(
            key, t, t.mapRect(rect), context,
            [&] {
                drawFigures(context);
                return true;
            },
            at);
    }
};

QImage transparent(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

// Kept pixels copied to their place are the pixels painting there gives,
// after any move by whole pixels; a fraction of a pixel or another scale
// needs them painted again.
TEST(PixelCache, CopiesArePaintingsAfterWholePixelMovesOnly)
{
    Cache c;
    const int key = 0;
    const QTransform painted = QTransform::fromScale(1.5, 1.5) * QTransform::fromTranslate(10.375, 7.625);
    QPoint at;
    ASSERT_TRUE(c.paint(&key, painted, at));
    struct Case {
        QTransform transform;
        bool kept;
    };
    const Case cases[] = {
        { painted, true },
        { painted * QTransform::fromTranslate(13, -4), true },
        { painted * QTransform::fromTranslate(-9, 131), true },
        { painted * QTransform::fromTranslate(0.5, 0), false },
        { painted * QTransform::fromTranslate(0, 0.25), false },
        { QTransform::fromScale(2, 2) * QTransform::fromTranslate(10.375, 7.625), false },
        { painted * QTransform().rotate(10), false },
    };
    for (const Case& k : cases) {
        const QImage* pixels = c.cache.find(&key, k.transform, at);
        ASSERT_EQ(pixels != nullptr, k.kept) << k.transform.dx() << "," << k.transform.dy();
        if (!pixels)
            continue;
        QImage direct = transparent(300, 200), copied = transparent(300, 200);
        {
            QPainterContext2D context(direct);
            context.setTransform(k.transform);
            drawFigures(context);
            QPainterContext2D target(copied);
            target.blit(*pixels, at);
        }
        EXPECT_EQ(direct, copied) << k.transform.dx() << "," << k.transform.dy();
        QImage empty = transparent(300, 200);
        EXPECT_NE(direct, empty);
    }
}

// Over its budget the cache lets go of what was used longest ago, never of
// what the frame in progress uses; a drawing larger than the cap is not kept.
TEST(PixelCache, TheBudgetLetsTheLeastRecentlyUsedGo)
{
    Cache c;
    const QTransform t = QTransform::fromTranslate(0.5, 0.5);
    int keys[4];
    QPoint at;
    ASSERT_TRUE(c.paint(&keys[0], t, at));
    const size_t one = c.cache.bytes();
    c.cache.setBudget(3 * one);
    c.cache.nextFrame();
    ASSERT_TRUE(c.paint(&keys[1], t, at));
    ASSERT_TRUE(c.paint(&keys[2], t, at));
    c.cache.nextFrame();
    // keys[0] is used again: keys[1] is now the one used longest ago.
    ASSERT_TRUE(c.cache.find(&keys[0], t, at));
    ASSERT_TRUE(c.paint(&keys[3], t, at));
    EXPECT_EQ(c.cache.size(), 3u);
    EXPECT_FALSE(c.cache.find(&keys[1], t, at));
    EXPECT_TRUE(c.cache.find(&keys[2], t, at));
    // Everything kept is in this frame's use: no room for another.
    EXPECT_TRUE(c.cache.find(&keys[3], t, at));
    EXPECT_FALSE(c.paint(&keys[1], t, at));
    EXPECT_LE(c.cache.bytes(), 3 * one);
    c.cache.setBudget(one);
    EXPECT_EQ(c.cache.size(), 1u);
    c.cache.setBudget(size_t(1) << 30);
    EXPECT_FALSE(c.paint(&keys[1], t, at, QRect(0, 0, 1000, 1000)));
    EXPECT_FALSE(c.cache.find(&keys[1], t, at));
    c.cache.erase(&keys[0]);
    c.cache.erase(&keys[2]);
    c.cache.erase(&keys[3]);
    EXPECT_EQ(c.cache.bytes(), 0u);
}

// A drawing of a few pixels in a larger box is kept as those pixels: the image it was
// painted on, with the paint engine that image keeps, is let go of.
TEST(PixelCache, ASmallDrawingKeepsLittleMoreThanItsInk)
{
    Cache c;
    c.cache.setBudget(std::size_t(1) << 30);
    constexpr int count = 2000;
    std::vector<int> keys(count);
    const QTransform t = QTransform::fromTranslate(0.5, 0.5);
    const auto heap = [] {
        const struct mallinfo2 info = mallinfo2();
        return double(info.uordblks + info.hblkhd);
    };
    const double before = heap();
    for (int& key : keys) {
        QPoint at;
        const QImage* pixels = c.cache.paint(
            &key, t, QRect(0, 0, 48, 36), c.context,
            [&] {
                c.context.setFillStyle("#c02020");
                c.context.fillRect(10, 10, 3, 2);
                return true;
            },
            at);
        ASSERT_TRUE(pixels);
        EXPECT_LE(pixels->width() * pixels->height(), 4 * 3);
    }
    const double perDrawing = (heap() - before) / count;
    // The box's pixels alone would be 48 x 36 x 4 bytes.
    EXPECT_LT(perDrawing, 1024) << "bytes a kept drawing holds";
}
