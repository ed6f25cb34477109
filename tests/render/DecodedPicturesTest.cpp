/*
 * Checks that pictures held as data URLs are decoded only when drawn, at a size suited to the one
 * shown, and that their pixels stay within a shared byte budget. Helpers build a picture of one
 * known colour, draw it through a recording and look at its middle pixel. The budget and the
 * counters are static, so the fixture clears them before each test, and decodes are counted as
 * differences.
 */
#include "engine/render/DecodedPictures.h"

#include "PixelHelpers.h"
#include "engine/render/MemoCanvas.h"
#include "engine/render/export/SvgContext2D.h"
#include "engine/render/shapes/ShapeRecording.h"

#include <QBuffer>
#include <QColor>
#include <QPainter>
#include <QRegularExpression>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace brivo;
using namespace brivo::test;

namespace {

std::string pngDataUrl(const QImage& picture)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return "data:image/png;base64," + png.toBase64().toStdString();
}

// 37 and 360 have no common factor, so no hue repeats for indexes below 360: 9 gives 333 and 10
// wraps round to 10. A picture drawn in place of another therefore shows.
QColor colorOf(int i)
{
    return QColor::fromHsv((i * 37) % 360, 255, 200);
}

// A picture of one colour with a black border a pixel wide, as a document holds it.
std::shared_ptr<const CanvasImage> picture(int i, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    // The temporary painter ends with this statement, so the image is complete when it is encoded
    // on the next line.
    QPainter(&image).fillRect(QRect(QPoint(1, 1), size - QSize(2, 2)), colorOf(i));
    return decodeDataUrlImage(pngDataUrl(image));
}

// Draws the picture `side` device pixels large and tells whether the middle shows its colour.
bool drawnInItsColour(const std::shared_ptr<const CanvasImage>& image, int i, int side)
{
    // Uses only local objects besides the picture and returns its verdict instead of asserting, so
    // worker threads can call it too. The middle lies far from the black border, and the tolerance
    // of 2 allows for rounding.
    Surface s(side, side);
    MemoCanvas memo;
    memo.setCanvas(&s.canvas);
    memo.drawImage(image, 0, 0, side, side);
    memo.draw(s.canvas);
    const QColor seen = s.image().pixelColor(side / 2, side / 2);
    const QColor want = colorOf(i);
    return std::abs(seen.red() - want.red()) <= 2 && std::abs(seen.green() - want.green()) <= 2
        && std::abs(seen.blue() - want.blue()) <= 2;
}

struct DecodedPicturesTest : ::testing::Test {
    void SetUp() override
    {
        // Pixels left by an earlier test go first, so the peak starts again from an empty store.
        DecodedPictures::dropAll();
        DecodedPictures::setBudget(budget);
        DecodedPictures::resetPeak();
    }
    // The budget outlives the fixture, so later tests would otherwise run with the small one.
    void TearDown() override { DecodedPictures::setBudget(DecodedPictures::DEFAULT_BUDGET); }
    // Room for two of the pictures below at full size.
    static constexpr std::size_t budget = std::size_t(9) << 20;
};

} // namespace

TEST_F(DecodedPicturesTest, ManyLargePicturesStayWithinTheBudgetAndComeBackWhenShownAgain)
{
    const QSize size(1000, 1000); // 4 MB each, decoded
    std::vector<std::shared_ptr<const CanvasImage>> pictures;
    for (int i = 0; i < 12; ++i)
        pictures.push_back(picture(i, size));
    const std::size_t decodesBefore = DecodedPictures::decodes();
    for (const auto& p : pictures)
        ASSERT_TRUE(p->isComplete());
    EXPECT_EQ(DecodedPictures::bytes(), 0u) << "nothing is decoded before it is drawn";

    // All of them small, as a zoomed-out view shows them: each decoded at the size shown.
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(drawnInItsColour(pictures[i], i, 100)) << i;
    // An eighth of 1000 is 125, which still covers the 100 pixels shown, while a sixteenth would
    // not. The call is served from what is already decoded, as the count of 12 below confirms.
    EXPECT_EQ(pictures[0]->pixels(QSizeF(100, 100)).size(), QSize(125, 125));
    EXPECT_LE(DecodedPictures::bytes(), 12 * 125 * 125 * 4u);
    EXPECT_EQ(DecodedPictures::decodes() - decodesBefore, 12u);

    // Each at full size in turn: the ones shown longest ago give their pixels back.
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(drawnInItsColour(pictures[i], i, 1000)) << i;
    // Two pictures take 8,000,000 of the 9,437,184 bytes and a third would exceed them. The peak
    // shows that room is made before a decode, not afterwards.
    EXPECT_LE(DecodedPictures::peakBytes(), budget);
    EXPECT_LE(DecodedPictures::bytes(), budget);
    EXPECT_EQ(pictures[11]->pixels(QSizeF(1000, 1000)).size(), size);

    // Back at the first: decoded again, once.
    const std::size_t decodes = DecodedPictures::decodes();
    EXPECT_TRUE(drawnInItsColour(pictures[0], 0, 1000));
    // Half of 1000 would be too small for 600, so the full-size pixels of the previous draw serve
    // here and only one decode is added.
    EXPECT_TRUE(drawnInItsColour(pictures[0], 0, 600));
    EXPECT_EQ(DecodedPictures::decodes(), decodes + 1);
    EXPECT_LE(DecodedPictures::peakBytes(), budget);

    pictures.clear();
    EXPECT_EQ(DecodedPictures::bytes(), 0u) << "pictures no recording holds give their pixels back";
}

TEST_F(DecodedPicturesTest, APictureLargerThanTheBudgetIsShownWithFewerPixels)
{
    // At full size the picture needs 1000 * 800 * 4 = 3,200,000 bytes, about three times this
    // budget.
    DecodedPictures::setBudget(std::size_t(1) << 20);
    const auto large = picture(3, QSize(1000, 800));
    EXPECT_TRUE(drawnInItsColour(large, 3, 1000));
    const QImage pixels = large->pixels(QSizeF(1000, 800));
    EXPECT_LE(std::size_t(pixels.sizeInBytes()), std::size_t(1) << 20);
    // Both sides must shrink alike: 1000 / 800 is 1.25.
    EXPECT_NEAR(double(pixels.width()) / pixels.height(), 1.25, 0.01);
    EXPECT_LE(DecodedPictures::bytes(), std::size_t(1) << 20);
}

TEST_F(DecodedPicturesTest, ThreadsDrawTheSamePicturesAtOnce)
{
    std::vector<std::shared_ptr<const CanvasImage>> pictures;
    for (int i = 0; i < 6; ++i)
        pictures.push_back(picture(i, QSize(600, 400)));
    // The threads only count failures; the expectation is checked on the main thread after the
    // joins.
    std::atomic<int> wrong = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 12; ++round) {
                // Each thread starts at another picture and visits all six twice. Every third
                // round asks for a large size and the others for a small one that differs by
                // thread, so sizes mix on the same pictures.
                const int i = (t + round) % 6;
                if (!drawnInItsColour(pictures[i], i, round % 3 == 0 ? 600 : 60 + 20 * t))
                    ++wrong;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_LE(DecodedPictures::peakBytes(), budget);
}

TEST_F(DecodedPicturesTest, AVectorExportTakesTheWholePicture)
{
    const auto image = picture(5, QSize(64, 48));
    SvgContext2D svg(100, 100);
    // Drawn at an eighth of its size, yet the exported file must embed all 64 by 48 pixels.
    svg.drawImage(*image, 0, 0, 8, 6);
    const std::string text = svg.toSvg();
    const QRegularExpression href("data:image/png;base64,([A-Za-z0-9+/=]+)");
    const auto match = href.match(QString::fromStdString(text));
    ASSERT_TRUE(match.hasMatch()) << text;
    const QImage embedded = QImage::fromData(QByteArray::fromBase64(match.captured(1).toLatin1()));
    EXPECT_EQ(embedded.size(), QSize(64, 48));

    // A raster target takes what it shows, and keeps more while it has them.
    const auto other = picture(6, QSize(64, 48));
    EXPECT_EQ(other->pixels(QSizeF(8, 6)).size(), QSize(8, 6));
    // A quarter of the width, 16, is less than 20, so the half size is taken. A request larger
    // than the picture gets its own size, and a smaller one afterwards keeps the pixels already
    // there.
    EXPECT_EQ(other->pixels(QSizeF(20, 10)).size(), QSize(32, 24));
    EXPECT_EQ(other->pixels(QSizeF(200, 100)).size(), QSize(64, 48));
    EXPECT_EQ(other->pixels(QSizeF(8, 6)).size(), QSize(64, 48));
}

TEST_F(DecodedPicturesTest, PixelsGivenWholeStayOutsideTheBudget)
{
    QImage pixels(300, 200, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::green);
    const CanvasImage image(pixels);
    EXPECT_TRUE(image.isComplete());
    // Pixels handed over directly come back whole whatever size is asked for, and they add nothing
    // to the byte count.
    EXPECT_EQ(image.pixels(QSizeF(10, 10)).size(), QSize(300, 200));
    EXPECT_EQ(DecodedPictures::bytes(), 0u);
    EXPECT_FALSE(CanvasImage(QImage()).isComplete());
}
