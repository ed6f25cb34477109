#pragma once

#include "engine/model/core.h"

#include <optional>

namespace brivo {

// Settings of the freehand outline. thinning > 0 narrows the stroke where
// the pen moves fast (simulated pressure); smoothing drops points closer
// than a fraction of the size; streamline makes each point lag behind the
// pen; the tapers are lengths over which an end narrows to nothing.
struct FreehandOptions {
    double size = 8;
    double thinning = 0.5;
    double smoothing = 0.5;
    double streamline = 0.5;
    std::optional<double> taperStart;
    std::optional<double> taperEnd;
};

// The outline of the stroke as one closed polygon (left side, end cap, right
// side backwards, start cap). A single point gives a round dot, so there are
// always at least four points for any non-empty input.
Path getStrokeOutline(const Path& points, const FreehandOptions& options);

} // namespace brivo
