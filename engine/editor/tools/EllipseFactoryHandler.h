#pragma once

// Draws an ellipse; Shift makes it a circle.

#include "engine/editor/tools/BoxFactoryHandler.h"

namespace brivo {

class EllipseFactoryHandler : public BoxFactoryHandler {
public:
    EllipseFactoryHandler();

protected:
    ShapePtr createShape(Editor& editor, const Rect& rect) override;
};

} // namespace brivo
