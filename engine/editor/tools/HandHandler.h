#pragma once

// Pans the view by dragging; opens no action, so leaves no undo step.

#include "engine/editor/tools/Handler.h"

namespace brivo {

class HandHandler : public Handler {
public:
    HandHandler();

    double dx = 0;
    double dy = 0;

    void reset() override;
    void onActivate(Editor& editor) override;
    void onDeactivate(Editor& editor) override;
    void initialize(Editor& editor, const CanvasPointerEvent& e) override;
    void update(Editor& editor, const CanvasPointerEvent& e) override;
    void finalize(Editor& editor, const CanvasPointerEvent& e) override;
};

} // namespace brivo
