#pragma once

// Reading picture files for image shapes: SVG kept whole, every other type
// decoded, scaled down to fit and encoded again.

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>

namespace brivo {

// A file chosen, dropped or pasted: its bytes, or a path to read them from.
struct ImageFile {
    QByteArray bytes;
    QString path;
    QString name;
    // Empty: found from the name and the contents.
    QString mimeType;

    static ImageFile fromPath(const QString& path);
    static ImageFile fromBytes(QByteArray bytes, const QString& name, const QString& mimeType = {});
};

// Each given value replaces the loader's default for it.
struct ImageResizeOptions {
    std::optional<double> quality;
    std::optional<double> maxWidth;
    std::optional<double> maxHeight;
};

struct LoadedImage {
    std::string dataUrl;
    int width = 0;
    int height = 0;
};

inline constexpr double IMAGE_DEFAULT_QUALITY = 0.7;
inline constexpr double IMAGE_DEFAULT_MAX_SIZE = 800;
// Larger pictures are refused before they are decoded.
inline constexpr double IMAGE_MAX_PIXELS = 100'000'000;

// Fails with brivo::Error when the file cannot be read or decoded, or is
// larger than IMAGE_MAX_PIXELS.
LoadedImage loadImageFile(const ImageFile& file, const ImageResizeOptions& options = {});

// "data:" + type + ";base64," + the bytes.
std::string toDataUrl(const QByteArray& bytes, const QString& mimeType);

} // namespace brivo
