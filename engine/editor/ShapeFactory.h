#pragma once

// Builds new shapes for the tools, pasting and dropping.

#include "engine/model/EventEmitter.h"
#include "engine/model/shapes/Shape.h"

namespace brivo {

class Editor;

class ShapeFactory {
public:
    explicit ShapeFactory(Editor& editor);

    Editor& editor;
    EventEmitter<ShapePtr> onShapeInitialize;
};

} // namespace brivo
