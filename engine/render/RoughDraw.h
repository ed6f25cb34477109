#pragma once

#include "engine/render/RoughDrawable.h"

namespace brivo {

class Context2D;

// Paints a generated figure: outlines stroked, areas filled (even-odd for
// curves, polygons and paths), hatch lines stroked in the fill colour. The
// caller's alpha and transform stay in force.
void drawRoughDrawable(Context2D& context, const RoughDrawable& drawable);

} // namespace brivo
