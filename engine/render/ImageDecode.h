#pragma once

// Limits that every picture decoded from outside data goes through: images inside
// documents, and images chosen, dropped or pasted.

#include <QByteArray>
#include <QString>

class QImageReader;

namespace brivo {

// The most memory a decoder may take for one picture.
inline constexpr int IMAGE_DECODE_LIMIT_MB = 256;

// Why the bytes must not reach a decoder, or an empty text. A PNG whose part claims more
// bytes than the data holds makes the decoder reserve that much (hundreds of megabytes for
// a file of a few hundred bytes) before it finds out.
QString imageDataDamage(const QByteArray& bytes);

// Whether a picture of this many pixels fits the decode limit.
bool fitsDecodeLimit(qint64 width, qint64 height);

// Applies the decode limit to a reader.
void limitImageReader(QImageReader& reader);

// Outside picture bytes as a decoder may read them.
struct PictureBytes {
    QByteArray bytes;
    // The reader's format for the bytes; empty: found from them.
    QByteArray format;
    // Why nothing may be decoded, or an empty text.
    QString refusal;
};

// Every decode of outside picture bytes starts here: damaged PNG parts are refused, SVG
// pictures lose their outside references (svgWithoutOutsideReferences) and compressed
// SVG is refused, as it could not be cleaned.
PictureBytes preparePicture(const QByteArray& bytes);

} // namespace brivo
