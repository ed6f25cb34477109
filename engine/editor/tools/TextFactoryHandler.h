#pragma once

// Creates an empty text at the press and hands it to the in-place editor
// (through the factory's onCreate); unless locked, the press already
// belongs to the Select tool afterwards.

#include "engine/editor/snapping/PointSnapper.h"
#include "engine/editor/tools/Handler.h"

namespace brivo {

class TextFactoryHandler : public Handler {
public:
    TextFactoryHandler();

    void onActivate(Editor& editor) override;
    void onDeactivate(Editor& editor) override;
    void onActionPerformed(Editor& editor) override;
    void updateHovering(Editor& editor, const CanvasPointerEvent& e) override;
    void initialize(Editor& editor, const CanvasPointerEvent& e) override;
    void update(Editor& editor, const CanvasPointerEvent& e) override;
    void drawHovering(Editor& editor, const CanvasPointerEvent& e) override;
    void drawDragging(Editor& editor, const CanvasPointerEvent& e) override;

    PointSnapper snapper;
};

} // namespace brivo
