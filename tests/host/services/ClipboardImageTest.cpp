/*
 * Passes pictures between the image and clipboard services by numeric handle, and checks the
 * pixels on the system clipboard as well as in the replies. The service objects are built
 * separately and are not given each other, yet a handle made by one is accepted by the others, so
 * handles live outside any single service. The remaining tests feed in malformed input and SVG
 * data, which must end in an error reply.
 */
#include "ServiceTestSupport.h"
#include "host/services/ClipboardService.h"
#include "host/services/FsScope.h"
#include "host/services/ImageService.h"
#include "host/services/ResourcesService.h"
#include "tests/OutsidePictures.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <gtest/gtest.h>

using namespace brivo::host;

namespace {

// Encodes in memory. The buffer has to be open for writing before save, and the format is named
// because there is no file suffix to take it from.
QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Width and height differ so that swapping them would show. The colours vary by position and stay
// within a byte: red reaches 6 * 30 = 180 and green 4 * 50 = 200. Full alpha avoids rounding
// losses from premultiplied formats.
QImage sample()
{
    QImage image(7, 5, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor(x * 30, y * 50, 200, 255));
    return image;
}

// Turns bytes into a JSON array of numbers from 0 to 255. Without the cast, a platform with signed
// char would send the first PNG byte, 137, as -119.
Json asNumbers(const QByteArray& bytes)
{
    Json list = Json::array();
    for (char c : bytes)
        list.push_back(int(static_cast<unsigned char>(c)));
    return list;
}

TEST(ClipboardImage, ImageWrittenAndReadBack)
{
    test::TempHome home;
    ImageService images(std::make_shared<FsScope>());
    ClipboardService clipboard;
    ResourcesService resources;

    // The copy command: image "from_bytes" with the encoded bytes, then clipboard "write_image".
    test::Answer made = test::call(images, "from_bytes", { { "bytes", asNumbers(pngBytes(sample())) } });
    ASSERT_TRUE(made.reply.ok) << made.reply.errorText();
    ASSERT_FALSE(made.synchronous);
    const int rid = made.reply.value;
    EXPECT_EQ(test::call(images, "size", { { "rid", rid } }).reply.value,
        (Json { { "width", 7 }, { "height", 5 } }));

    test::Answer written = test::call(clipboard, "write_image", { { "image", rid } });
    ASSERT_TRUE(written.reply.ok) << written.reply.errorText();
    // QImage equality also compares the pixel format, so the clipboard's image is converted to the
    // sample's format first.
    QImage onClipboard = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(onClipboard, sample());

    test::Answer read = test::call(clipboard, "read_image");
    ASSERT_TRUE(read.reply.ok) << read.reply.errorText();
    Json rgba = test::call(images, "rgba", { { "rid", read.reply.value } }).reply.value;
    ASSERT_TRUE(rgba.is_binary());
    // Four bytes per pixel, row by row, make 7 * 5 * 4 = 140. Pixel (3, 0) starts at byte 12, with
    // red 3 * 30 = 90 there and blue 200 at byte 14.
    ASSERT_EQ(rgba.get_binary().size(), 7u * 5u * 4u);
    EXPECT_EQ(rgba.get_binary()[4 * 3 + 0], 90); // red of pixel (3, 0)
    EXPECT_EQ(rgba.get_binary()[4 * 3 + 2], 200);

    // Handles end with resources|close.
    EXPECT_TRUE(test::call(resources, "close", { { "rid", rid } }).reply.ok);
    // A closed handle is unknown to the image service too, and closing it a second time is an
    // error rather than a silent success.
    EXPECT_FALSE(test::call(images, "size", { { "rid", rid } }).reply.ok);
    EXPECT_FALSE(test::call(resources, "close", { { "rid", rid } }).reply.ok);
}

TEST(ClipboardImage, TextAndBadInput)
{
    test::TempHome home;
    ImageService images(std::make_shared<FsScope>());
    ClipboardService clipboard;
    // The text has characters outside ASCII, so a wrong encoding on either way through the
    // clipboard would change it.
    ASSERT_TRUE(test::call(clipboard, "write_text", { { "text", "grüße" } }).reply.ok);
    EXPECT_EQ(test::call(clipboard, "read_text").reply.value, "grüße");

    // The first array holds valid bytes that are no picture; the second holds 999, which does not
    // fit in a byte. After them come a handle this test never obtained, and two bytes for a 3 by 3
    // picture that needs 3 * 3 * 4 = 36.
    EXPECT_FALSE(test::call(images, "from_bytes", { { "bytes", Json::array({ 1, 2, 3 }) } }).reply.ok);
    EXPECT_FALSE(test::call(images, "from_bytes", { { "bytes", Json::array({ 1, 999 }) } }).reply.ok);
    EXPECT_FALSE(test::call(clipboard, "write_image", { { "image", 123456 } }).reply.ok);
    EXPECT_FALSE(
        test::call(images, "new", { { "rgba", Json::array({ 1, 2 }) }, { "width", 3 }, { "height", 3 } })
            .reply.ok);
    // The smallest matching case: one pixel, four bytes, opaque red.
    test::Answer raw = test::call(
        images, "new", { { "rgba", Json::array({ 255, 0, 0, 255 }) }, { "width", 1 }, { "height", 1 } });
    ASSERT_TRUE(raw.reply.ok);
    ASSERT_TRUE(test::call(clipboard, "write_image", { { "image", raw.reply.value } }).reply.ok);
    EXPECT_EQ(QGuiApplication::clipboard()->image().pixelColor(0, 0), QColor(255, 0, 0));
    // The command is called as plain "clear", but its error must name it in full with the plugin
    // prefix.
    EXPECT_NE(test::call(clipboard, "clear").reply.errorText().find("plugin:clipboard-manager|clear"),
        std::string::npos);
    // Images from files obey the file-system scope.
    EXPECT_FALSE(test::call(images, "from_path", { { "path", "/etc/hostname" } }).reply.ok);
}

TEST(ClipboardImage, SvgPicturesAreRefusedBeforeTheyOpenWhatTheyName)
{
    test::TempHome home;
    brivo::testing::OutsideFiles files;
    auto scope = std::make_shared<FsScope>();
    // The file is admitted beforehand, so from_path gets past the scope and the error compared
    // below comes from decoding.
    scope->allowFile(files.path("picture.svg"));
    ImageService images(scope);
    for (const auto& c : files.cases()) {
        SCOPED_TRACE(c.name);
        const test::Answer bytes = test::call(images, "from_bytes", { { "bytes", asNumbers(c.svg) } });
        EXPECT_EQ(bytes.reply.errorText(), "Could not decode the image: SVG pictures are not supported");
        // The same file is rewritten for each case; opening it with WriteOnly drops the previous
        // content. It must be closed before from_path so that the buffered bytes have reached the
        // file.
        QFile file(files.path("picture.svg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.svg);
        file.close();
        const test::Answer path
            = test::call(images, "from_path", { { "path", files.path("picture.svg").toStdString() } });
        EXPECT_EQ(path.reply.errorText(), "Could not decode the image: SVG pictures are not supported");
    }
    // Checked after the loop, so it covers every case by both routes, bytes and path.
    EXPECT_FALSE(files.pipeOpened());
}

} // namespace
