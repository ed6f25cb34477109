#pragma once

#include "engine/model/Geometry.h"

#include <QImage>
#include <memory>
#include <optional>
#include <vector>

namespace brivo {

class ExportScene;
class Shape;

struct PreviewOptions {
    bool darkMode = false;
    // The area to fit; none fits the scene's own drawn area.
    std::optional<geometry::Size> size = geometry::Size { 960, 720 };
    geometry::Size maxSize { 200, 150 };
    double maxScale = 1;
    double scaleAdjust = 1;
    // Device pixels per preview pixel.
    double ratio = 1;
    bool update = false;
};

// The scene drawn to fit the preview box, as an image of w x h pixels times
// the ratio (its device pixel ratio set). The scene stays recorded against
// the preview's canvas. A null image when nothing has a size to draw.
QImage renderPreview(ExportScene& scene, const PreviewOptions& options = {});

} // namespace brivo

namespace brivo {

// Shapes, or a page, drawn into a preview. A page preview passes the page
// with options.size set to the page's size (none for an unbounded page).
QImage renderToCanvas(const std::vector<std::shared_ptr<Shape>>& shapes, const PreviewOptions& options = {});

} // namespace brivo
