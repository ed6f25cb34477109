/*
 * Checks that image files become data URLs of the right type and size, and that bad files are
 * refused with a message naming them. The tests build their pictures in memory, mostly through
 * Qt's writers, pass them to loadImageFile, and decode the resulting address again to compare it
 * with the reported size. Damaged or oversized files are assembled byte by byte, so that a tiny
 * file can announce a huge picture. Those tests look at the exact reason given and, in one case,
 * at the process's peak memory.
 */
#include "engine/editor/ImageLoader.h"

#include "engine/model/core.h"
#include "engine/render/shapes/ShapeRecording.h"
#include "tests/editor/EditorTestEnv.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace brivo::test {
namespace {

// Bitwise CRC-32 as PNG uses it, lowest bit first. The register starts as all ones and is inverted
// at the end; a reader that verifies checksums would reject a chunk without this.
quint32 crc32Of(const QByteArray& bytes)
{
    quint32 crc = 0xffffffff;
    for (char c : bytes) {
        // The cast matters where char is signed: a byte such as 0x89 would otherwise be extended
        // to 0xffffff89 and disturb the upper bits.
        crc ^= quint8(c);
        // The mask 0 - (crc & 1) is all ones when the lowest bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

// A PNG chunk with its checksum; `claimed` replaces the length written in front of it.
QByteArray pngChunk(const char* type, const QByteArray& data, std::optional<quint32> claimed = {})
{
    QByteArray chunk;
    const quint32 length = claimed.value_or(quint32(data.size()));
    // PNG stores numbers with the highest byte first, hence the shifts from 24 down to 0.
    for (int shift : { 24, 16, 8, 0 })
        chunk += char((length >> shift) & 0xff);
    const QByteArray body = QByteArray(type) + data;
    chunk += body;
    // The checksum covers the type and the data but not the length, so a chunk with a false length
    // still has a checksum that matches its real content.
    const quint32 crc = crc32Of(body);
    for (int shift : { 24, 16, 8, 0 })
        chunk += char((crc >> shift) & 0xff);
    return chunk;
}

// A 900 x 20 picture whose text chunk claims about 620 MB: a few hundred bytes in all.
QByteArray pngWithDamagedText()
{
    QByteArray header;
    for (quint32 v : { 900u, 20u })
        for (int shift : { 24, 16, 8, 0 })
            header += char((v >> shift) & 0xff);
    // The explicit length keeps the zero bytes, at which a plain string literal would end. The
    // values describe RGB with 8 bits per channel, which is why a row below has three bytes per
    // pixel.
    header += QByteArray("\x08\x02\x00\x00\x00", 5);
    QByteArray rows;
    // A row starts with its filter byte, 0 for none, so the data is 20 * (1 + 2700) = 54020 bytes
    // before compression. Equal pixels shrink that to very little.
    for (int y = 0; y < 20; ++y)
        rows += '\0' + QByteArray(900 * 3, '\x40');
    // qCompress writes the length before the zlib stream.
    const QByteArray packed = qCompress(rows, 9).mid(4);
    // The text chunk holds 13 bytes but claims 0x25000000 = 620756992, the number the error
    // message must repeat.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header)
        + pngChunk("tEXt", QByteArray("Comment\0hello", 13), 0x25000000) + pngChunk("IDAT", packed)
        + pngChunk("IEND", {});
}

long peakMemoryKb()
{
    // This is a high-water mark that never falls, in kilobytes on Linux. A difference between two
    // calls shows only growth beyond the earlier peak, so memory reserved and freed in between is
    // still seen.
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

class ImageLoaderTest : public ::testing::Test {
protected:
    void SetUp() override { ensureWidgetApplication(); }

    static QByteArray encode(const QImage& image, const char* format, int quality = -1)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        writer.setQuality(quality);
        // A failed write is reported with EXPECT because gtest's ASSERT macros cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
        return bytes;
    }

    static QImage gradient(int w, int h)
    {
        QImage image(w, h, QImage::Format_RGB32);
        // The colour changes across both axes, so the picture has real content to compress and a
        // shifted or flipped copy would not compare equal.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, 128));
        return image;
    }

    // The type and the decoded picture of a data address.
    static std::pair<std::string, QImage> decode(const std::string& dataUrl)
    {
        size_t comma = dataUrl.find(',');
        EXPECT_NE(comma, std::string::npos);
        std::string header = dataUrl.substr(0, comma);
        EXPECT_EQ(header.substr(header.size() - 7), ";base64");
        // Removes "data:" (5 characters) in front and ";base64" (7) behind, 12 together:
        // "data:image/png;base64" has 21 characters and leaves the 9 of "image/png".
        std::string type = header.substr(5, header.size() - 12);
        QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(dataUrl.substr(comma + 1)));
        return { type, QImage::fromData(bytes) };
    }

    static std::string errorOf(const ImageFile& file)
    {
        // Returns an empty string when the file loads. Only Error is caught, so an exception of
        // another kind fails the test.
        try {
            loadImageFile(file);
        } catch (const Error& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(ImageLoaderTest, LargeJpegIsScaledToTheLimits)
{
    QByteArray jpeg = encode(gradient(4000, 3000), "jpeg", 90);
    struct Case {
        ImageResizeOptions options;
        int width, height;
    } cases[] = {
        { {}, 800, 600 },
        { { 1.0, 1600, 1600 }, 1600, 1200 },
        { { std::nullopt, 1000, 2000 }, 1000, 750 },
        { { std::nullopt, 5000, 300 }, 400, 300 },
    };
    // The tighter side decides and the proportions are kept: within 1000 x 2000 the factors are
    // 0.25 and 0.67, giving 1000 x 750; within 5000 x 300 the height's 0.1 gives 400 x 300. The
    // first case shows the default limits.
    for (const Case& c : cases) {
        LoadedImage loaded = loadImageFile(ImageFile::fromBytes(jpeg, "photo.jpg"), c.options);
        EXPECT_EQ(loaded.width, c.width);
        EXPECT_EQ(loaded.height, c.height);
        auto [type, image] = decode(loaded.dataUrl);
        EXPECT_EQ(type, "image/jpeg");
        EXPECT_EQ(image.size(), QSize(c.width, c.height));
    }
}

TEST_F(ImageLoaderTest, JpegIsCompositedOnWhite)
{
    QImage clear(40, 20, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    QByteArray png = encode(clear, "png");
    // Declared as JPEG, so it is written as one: transparency becomes white.
    LoadedImage loaded = loadImageFile(ImageFile::fromBytes(png, "clear.jpg", "image/jpeg"));
    auto [type, image] = decode(loaded.dataUrl);
    EXPECT_EQ(type, "image/jpeg");
    // JPEG is lossy, so the middle pixel is only required to be close to 255.
    QColor pixel = image.pixelColor(20, 10);
    EXPECT_GT(pixel.red(), 250);
    EXPECT_GT(pixel.green(), 250);
    EXPECT_GT(pixel.blue(), 250);
}

TEST_F(ImageLoaderTest, SmallPngKeepsItsSizeAndPixels)
{
    QImage source = gradient(300, 200).convertToFormat(QImage::Format_ARGB32);
    // A translucent pixel reveals a lossy path: stored premultiplied, red 10 at alpha 40 becomes 2
    // and reads back as about 13.
    source.setPixel(5, 5, qRgba(10, 20, 30, 40));
    QTemporaryDir dir;
    QString path = dir.filePath("small.png");
    ASSERT_TRUE(source.save(path));
    LoadedImage loaded = loadImageFile(ImageFile::fromPath(path));
    EXPECT_EQ(loaded.width, 300);
    EXPECT_EQ(loaded.height, 200);
    auto [type, image] = decode(loaded.dataUrl);
    EXPECT_EQ(type, "image/png");
    EXPECT_EQ(image.convertToFormat(QImage::Format_ARGB32), source);
}

TEST_F(ImageLoaderTest, SvgIsKeptWholeAtItsOwnSize)
{
    QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="1200" height="900">)"
                     R"(<rect width="1200" height="900" fill="red"/></svg>)";
    LoadedImage loaded = loadImageFile(ImageFile::fromBytes(svg, "big.svg"));
    EXPECT_EQ(loaded.width, 1200); // never scaled, even above the limits
    EXPECT_EQ(loaded.height, 900);
    // The address holds the source bytes unchanged, not a re-encoded drawing.
    EXPECT_EQ(loaded.dataUrl, "data:image/svg+xml;base64," + svg.toBase64().toStdString());
}

TEST_F(ImageLoaderTest, WebpKeepsItsType)
{
    // WebP support is a Qt plugin, so its absence is reported here and not as a puzzling encode
    // failure.
    ASSERT_TRUE(QImageWriter::supportedMimeTypes().contains("image/webp"));
    QByteArray webp = encode(gradient(1000, 500), "webp", 80);
    LoadedImage loaded = loadImageFile(ImageFile::fromBytes(webp, "wide.webp"));
    EXPECT_EQ(loaded.width, 800);
    EXPECT_EQ(loaded.height, 400);
    auto [type, image] = decode(loaded.dataUrl);
    EXPECT_EQ(type, "image/webp");
    EXPECT_EQ(image.size(), QSize(800, 400));
}

TEST_F(ImageLoaderTest, TypeWithoutWriterBecomesPng)
{
    // No writer encodes GIF.
    QByteArray png = encode(gradient(30, 30), "png");
    // The bytes are PNG and only the declared type says GIF, so the output type follows the
    // declaration until no writer is found for it.
    LoadedImage loaded = loadImageFile(ImageFile::fromBytes(png, "anim.gif", "image/gif"));
    auto [type, image] = decode(loaded.dataUrl);
    EXPECT_EQ(type, "image/png");
    EXPECT_EQ(image.size(), QSize(30, 30));
}

TEST_F(ImageLoaderTest, FailuresNameTheFile)
{
    QByteArray png = encode(gradient(64, 64), "png");
    // The first third keeps the PNG signature, so the file is recognised but ends too early.
    QByteArray damaged = png.left(png.size() / 3);
    EXPECT_NE(errorOf(ImageFile::fromBytes(damaged, "cut.png")).find("Cannot load image \"cut.png\""),
        std::string::npos);
    EXPECT_NE(
        errorOf(ImageFile::fromBytes("not a picture", "notes.png")).find("Cannot load image \"notes.png\""),
        std::string::npos);
    EXPECT_NE(errorOf(ImageFile::fromBytes("<svg", "bad.svg")).find("Cannot load image \"bad.svg\""),
        std::string::npos);
    // A file that cannot be opened says "read" where undecodable content says "load", and the
    // message has the file name without its folder.
    EXPECT_NE(errorOf(ImageFile::fromPath("/nonexistent/gone.png")).find("Cannot read image \"gone.png\""),
        std::string::npos);
}

TEST_F(ImageLoaderTest, MoreThanOneHundredMegapixelsIsRefusedBeforeDecoding)
{
    // A BMP header announcing 20000 x 6000 with no pixel data behind it.
    QByteArray bmp(54, '\0');
    // Writes n bytes of v with the lowest first, the order BMP uses; 6000 in four bytes becomes 70
    // 17 00 00 in hexadecimal.
    auto put = [&](int at, quint32 v, int n) {
        for (int i = 0; i < n; ++i)
            bmp[at + i] = char((v >> (8 * i)) & 0xff);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    // File size and pixel offset are both 54, the 14-byte file header plus the 40-byte information
    // header, so the pixels would begin exactly where the file ends.
    put(2, 54, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, 20000, 4);
    put(22, 6000, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    QBuffer header(&bmp);
    // Makes sure that Qt can read the header, so the refusal below comes from the 120 megapixels
    // and not from a header that failed to parse.
    ASSERT_EQ(QImageReader(&header).size(), QSize(20000, 6000));
    std::string bmpError = errorOf(ImageFile::fromBytes(bmp, "huge.bmp"));
    EXPECT_EQ(bmpError, "Image \"huge.bmp\" is too large: 20000 x 6000 pixels, more than 100 megapixels");

    // The same limit holds for SVG, although it is never scaled.
    QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20000" height="6000"/>)";
    EXPECT_NE(
        errorOf(ImageFile::fromBytes(svg, "huge.svg")).find("more than 100 megapixels"), std::string::npos);
}

TEST_F(ImageLoaderTest, DamagedPngIsRefusedWithItsReasonBeforeTheDecoderReservesMemory)
{
    const QByteArray png = pngWithDamagedText();
    ASSERT_LT(png.size(), 400);
    // Must be read before the first load, or memory reserved by it would already be part of the
    // starting value.
    const long before = peakMemoryKb();
    const std::string error = errorOf(ImageFile::fromBytes(png, "badge.png"));
    EXPECT_EQ(error,
        "Cannot load image \"badge.png\": the file is damaged (a part claims 620756992 bytes, more than the "
        "file "
        "holds)");
    // The same picture inside a document is not decoded either.
    auto inDocument = decodeDataUrlImage(toDataUrl(png, "image/png"));
    ASSERT_TRUE(inDocument);
    EXPECT_FALSE(inDocument->isComplete());
    // Checked before the intact picture is loaded, so that decode is not counted. The bound of 100
    // MB lies far below the 620 MB claimed.
    EXPECT_LT(peakMemoryKb() - before, 100 * 1024) << "kilobytes reserved for a few hundred bytes";

    // The undamaged picture loads.
    QByteArray fine = png;
    // Builds the damaged chunk again to find it in the file; its replacement states the true
    // length of 13.
    const QByteArray text = pngChunk("tEXt", QByteArray("Comment\0hello", 13), 0x25000000);
    fine.replace(fine.indexOf(text), text.size(), pngChunk("tEXt", QByteArray("Comment\0hello", 13)));
    LoadedImage loaded = loadImageFile(ImageFile::fromBytes(fine, "badge.png"));
    EXPECT_EQ(loaded.width, 800);
    // 900 x 20 is scaled by 800 / 900, and 17.8 is rounded to 18.
    EXPECT_EQ(loaded.height, 18);
}

TEST_F(ImageLoaderTest, PictureBeyondTheDecodeLimitIsRefusedWithItsReason)
{
    // A BMP header announcing 10000 x 8000 (80 megapixels, 320 MB decoded) and no pixels.
    QByteArray bmp(54, '\0');
    auto put = [&](int at, quint32 v, int n) {
        for (int i = 0; i < n; ++i)
            bmp[at + i] = char((v >> (8 * i)) & 0xff);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put(2, 54, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, 10000, 4);
    put(22, 8000, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    // 80 megapixels pass the pixel limit, so only the memory limit can refuse this. At the file's
    // 3 bytes per pixel it would be 240 MB and fit; the decoded 4 bytes per pixel make it 320 MB.
    EXPECT_EQ(errorOf(ImageFile::fromBytes(bmp, "wide.bmp")),
        "Image \"wide.bmp\" is too large: 10000 x 8000 pixels, more than 256 MB to decode");
}

} // namespace
} // namespace brivo::test
