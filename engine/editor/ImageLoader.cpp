/*
 * Turns a picture file into a data URL with its pixel size. The bytes are fetched and a type
 * settled first, since the type picks the path: SVG is checked and kept as vector text, while
 * anything else is decoded, shrunk to the bounds and encoded again even when its size did not
 * change. Pixel limits are tested before decoding where the size is known by then, and again
 * afterwards. Failures are thrown as Error with the picture's display name, and no state is kept
 * between calls.
 */
#include "engine/editor/ImageLoader.h"

#include "engine/model/core.h"
#include "engine/render/ImageDecode.h"
#include "engine/render/SvgPicture.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeDatabase>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>

namespace brivo {

namespace {

const char* SVG_TYPE = "image/svg+xml";

QString displayName(const ImageFile& file)
{
    if (!file.name.isEmpty())
        return file.name;
    return QFileInfo(file.path).fileName();
}

QByteArray readBytes(const ImageFile& file)
{
    // Bytes in memory win over the path; with no path, even empty bytes go on to the later steps.
    if (file.path.isEmpty() || !file.bytes.isEmpty())
        return file.bytes;
    QFile in(file.path);
    if (!in.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read image \"%1\": %2")
                        .arg(displayName(file), in.errorString())
                        .toStdString());
    return in.readAll();
}

QString mimeTypeOf(const ImageFile& file, const QByteArray& bytes)
{
    // A given type is taken without looking at the contents, and it decides both the SVG branch
    // and the output format.
    if (!file.mimeType.isEmpty())
        return file.mimeType;
    QMimeDatabase db;
    QString name = file.name.isEmpty() ? file.path : file.name;
    return db.mimeTypeForFileNameAndData(name, bytes).name();
}

void checkPixelCount(const ImageFile& file, double width, double height)
{
    // Multiplied as doubles, so large sides cannot overflow an int. The limit itself passes: 10000
    // x 10000 is exactly 100,000,000 and is accepted.
    if (width * height > IMAGE_MAX_PIXELS)
        throw Error(QStringLiteral("Image \"%1\" is too large: %2 x %3 pixels, more than 100 megapixels")
                        .arg(displayName(file))
                        .arg(width)
                        .arg(height)
                        .toStdString());
}

LoadedImage loadSvg(const ImageFile& file, const QByteArray& bytes)
{
    // The picture enters the document without what it named outside itself, and as it
    // was when it named nothing.
    bool removed = false;
    const std::optional<QByteArray> clean = svgWithoutOutsideReferences(bytes, &removed);
    QSvgRenderer renderer(clean.value_or(QByteArray()));
    QSize size = renderer.defaultSize();
    if (!clean || !renderer.isValid() || size.isEmpty())
        throw Error(QStringLiteral("Cannot load image \"%1\": not a valid SVG picture")
                        .arg(displayName(file))
                        .toStdString());
    // The resize options do not reach SVG, so its default size is reported unscaled and only the
    // pixel limit applies.
    checkPixelCount(file, size.width(), size.height());
    return { toDataUrl(removed ? *clean : bytes, SVG_TYPE), size.width(), size.height() };
}

// Fits within the bounds with the aspect ratio kept; never enlarges.
QSize fittedSize(QSize size, double maxWidth, double maxHeight)
{
    // 1600 x 1200 in 800 x 800 gives scale 0.5 and so 800 x 600. A bound of zero or less sets no
    // limit on that side.
    double scale = 1;
    if (maxWidth > 0 && size.width() > maxWidth)
        scale = std::min(scale, maxWidth / size.width());
    if (maxHeight > 0 && size.height() > maxHeight)
        scale = std::min(scale, maxHeight / size.height());
    if (scale >= 1)
        return size;
    // Rounded half up, with at least one pixel: 4000 x 1 scaled by 0.2 would otherwise get a
    // height of 0.
    return { std::max(1, int(std::floor(size.width() * scale + 0.5))),
        std::max(1, int(std::floor(size.height() * scale + 0.5))) };
}

// The writer's format for the type; PNG for a type no writer encodes.
QByteArray writerFormat(QString& mimeType)
{
    if (QImageWriter::supportedMimeTypes().contains(mimeType.toLatin1())) {
        const QList<QByteArray> formats = QImageWriter::imageFormatsForMimeType(mimeType.toLatin1());
        if (!formats.isEmpty())
            return formats.first();
    }
    // The caller's type is changed along with the format, so the data URL names what was really
    // encoded.
    mimeType = QStringLiteral("image/png");
    return "png";
}

} // namespace

// Nothing is read here; the file is opened when loadImageFile runs, so a missing path shows up
// only then.
ImageFile ImageFile::fromPath(const QString& path)
{
    ImageFile file;
    file.path = path;
    file.name = QFileInfo(path).fileName();
    return file;
}

ImageFile ImageFile::fromBytes(QByteArray bytes, const QString& name, const QString& mimeType)
{
    ImageFile file;
    file.bytes = std::move(bytes);
    file.name = name;
    file.mimeType = mimeType;
    return file;
}

std::string toDataUrl(const QByteArray& bytes, const QString& mimeType)
{
    return "data:" + mimeType.toStdString() + ";base64," + bytes.toBase64().toStdString();
}

LoadedImage loadImageFile(const ImageFile& file, const ImageResizeOptions& options)
{
    QByteArray bytes = readBytes(file);
    QString type = mimeTypeOf(file, bytes);
    if (type == SVG_TYPE)
        return loadSvg(file, bytes);

    double quality = options.quality.value_or(IMAGE_DEFAULT_QUALITY);
    double maxWidth = options.maxWidth.value_or(IMAGE_DEFAULT_MAX_SIZE);
    double maxHeight = options.maxHeight.value_or(IMAGE_DEFAULT_MAX_SIZE);

    PictureBytes picture = preparePicture(bytes);
    if (!picture.refusal.isEmpty())
        throw Error(QStringLiteral("Cannot load image \"%1\": %2")
                        .arg(displayName(file), picture.refusal)
                        .toStdString());
    QBuffer buffer(&picture.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, picture.format);
    limitImageReader(reader);
    // read() turns the picture as its metadata asks, while size() gives the sides before the turn.
    // So scaling in the decoder is limited to pictures without a transformation: a quarter turn
    // would set the bounds against the wrong sides.
    reader.setAutoTransform(true);
    QSize natural = reader.size();
    // A format may not tell its size before decoding; the check after read() covers that case.
    if (natural.isValid()) {
        checkPixelCount(file, natural.width(), natural.height());
        QSize decoded = natural;
        // Readers that can decode at a smaller size spare the full-size buffer.
        if (reader.transformation() == QImageIOHandler::TransformationNone
            && reader.supportsOption(QImageIOHandler::ScaledSize)) {
            QSize target = fittedSize(natural, maxWidth, maxHeight);
            if (target != natural) {
                reader.setScaledSize(target);
                decoded = target;
            }
        }
        // The decoder would refuse it with no reason given.
        if (!fitsDecodeLimit(decoded.width(), decoded.height()))
            throw Error(QStringLiteral("Image \"%1\" is too large: %2 x %3 pixels, more than %4 MB to decode")
                            .arg(displayName(file))
                            .arg(natural.width())
                            .arg(natural.height())
                            .arg(IMAGE_DECODE_LIMIT_MB)
                            .toStdString());
    }
    QImage image = reader.read();
    if (image.isNull())
        throw Error(QStringLiteral("Cannot load image \"%1\": %2")
                        .arg(displayName(file), reader.errorString())
                        .toStdString());
    checkPixelCount(file, image.width(), image.height());

    // Changes nothing when the decoder already scaled; otherwise it works on the turned picture,
    // so the bounds meet the final sides.
    QSize target = fittedSize(image.size(), maxWidth, maxHeight);
    if (target != image.size())
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    QString outType = type;
    QByteArray format = writerFormat(outType);
    if (outType == "image/jpeg") {
        // JPEG has no alpha channel, so transparent parts are laid over white first.
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        image = flat;
    }

    QByteArray encoded;
    QBuffer out(&encoded);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, format);
    // 0.7 becomes 70, and values outside 0 to 1 are clamped. Other formats keep the writer's own
    // setting, as Qt takes quality for compression effort with PNG.
    if (outType == "image/jpeg" || outType == "image/webp")
        writer.setQuality(std::clamp(int(std::floor(quality * 100 + 0.5)), 0, 100));
    if (!writer.write(image))
        throw Error(QStringLiteral("Cannot load image \"%1\": %2")
                        .arg(displayName(file), writer.errorString())
                        .toStdString());
    return { toDataUrl(encoded, outType), image.width(), image.height() };
}

} // namespace brivo
