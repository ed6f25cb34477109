/*
 * Draws a scene scaled to fit a small box. The scene is recorded first, so that its area can be
 * measured on a tiny surface; the fitted size then sets the origin, the scale and the real surface
 * size, and the scene is drawn.
 */
#include "engine/render/export/Preview.h"

#include "engine/render/Canvas.h"
#include "engine/render/CanvasElement.h"
#include "engine/render/Context2D.h"
#include "engine/render/ThemeColorVariables.h"
#include "engine/render/export/ExportScene.h"
#include "engine/render/export/PageScene.h"

#include <cmath>

namespace brivo {

QImage renderPreview(ExportScene& scene, const PreviewOptions& options)
{
    const double ratio = std::isfinite(options.ratio) && options.ratio > 0 ? options.ratio : 1;
    // A surface of one pixel to record and measure against until the real
    // size is known.
    RasterElement element(1, 1);
    Canvas canvas(element, ratio);
    canvas.colorVariables = options.darkMode ? ThemeColorVariables::dark() : ThemeColorVariables::light();
    scene.record(canvas);
    const Rect area = scene.viewport(canvas).value_or(Rect { Point { 0, 0 }, Point { 0, 0 } });
    const geometry::Size own { geometry::width(area), geometry::height(area) };
    const geometry::Size base = options.size.value_or(own);
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
    if (!(base[0] > 0) || !(base[1] > 0))
        return {};
    const auto [w, h, s] = geometry::fitScaleTo(base, options.maxSize, options.maxScale);
    const double scale = s * options.scaleAdjust;
    if (!std::isfinite(scale) || !(scale > 0))
        return {};
    // A given size is laid out from the document origin; otherwise the drawn area is centred. With
    // a left edge at 20, base width 100, w 100 and scale 0.5, x is -20 + (100 / 0.5 - 100) / 2 =
    // 30.
    if (options.size)
        canvas.origin = { 0, 0 };
    else
        canvas.origin = { -area[0][0] + (w / scale - base[0]) / 2, -area[0][1] + (h / scale - base[1]) / 2 };
    element.resize(w * ratio, h * ratio);
    if (!element.getContext("2d"))
        return {};
    canvas.scale = scale;
    canvas.context->save();
    // Repeats the recording now that origin, scale and surface size are final.
    if (options.update)
        scene.record(canvas);
    if (!scene.appliesViewTransform())
        canvas.globalTransform();
    scene.draw(canvas);
    canvas.context->restore();
    QImage image = element.image();
    image.setDevicePixelRatio(ratio);
    return image;
}

QImage renderToCanvas(const std::vector<std::shared_ptr<Shape>>& shapes, const PreviewOptions& options)
{
    ShapesScene scene(shapes);
    return renderPreview(scene, options);
}

} // namespace brivo
