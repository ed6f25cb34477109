/*
 * A left-button press starts the timer, pointer moves near an edge set a signed step per axis, and
 * each tick adds those steps to the canvas origin until the release stops the timer and zeroes
 * them.
 */
#include "engine/editor/AutoScroller.h"

#include "engine/editor/Editor.h"

namespace brivo {

AutoScroller::AutoScroller(Editor& editor)
    : editor(editor)
{
    timer_.setInterval(AUTO_SCROLL_PERIOD_MS);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
}

void AutoScroller::pointerDown(const CanvasPointerEvent&)
{
    if (enabled && editor.input.leftButtonDown() && !timer_.isActive())
        timer_.start();
}

void AutoScroller::pointerMove(const CanvasPointerEvent& e)
{
    if (!enabled || !editor.input.leftButtonDown() || !timer_.isActive())
        return;
    const double m = AUTO_SCROLL_BAND * editor.canvas.ratio;
    const Point size = editor.getSize();
    // The right and bottom bands are tested first, so they win in a view too small for both. The
    // band grows with the ratio: at ratio 2 it is 60 wide.
    dx = e.x > size[0] - m ? -AUTO_SCROLL_STEP : e.x < m ? AUTO_SCROLL_STEP : 0;
    dy = e.y > size[1] - m ? -AUTO_SCROLL_STEP : e.y < m ? AUTO_SCROLL_STEP : 0;
}

void AutoScroller::pointerUp(const CanvasPointerEvent&)
{
    if (!enabled || !timer_.isActive())
        return;
    timer_.stop();
    dx = 0;
    dy = 0;
}

void AutoScroller::tick()
{
    // A held space key pauses the scroll but leaves the timer running, so it resumes with the same
    // step.
    if (editor.input.spaceKeyDown())
        return;
    bool changed = false;
    for (int axis = 0; axis < 2; ++axis) {
        const double step = axis == 0 ? dx : dy;
        if (step == 0)
            continue;
        // Adding 0.0 turns a negative zero from the rounding into plain zero.
        const double v = roundHalfUp(editor.canvas.origin[axis] + step) + 0.0;
        if (v != editor.canvas.origin[axis]) {
            editor.canvas.origin[axis] = v;
            changed = true;
        }
    }
    if (changed)
        editor.repaint(true);
}

} // namespace brivo
