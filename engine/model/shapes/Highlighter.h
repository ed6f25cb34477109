#pragma once

// A highlighter stroke: the freehand outline with no thinning, tapers or fill.

#include "engine/model/shapes/Path.h"

namespace brivo {

class Highlighter : public PathShape {
public:
    Highlighter();
    void renderDefault(ShapeCanvas& canvas) override;
    void renderShadow(ShapeCanvas& canvas) override;
};

} // namespace brivo
