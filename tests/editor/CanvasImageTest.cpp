/*
 * Checks that transparentCanvasImage gives an image that compares and paints like a plain, cleared
 * QImage of the same size, and that its pixels live as long as some copy refers to them.
 */
#include "engine/editor/CanvasImage.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace brivo::test {
namespace {

QImage painted(QImage image)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(20, 120, 200, 180));
    p.drawEllipse(QRectF(3.5, 2.5, image.width() - 7, image.height() - 5));
    return image;
}

TEST(CanvasImageTest, StartsTransparentAndPaintsAsAPlainImage)
{
    for (const QSize size : { QSize(1, 1), QSize(37, 5), QSize(1696, 1032), QSize(1024, 512) }) {
        QImage plain(size, QImage::Format_ARGB32_Premultiplied);
        plain.fill(Qt::transparent);
        const QImage image = transparentCanvasImage(size);
        ASSERT_EQ(image.size(), size);
        EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(image, plain) << size.width() << " x " << size.height();
        EXPECT_EQ(painted(transparentCanvasImage(size)), painted(plain))
            << size.width() << " x " << size.height();
    }
    // A width of zero or less gives a null image.
    EXPECT_TRUE(transparentCanvasImage(QSize(0, 300)).isNull());
    EXPECT_TRUE(transparentCanvasImage(QSize(-4, 3)).isNull());
}

TEST(CanvasImageTest, PixelsOutliveTheFirstImageWhileACopyHoldsThem)
{
    QImage copy;
    {
        // The inner scope destroys the first image before the copy is read. QImage shares pixels
        // on assignment, so until the fill both refer to one buffer, which the copy must then keep
        // alive.
        QImage image = transparentCanvasImage(QSize(640, 480));
        image.setPixel(5, 7, qRgba(1, 2, 3, 4));
        copy = image;
        // Painting on one detaches it from the other.
        image.fill(Qt::red);
    }
    EXPECT_EQ(copy.pixel(5, 7), qRgba(1, 2, 3, 4));
    EXPECT_EQ(copy.pixel(600, 400), qRgba(0, 0, 0, 0));
}

} // namespace
} // namespace brivo::test
