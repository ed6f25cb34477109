#pragma once

// Draws the rectangle of an embed and creates it at the release, in one
// "insert" action; a click makes it 100 x 100.

#include "engine/editor/snapping/PointSnapper.h"
#include "engine/editor/tools/Handler.h"

namespace brivo {

class EmbedFactoryHandler : public Handler {
public:
    EmbedFactoryHandler();

    void onActivate(Editor& editor) override;
    void onDeactivate(Editor& editor) override;
    void onActionPerformed(Editor& editor) override;
    void updateHovering(Editor& editor, const CanvasPointerEvent& e) override;
    void initialize(Editor& editor, const CanvasPointerEvent& e) override;
    void update(Editor& editor, const CanvasPointerEvent& e) override;
    void finalize(Editor& editor, const CanvasPointerEvent& e) override;
    void drawHovering(Editor& editor, const CanvasPointerEvent& e) override;
    void drawDragging(Editor& editor, const CanvasPointerEvent& e) override;

    PointSnapper snapper;
};

} // namespace brivo
