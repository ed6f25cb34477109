#pragma once

#include <optional>

namespace brivo::app {

// The next step of the zoom levels above (below) the scale; none at the end.
std::optional<double> zoomInStep(double scale);
std::optional<double> zoomOutStep(double scale);

} // namespace brivo::app
