/*
 * Screens picture bytes before they are decoded. preparePicture checks the part lengths of a PNG,
 * then asks the reader for the format, and returns either bytes to decode or a refusal; SVG bytes
 * are replaced by a copy without outside references. The memory limit is separate: callers apply
 * it through fitsDecodeLimit and limitImageReader.
 */
#include "engine/render/ImageDecode.h"

#include "engine/render/SvgPicture.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

namespace brivo {

QString imageDataDamage(const QByteArray& bytes)
{
    static constexpr char signature[] = "\x89PNG\r\n\x1a\n";
    constexpr qsizetype signatureSize = sizeof(signature) - 1;
    if (!bytes.startsWith(QByteArrayView(signature, signatureSize)))
        return {};
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype size = bytes.size();
    // Each part: a 4-byte length, a 4-byte type, the data, a 4-byte checksum.
    qsizetype at = signatureSize;
    while (size - at >= 8) {
        const quint32 length = qFromBigEndian<quint32>(data + at);
        // In a file of 100 bytes, a part starting at 8 can hold at most 80 bytes of data, as 12 go
        // to length, type and checksum.
        if (length > quint32(size - at - 12))
            return QStringLiteral("the file is damaged (a part claims %1 bytes, more than the file holds)")
                .arg(length);
        const bool end = bytes.mid(at + 4, 4) == "IEND";
        at += 12 + qsizetype(length);
        if (end)
            break;
    }
    return {};
}

// 8192 by 8192 pixels take exactly 256 MB and pass; one more column does not.
bool fitsDecodeLimit(qint64 width, qint64 height)
{
    // Four bytes a pixel, as the decoders hold them.
    return width > 0 && height > 0 && width * height * 4 <= qint64(IMAGE_DECODE_LIMIT_MB) * 1024 * 1024;
}

void limitImageReader(QImageReader& reader)
{
    // A static setting in Qt 6, so it holds for every reader in the program.
    reader.setAllocationLimit(IMAGE_DECODE_LIMIT_MB);
}

PictureBytes preparePicture(const QByteArray& bytes)
{
    if (QString damage = imageDataDamage(bytes); !damage.isEmpty())
        return { {}, {}, std::move(damage) };
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    // The same choice of reader as the decode that follows would make.
    const QByteArray format = QImageReader(&buffer).format();
    if (format == "svgz")
        return { {}, {}, QStringLiteral("compressed SVG pictures are not supported") };
    if (format != "svg")
        return { bytes, {}, {} };
    std::optional<QByteArray> clean = svgWithoutOutsideReferences(bytes);
    if (!clean)
        return { {}, {}, QStringLiteral("not a valid SVG picture") };
    return { std::move(*clean), "svg", {} };
}

} // namespace brivo
