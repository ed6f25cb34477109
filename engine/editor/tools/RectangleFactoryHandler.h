#pragma once

// Draws a rectangle; Shift squares it.

#include "engine/editor/tools/BoxFactoryHandler.h"

namespace brivo {

class RectangleFactoryHandler : public BoxFactoryHandler {
public:
    RectangleFactoryHandler();

protected:
    ShapePtr createShape(Editor& editor, const Rect& rect) override;
};

} // namespace brivo
