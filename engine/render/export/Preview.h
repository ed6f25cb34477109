#pragma once

#include "engine/model/Geometry.h"

#include <QImage>
#include <optional>

namespace brivo {

class ExportScene;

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
