/*
 * Renders a scene to an image, to encoded bytes or to an SVG document. Each way measures the area
 * against the editor canvas, sets up a temporary canvas with theme, origin and scale, fills the
 * background if asked, then records and draws. Recording ties the scene to the temporary canvas,
 * so a guard records it against the editor canvas again on the way out. Encoding starts from the
 * finished image and adds only format and quality.
 */
#include "engine/render/export/Export.h"

#include "engine/model/Geometry.h"
#include "engine/render/Canvas.h"
#include "engine/render/CanvasElement.h"
#include "engine/render/Context2D.h"
#include "engine/render/ThemeColorVariables.h"
#include "engine/render/export/ExportScene.h"
#include "engine/render/export/SvgContext2D.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <cmath>

namespace brivo {

namespace {

// Fixed encoder qualities, the values a browser uses by default.
constexpr int JPEG_QUALITY = 92;
constexpr int WEBP_QUALITY = 80;

struct ExportArea {
    Rect rect;
    double w = 0;
    double h = 0;
};

ExportArea exportArea(Canvas& canvas, ExportScene& scene, double margin)
{
    // An empty scene exports its margin alone around the origin.
    Rect r = scene.viewport(canvas).value_or(Rect { Point { 0, 0 }, Point { 0, 0 } });
    // A margin of NaN or infinity counts as 0, which keeps it from spoiling the size of the whole
    // area.
    r = geometry::expandRect(r, std::isfinite(margin) ? margin : 0);
    return { r, geometry::width(r), geometry::height(r) };
}

void prepareCanvas(Canvas& canvas, const ExportArea& area, const ExportImageOptions& options)
{
    canvas.colorVariables = options.dark ? ThemeColorVariables::dark() : ThemeColorVariables::light();
    // Moves the area's top left corner to the surface's corner: an area starting at (-8, 20) gives
    // the origin (8, -20).
    canvas.origin = { -area.rect[0][0], -area.rect[0][1] };
    canvas.ratio = options.scale;
    canvas.scale = 1;
}

// The size is in surface pixels, so the transform is reset before the fill, and full alpha keeps
// an earlier setting from thinning the colour. The save and restore pair hides both changes from
// the drawing that follows.
void fillBackground(Canvas& canvas, double pw, double ph)
{
    Context2D& ctx = *canvas.context;
    ctx.save();
    ctx.resetTransform();
    ctx.setGlobalAlpha(1);
    ctx.setFillStyle(canvas.resolveColor("$background"));
    ctx.fillRect(0, 0, pw, ph);
    ctx.restore();
}

// Recording comes before drawing, because the recordings must hold this canvas's theme colours.
// Both hooks run outside the save and restore pair, so they don't get the view transform applied
// here and get the area in document units, before scaling.
void renderScene(
    Canvas& canvas, ExportScene& scene, const ExportArea& area, const ExportImageOptions& options)
{
    if (options.prerender)
        options.prerender(canvas, area.w, area.h, options);
    scene.record(canvas);
    canvas.context->save();
    if (!scene.appliesViewTransform())
        canvas.globalTransform();
    scene.draw(canvas);
    canvas.context->restore();
    if (options.postrender)
        options.postrender(canvas, area.w, area.h, options);
}

// Restores the editor's recordings even when drawing throws.
struct RecordBack {
    Canvas& editor;
    ExportScene& scene;
    ~RecordBack() { scene.record(editor); }
};

// The area check uses whole pixels: 100.7 by 50.2 counts as 100 * 50 = 5000. The sides are tested
// for being finite and at least 1 first, so NaN ends here too.
bool fitsSurface(double pw, double ph)
{
    if (!std::isfinite(pw) || !std::isfinite(ph) || pw < 1 || ph < 1)
        return false;
    return pw <= RasterElement::maxSide && ph <= RasterElement::maxSide
        && std::floor(pw) * std::floor(ph) <= double(RasterElement::maxArea);
}

QByteArray writerFormat(const std::string& mime)
{
    if (mime == "image/png")
        return "png";
    if (mime == "image/jpeg")
        return "jpeg";
    if (mime == "image/webp")
        return "webp";
    return {};
}

} // namespace

bool canEncode(const std::string& format)
{
    const QByteArray f = writerFormat(format);
    return !f.isEmpty() && QImageWriter::supportedImageFormats().contains(f);
}

QImage createExportImage(Canvas& editorCanvas, ExportScene& scene, const ExportImageOptions& options)
{
    const double scale = std::isfinite(options.scale) && options.scale > 0 ? options.scale : 1;
    ExportImageOptions opts = options;
    opts.scale = scale;
    const ExportArea area = exportArea(editorCanvas, scene, opts.margin);
    const double pw = area.w * scale;
    const double ph = area.h * scale;
    if (!fitsSurface(pw, ph))
        return {};
    RasterElement element(pw, ph);
    if (!element.getContext("2d"))
        return {};
    // Declared before the canvas, so it is destroyed after it: the scene is recorded against the
    // editor only once the temporary canvas is gone.
    RecordBack back { editorCanvas, scene };
    Canvas canvas(element, scale);
    prepareCanvas(canvas, area, opts);
    if (opts.fillBackground)
        fillBackground(canvas, element.width(), element.height());
    renderScene(canvas, scene, area, opts);
    return element.image();
}

std::optional<QByteArray> exportImage(
    Canvas& editorCanvas, ExportScene& scene, const ExportImageOptions& options)
{
    // Tested before drawing, so an unsupported format costs no rendering and no second recording.
    if (!canEncode(options.format))
        return std::nullopt;
    QImage image = createExportImage(editorCanvas, scene, options);
    if (image.isNull())
        return std::nullopt;
    const QByteArray format = writerFormat(options.format);
    // A negative value means that no quality is set, which leaves PNG at the writer's default.
    int quality = -1;
    if (format == "jpeg") {
        // No alpha in JPEG: transparent pixels come out black, as a browser
        // encodes them, whatever the encoder would do.
        QImage opaque(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::black);
        QPainter p(&opaque);
        p.drawImage(0, 0, image);
        p.end();
        image = opaque;
        quality = JPEG_QUALITY;
    } else if (format == "webp") {
        quality = WEBP_QUALITY;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(image) || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

std::string exportSvg(Canvas& editorCanvas, ExportScene& scene, const ExportImageOptions& options,
    const std::string& fontFaceCss)
{
    const double scale = std::isfinite(options.scale) && options.scale > 0 ? options.scale : 1;
    ExportImageOptions opts = options;
    opts.scale = scale;
    const ExportArea area = exportArea(editorCanvas, scene, opts.margin);
    // No surface has to be allocated here, so there is no size limit; a size that overflows is
    // written as 0 instead.
    const double pw = std::isfinite(area.w * scale) ? area.w * scale : 0;
    const double ph = std::isfinite(area.h * scale) ? area.h * scale : 0;
    SvgContext2D svg(pw, ph);
    svg.setStyleSheet(fontFaceCss);
    {
        // The block ends the canvas and restores the editor's recordings before the document text
        // is put together.
        RecordBack back { editorCanvas, scene };
        // The ratio of 1 is a placeholder, since prepareCanvas sets it to the export scale.
        Canvas canvas(&svg, 1);
        prepareCanvas(canvas, area, opts);
        if (opts.fillBackground)
            fillBackground(canvas, pw, ph);
        renderScene(canvas, scene, area, opts);
    }
    return svg.toSvg();
}

} // namespace brivo
