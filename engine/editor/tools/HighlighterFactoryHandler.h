#pragma once

// A wide, translucent yellow stroke that is never closed.

#include "engine/editor/tools/FreehandFactoryHandler.h"

namespace brivo {

class HighlighterFactoryHandler : public FreehandFactoryHandler {
public:
    HighlighterFactoryHandler();

protected:
    ShapePtr createStroke(Editor& editor, const Path& points) override;
};

} // namespace brivo
