#pragma once

// Draws a mirror without a subject; a click makes it 100 x 100.

#include "engine/editor/tools/BoxFactoryHandler.h"

namespace brivo {

class MirrorFactoryHandler : public BoxFactoryHandler {
public:
    MirrorFactoryHandler();

protected:
    ShapePtr createShape(Editor& editor, const Rect& rect) override;
};

} // namespace brivo
