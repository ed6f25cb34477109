/*
 * Turns encoded pictures or raw pixels into QImage objects and keeps them behind handles.
 * from_bytes, from_path and new each end by storing an ImageResource and answering its number;
 * rgba and size look that number up again. imageFromJson gives other code the same decoding and
 * handle lookup for a single JSON value. Input that cannot be used ends in a CommandError, before
 * any handle is made.
 */
#include "host/services/ImageService.h"

#include "host/services/FsScope.h"
#include "host/services/ServiceSupport.h"

#include <QBuffer>
#include <QImageReader>

namespace brivo::host {

namespace {
// An SVG picture opens the files its images and style sheets name, past the scope.
void refuseSvg(QImageReader& reader)
{
    // Asked before read(), while no picture has been decoded yet. Data of an unknown kind gives an
    // empty format, passes here and fails at read().
    const QByteArray format = reader.format();
    if (format == "svg" || format == "svgz")
        throw CommandError("Could not decode the image: SVG pictures are not supported");
}

QImage decode(QByteArray bytes)
{
    // The buffer works directly on `bytes`, which has to outlive the reader.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    refuseSvg(reader);
    QImage image = reader.read();
    if (image.isNull())
        throw CommandError("Could not decode the image: unknown or damaged format");
    return image;
}

QImage fromRgba(const Json& value)
{
    auto width = numberArg(value, "width");
    auto height = numberArg(value, "height");
    if (!width || !height || *width <= 0 || *height <= 0)
        throw CommandError("an image needs a positive `width` and `height`");
    QByteArray rgba = bytesFromJson(objectMember(value, "rgba"));
    const qint64 w = qint64(*width), h = qint64(*height);
    // The limits are tested first, so the product stays within 64 bits and the line length w * 4
    // within an int. A 2 x 3 image needs exactly 24 bytes.
    if (w > 65535 || h > 65535 || qint64(rgba.size()) != w * h * 4)
        throw CommandError("the `rgba` data does not hold width * height * 4 bytes");
    QImage image(reinterpret_cast<const uchar*>(rgba.constData()), int(w), int(h), int(w * 4),
        QImage::Format_RGBA8888);
    // The image above only borrows the memory of `rgba`, which is freed on return; copy() gives
    // the result its own pixels.
    return image.copy();
}

// The result shares its pixels with the stored image until one of them is changed, so it stays
// usable after the handle is closed.
QImage fromHandle(int rid)
{
    auto resource = ResourceHandles::get<ImageResource>(rid);
    if (!resource)
        throw CommandError("no image with handle " + std::to_string(rid));
    return resource->image;
}

int ridOf(const Json& args)
{
    auto rid = numberArg(args, "rid");
    if (!rid)
        throw CommandError("missing required argument `rid`");
    return int(*rid);
}
} // namespace

// In an object `rid` wins over `rgba`, and `rgba` over `bytes`. A bare whole number is a handle,
// while a bare array is encoded file data and not pixels.
QImage imageFromJson(const Json& value)
{
    if (value.is_number_integer())
        return fromHandle(value.get<int>());
    if (value.is_object()) {
        if (auto rid = numberArg(value, "rid"))
            return fromHandle(int(*rid));
        if (value.contains("rgba"))
            return fromRgba(value);
        if (value.contains("bytes"))
            return decode(bytesFromJson(value["bytes"]));
    }
    if (value.is_binary() || value.is_array() || value.is_string())
        return decode(bytesFromJson(value));
    throw CommandError("missing image: give a handle, encoded bytes or {rgba, width, height}");
}

ImageService::ImageService(std::shared_ptr<FsScope> scope)
    : m_scope(std::move(scope))
{ }

void ImageService::invoke(const std::string& command, const Json& args, Responder respond)
{
    // The lambda captures by reference, so it has to run before invoke returns.
    answerLater(respond, [&]() -> Json {
        if (command == "from_bytes")
            return ResourceHandles::add(
                std::make_shared<ImageResource>(decode(bytesFromJson(objectMember(args, "bytes")))));
        if (command == "from_path") {
            // The reader opens the resolved path that check returns; the error below quotes the
            // path as the caller wrote it.
            auto path = m_scope->check(toQString(requireString(args, "path")));
            QImageReader reader(QString::fromStdU16String(path.generic_u16string()));
            refuseSvg(reader);
            QImage image = reader.read();
            if (image.isNull())
                throw CommandError("Could not read the image \"" + requireString(args, "path") + "\"");
            return ResourceHandles::add(std::make_shared<ImageResource>(image));
        }
        if (command == "new")
            return ResourceHandles::add(std::make_shared<ImageResource>(fromRgba(args)));
        if (command == "rgba") {
            // Decoded images come in many pixel layouts; this one fixes the byte order to R, G, B,
            // A.
            QImage image = fromHandle(ridOf(args)).convertToFormat(QImage::Format_RGBA8888);
            QByteArray bytes;
            bytes.reserve(qsizetype(image.width()) * image.height() * 4);
            // Copies exactly width * 4 bytes from each row, top to bottom, so the rows follow each
            // other without gaps. A 2 x 3 image gives three runs of 8 bytes, 24 in all, which is
            // the form "new" accepts.
            for (int y = 0; y < image.height(); ++y)
                bytes.append(
                    reinterpret_cast<const char*>(image.constScanLine(y)), qsizetype(image.width()) * 4);
            return bytesToJson(bytes);
        }
        if (command == "size") {
            QImage image = fromHandle(ridOf(args));
            return Json { { "width", image.width() }, { "height", image.height() } };
        }
        throw CommandError(unknownCommand(name(), command));
    });
}

} // namespace brivo::host
