#pragma once

// The hover outline a creation tool draws around a shape it will affect.

#include "engine/render/CanvasPointerEvent.h"

namespace brivo {

class Editor;
class Shape;

void drawShapeHoveringOutline(Editor& editor, Shape& shape, const CanvasPointerEvent& e);

} // namespace brivo
