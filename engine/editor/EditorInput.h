#pragma once

// The canvas's input turned into tool calls, view changes and events. The
// Qt events of the canvas widget are converted to CanvasPointerEvents here
// and nowhere else; the platform-neutral listeners below them are what the
// conversions (and tests without a widget) call.

#include "engine/editor/KeyEvent.h"
#include "engine/model/core.h"
#include "engine/render/CanvasPointerEvent.h"

#include <optional>
#include <vector>

class QDropEvent;
class QMimeData;
class QObject;
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QNativeGestureEvent;
class QTouchEvent;
class QWheelEvent;

namespace brivo {

class Editor;

// A pointer event of the platform: position in CSS pixels relative to the canvas.
struct PointerInput {
    double offsetX = 0;
    double offsetY = 0;
    MouseButton button = Mouse::BUTTON1; // Mouse::LOST_RELEASE on moves
    bool anyButtonHeld = false; // the button mask is not 0
    bool shiftKey = false;
    bool altKey = false;
    bool ctrlKey = false;
    bool metaKey = false;
};

// Touch points in CSS pixels relative to the canvas.
struct TouchInput {
    std::vector<Point> touches;
};

struct WheelInput {
    double offsetX = 0;
    double offsetY = 0;
    double deltaX = 0; // browser pixels, > 0 scrolls right
    double deltaY = 0; // > 0 scrolls down
    bool shiftKey = false;
    bool altKey = false;
    bool ctrlKey = false;
    bool metaKey = false;
};

class EditorInput {
public:
    explicit EditorInput(Editor& editor);

    Editor& editor;

    CanvasPointerEvent toCanvasPointerEvent(const PointerInput& input) const;
    CanvasPointerEvent touchToCanvasPointerEvent(const TouchInput& input) const;

    void pointerDown(const PointerInput& input);
    void pointerMove(const PointerInput& input);
    void pointerUp(const PointerInput& input);
    void touchStart(const TouchInput& input);
    void touchMove(const TouchInput& input);
    void touchEnd(const TouchInput& input);
    void dblClick(const PointerInput& input);
    void wheel(const WheelInput& input);
    // Always true: drops are accepted, also while disabled.
    bool dragOver() const { return true; }
    void drop(const PointerInput& input, const QMimeData* data, QObject* originalEvent);
    void keyDown(const KeyEvent& event);
    void keyUp(const KeyEvent& event);
    // The canvas lost the focus (window deactivated) in the middle of a
    // press: the release steps run with Mouse::LOST_RELEASE and any open action ends.
    void focusLost();

    // Qt events of the canvas widget; ratio is applied by the editor.
    void mousePress(const QMouseEvent& event);
    void mouseMove(const QMouseEvent& event);
    void mouseRelease(const QMouseEvent& event);
    // Qt sends press, release, double-click, release: the double-click runs
    // the press steps, the double-click steps follow the next release.
    void mouseDoubleClick(const QMouseEvent& event);
    void wheelEvent(QWheelEvent& event);
    void touchEvent(QTouchEvent& event);
    void nativeGesture(QNativeGestureEvent& event);
    void dropEvent(QDropEvent& event);
    void keyPress(const QKeyEvent& event);
    void keyRelease(const QKeyEvent& event);

    static PointerInput pointerInput(const QMouseEvent& event);

    bool spaceKeyDown() const { return spaceKeyDown_; }
    bool leftButtonDown() const { return leftButtonDown_; }
    bool midButtonDown() const { return midButtonDown_; }
    bool isPinching() const { return isPinching_; }

private:
    bool panning() const;
    // Every Qt event passes here: a tool that throws has its action ended,
    // the error logged, and the editor takes the next event as usual.
    template <class Steps> void guarded(Steps&& steps);
    void recover();
    std::optional<PointerInput> pendingDblClick_;
    PointerInput lastInput_;

    bool spaceKeyDown_ = false;
    bool leftButtonDown_ = false;
    bool midButtonDown_ = false;
    // The last pan position, CSS pixels.
    double downX_ = 0;
    double downY_ = 0;
    bool isPinching_ = false;
    double initialScale_ = 1;
    double initialDistance_ = 0;
    Point touchPoint_ { -1, -1 }; // canvas pixels
};

} // namespace brivo
