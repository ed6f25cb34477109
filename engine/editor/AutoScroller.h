#pragma once

// Scrolls the view while a drag holds the pointer near the canvas edge.

#include "engine/render/CanvasPointerEvent.h"

#include <QTimer>

namespace brivo {

class Editor;

inline constexpr double AUTO_SCROLL_STEP = 2; // document units per tick
inline constexpr double AUTO_SCROLL_BAND = 30; // CSS pixels
inline constexpr int AUTO_SCROLL_PERIOD_MS = 16;

class AutoScroller {
public:
    explicit AutoScroller(Editor& editor);

    Editor& editor;
    bool enabled = false;
    double dx = 0;
    double dy = 0;

    void setEnabled(bool value) { enabled = value; }
    void pointerDown(const CanvasPointerEvent& e);
    void pointerMove(const CanvasPointerEvent& e);
    void pointerUp(const CanvasPointerEvent& e);
    bool isRunning() const { return timer_.isActive(); }
    // One step of the timer; tests call it directly.
    void tick();

private:
    QTimer timer_;
};

} // namespace brivo
