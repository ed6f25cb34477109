#pragma once

#include <QByteArray>
#include <QImage>
#include <functional>
#include <optional>
#include <string>

namespace brivo {

class Canvas;
class ExportScene;

inline constexpr double DEFAULT_EXPORT_MARGIN = 8;

struct ExportImageOptions {
    using Hook = std::function<void(Canvas& canvas, double width, double height, const ExportImageOptions&)>;

    double scale = 1;
    bool dark = false;
    bool fillBackground = true;
    std::string format = "image/png";
    double margin = DEFAULT_EXPORT_MARGIN;
    Hook prerender;
    Hook postrender;
};

// The scene drawn at the export scale and theme on a surface of its own; a
// null image when the area gives no pixels or more than a surface can hold.
// The scene is recorded again against editorCanvas afterwards.
QImage createExportImage(Canvas& editorCanvas, ExportScene& scene, const ExportImageOptions& options);

// Encoded image data of options.format; none when that format cannot be
// encoded or there is no image data.
std::optional<QByteArray> exportImage(
    Canvas& editorCanvas, ExportScene& scene, const ExportImageOptions& options);

// The SVG document; fontFaceCss, when not empty, goes into a style element
// of the first defs.
std::string exportSvg(Canvas& editorCanvas, ExportScene& scene, const ExportImageOptions& options,
    const std::string& fontFaceCss = "");

// The mime types exportImage can encode here.
bool canEncode(const std::string& format);

} // namespace brivo
