#pragma once

// Draws a frame and takes in the top-level shapes lying wholly inside it,
// in one undo step with the frame. A click makes it 100 x 100; Shift squares it.

#include "engine/editor/tools/BoxFactoryHandler.h"

#include <vector>

namespace brivo {

class FrameFactoryHandler : public BoxFactoryHandler {
public:
    FrameFactoryHandler();

    // The top-level shapes the frame being drawn will take in.
    std::vector<ShapePtr> includedShapes;

    void reset() override;
    void drawDragging(Editor& editor, const CanvasPointerEvent& e) override;

protected:
    ShapePtr createShape(Editor& editor, const Rect& rect) override;
    void adopt(Editor& editor, Transaction& tx) override;

private:
    void collectIncluded(Editor& editor);
};

} // namespace brivo
