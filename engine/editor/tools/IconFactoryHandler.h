#pragma once

// Draws an empty icon with a 28 x 28 view box.

#include "engine/editor/tools/BoxFactoryHandler.h"

namespace brivo {

class IconFactoryHandler : public BoxFactoryHandler {
public:
    IconFactoryHandler();

protected:
    ShapePtr createShape(Editor& editor, const Rect& rect) override;
};

} // namespace brivo
