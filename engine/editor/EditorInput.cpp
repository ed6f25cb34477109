/*
 * Converts Qt events to input in CSS pixels and passes it to the active tool, the view or the
 * editor's own events. The Qt entry methods run the platform-neutral ones inside guarded(), so an
 * exception from a tool leads to recover() and not into Qt's event loop. The space, button and
 * pinch flags are shared state that decides whether a press or move pans, pinches or reaches the
 * tool. lastInput_ keeps the latest mouse or one-finger input for focusLost() and touch releases,
 * and pendingDblClick_ carries a double-click from its press to its release.
 */
#include "engine/editor/EditorInput.h"

#include "engine/editor/Editor.h"
#include "engine/editor/tools/Handler.h"
#include "engine/model/Constants.h"
#include "engine/model/Geometry.h"
#include "engine/model/log.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Text.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QTouchEvent>
#include <QWheelEvent>
#include <cmath>

namespace brivo {

namespace {

// Browsers scroll 100 pixels per wheel notch; Qt counts 120 per notch.
constexpr double PIXELS_PER_ANGLE = 100.0 / 120.0;

// Named by physical key as a browser reports them, whatever Qt calls them on the platform.
struct Modifiers {
    bool shift, alt, ctrl, meta;
};

Modifiers modifiersOf(Qt::KeyboardModifiers mods)
{
#ifdef Q_OS_MACOS
    // On macOS Qt reports the Command key as ControlModifier and the Control key as MetaModifier
    // unless this attribute is set. The swap is undone here, so ctrl is the Control key and meta
    // the Command key under both settings.
    const bool swapped = !QCoreApplication::testAttribute(Qt::AA_MacDontSwapCtrlAndMeta);
    return { bool(mods & Qt::ShiftModifier), bool(mods & Qt::AltModifier),
        bool(mods & (swapped ? Qt::MetaModifier : Qt::ControlModifier)),
        bool(mods & (swapped ? Qt::ControlModifier : Qt::MetaModifier)) };
#else
    return { bool(mods & Qt::ShiftModifier), bool(mods & Qt::AltModifier), bool(mods & Qt::ControlModifier),
        bool(mods & Qt::MetaModifier) };
#endif
}

MouseButton buttonOf(Qt::MouseButton button)
{
    // Qt::NoButton, which Qt reports for moves, also lands in the default case.
    switch (button) {
    case Qt::LeftButton:
        return Mouse::BUTTON1;
    case Qt::MiddleButton:
        return Mouse::BUTTON2;
    case Qt::RightButton:
        return Mouse::BUTTON3;
    case Qt::BackButton:
        return MouseButton::Back;
    case Qt::ForwardButton:
        return MouseButton::Forward;
    default:
        // Buttons without a number release as a lost release does.
        return Mouse::LOST_RELEASE;
    }
}

double distance(const Point& a, const Point& b)
{
    return std::hypot(a[0] - b[0], a[1] - b[1]);
}

// The shape under a document point for a double-click: the page's children
// last to first, each one's descendants before itself; visible ones only,
// enabled or not.
ShapePtr shapeUnder(Shape& shape, double px, const Point& p)
{
    // Goes down into a child before testing the shape itself, so a child is tested even where it
    // sticks out of its parent. Reverse order makes the last of several overlapping siblings win.
    for (auto it = shape.children.rbegin(); it != shape.children.rend(); ++it) {
        ObjPtr child = *it;
        if (Shape* s = asShape(child.get())) {
            if (ShapePtr hit = shapeUnder(*s, px, p))
                return hit;
        }
    }
    // px is handed on to containsPoint unchanged at every depth. An empty result lets the caller
    // go on with the next sibling or candidate.
    if (shape.visible && shape.containsPoint(px, p))
        return std::static_pointer_cast<Shape>(shape.self());
    return nullptr;
}

// One undoable "insert" of a new shape into parent, with the page's constraints resolved.
void insertShape(Editor& editor, const ShapePtr& shape, const ObjPtr& parent)
{
    const ObjPtr page = editor.getCurrentPage()->self();
    // The insertion and the moves made by the constraints share one action, so a single undo takes
    // back both. If the transaction throws, endAction() below is skipped; on the Qt path recover()
    // then closes the action.
    editor.transform.startAction("insert");
    editor.transform.transact([&](Transaction& tx) {
        tx.appendObj(shape);
        tx.insertChild(parent, shape);
        editor.resolveConstraints(tx, page);
    });
    editor.transform.endAction();
}

} // namespace

EditorInput::EditorInput(Editor& editor)
    : editor(editor)
{ }

// Defined here and not in the header, so it can be used in this source file alone. Tests that call
// pointerDown() and the like directly bypass it and see a tool's exception themselves.
template <class Steps> void EditorInput::guarded(Steps&& steps)
{
    try {
        steps();
    } catch (const std::exception& error) {
        log::error(std::string("Tool failed: ") + error.what());
        recover();
    } catch (...) {
        log::error("Tool failed");
        recover();
    }
}

void EditorInput::recover()
{
    // Has its own try block because cancel() runs code of the tool that has just failed and may
    // throw again. The tool is cancelled while its action is still open, and the action is closed
    // afterwards.
    try {
        // Without this, a double-click whose press failed would still run its steps on the next
        // left release.
        pendingDblClick_.reset();
        if (editor.getActiveHandler())
            editor.getActiveHandler()->cancel(editor);
        // What the tool did before it failed stays one undoable step.
        if (editor.transform.action)
            editor.transform.endAction();
        editor.repaint();
    } catch (const std::exception& error) {
        log::error(std::string("Tool failed to recover: ") + error.what());
    }
}

CanvasPointerEvent EditorInput::toCanvasPointerEvent(const PointerInput& input) const
{
    PointerEventSource source;
    source.button = input.button;
    source.shiftKey = input.shiftKey;
    source.altKey = input.altKey;
    source.ctrlKey = input.ctrlKey;
    source.metaKey = input.metaKey;
    // CSS pixels times ratio give canvas pixels: offset 100 at ratio 2 becomes 200.
    const double r = editor.canvas.ratio;
    return CanvasPointerEvent(editor.canvas, input.offsetX * r, input.offsetY * r, source);
}

CanvasPointerEvent EditorInput::touchToCanvasPointerEvent(const TouchInput& input) const
{
    PointerEventSource source;
    Point p { 0, 0 };
    // Two fingers act as one pointer at their midpoint: touches (10, 20) and (40, 60) give the
    // point (25, 40) and distance 50. With one touch, or more than two, the first is used; with
    // none the point stays at 0, 0.
    if (input.touches.size() == 2) {
        p = { (input.touches[0][0] + input.touches[1][0]) / 2,
            (input.touches[0][1] + input.touches[1][1]) / 2 };
        // The distance stays in CSS pixels while the point is scaled by ratio below. That does no
        // harm to the zoom, which uses the quotient of two such distances.
        source.touchDistance = distance(input.touches[0], input.touches[1]);
    } else if (!input.touches.empty()) {
        p = input.touches[0];
    }
    const double r = editor.canvas.ratio;
    return CanvasPointerEvent(editor.canvas, p[0] * r, p[1] * r, source);
}

bool EditorInput::panning() const
{
    // The middle button pans by itself, the left button only while Space is held. The result
    // depends on when the flags change, so callers set them before asking and clear them after.
    return midButtonDown_ || (spaceKeyDown_ && leftButtonDown_);
}

void EditorInput::pointerDown(const PointerInput& input)
{
    if (!editor.getEnabled())
        return;
    // Takes the focus so that the keys which follow a press, Space and Escape among them, arrive
    // at the canvas.
    editor.focus();
    if (input.button == Mouse::BUTTON1)
        leftButtonDown_ = true;
    if (input.button == Mouse::BUTTON2)
        midButtonDown_ = true;
    const CanvasPointerEvent e = toCanvasPointerEvent(input);
    editor.autoScroller.pointerDown(e);
    if (spaceKeyDown_)
        editor.setCursor(Cursor::GRAB);
    if (panning()) {
        editor.setCursor(Cursor::GRABBING);
        // Start of the pan in CSS pixels; pointerMove() measures its first step from here.
        downX_ = input.offsetX;
        downY_ = input.offsetY;
    } else if (!isPinching_ && !spaceKeyDown_ && editor.getActiveHandler()) {
        // A press need not follow a move to its point (a touch, a click after
        // the view moved under a still pointer): as a move first, it brings
        // what the tool keeps from hovering (snap, handle, cursor) to this
        // point before the press acts on it.
        if (editor.getActiveHandler()->movesBeforePress())
            editor.getActiveHandler()->pointerMove(editor, e);
        // Asked for again because the move above runs tool code that may have changed the active
        // handler.
        if (editor.getActiveHandler())
            editor.getActiveHandler()->pointerDown(editor, e);
    }
    // Listeners hear of the press also when it starts a pan or falls into a pinch and no tool gets
    // it.
    editor.onPointerDown.emit(e);
}

void EditorInput::pointerMove(const PointerInput& input)
{
    if (!editor.getEnabled())
        return;
    // Holds for plain hovering too: unless Space or a pinch blocks it, the tool gets a pointerUp
    // with LOST_RELEASE before each such move, so its pointerUp must put up with having no press
    // before it.
    if (!input.anyButtonHeld) {
        // A release outside the canvas still clears the state and stops the auto-scroll.
        leftButtonDown_ = false;
        midButtonDown_ = false;
        // The flags are already cleared, so panning() is false in this pointerUp(), and the tool
        // gets the release at the position of the move. LOST_RELEASE lets it tell this from a real
        // button release.
        PointerInput up = input;
        up.button = Mouse::LOST_RELEASE;
        pointerUp(up);
    }
    CanvasPointerEvent e = toCanvasPointerEvent(input);
    e.leftButtonDown = leftButtonDown_;
    editor.autoScroller.pointerMove(e);
    if (spaceKeyDown_)
        editor.setCursor(Cursor::GRAB);
    if (panning()) {
        editor.setCursor(Cursor::GRABBING);
        // Pointer travel is divided by the scale to get document units, so the content keeps up
        // with the pointer: 30 pixels at scale 2 move the origin by 15.
        const double s = editor.getScale();
        const double dx = (input.offsetX - downX_) / s, dy = (input.offsetY - downY_) / s;
        // Each step is measured from the previous move, not from the press, since moveOrigin()
        // adds to the view as it is now.
        downX_ = input.offsetX;
        downY_ = input.offsetY;
        editor.moveOrigin(dx, dy);
    } else if (!isPinching_ && !spaceKeyDown_ && editor.getActiveHandler()) {
        editor.getActiveHandler()->pointerMove(editor, e);
    }
    editor.onPointerMove.emit(e);
}

void EditorInput::pointerUp(const PointerInput& input)
{
    if (!editor.getEnabled())
        return;
    const CanvasPointerEvent e = toCanvasPointerEvent(input);
    if (spaceKeyDown_)
        editor.setCursor(Cursor::GRAB);
    if (panning()) {
        downX_ = 0;
        downY_ = 0;
    }
    editor.autoScroller.pointerUp(e);
    // Unlike a press or move, a release is not held back by panning(): the tool also gets the one
    // that ends a middle-button pan. With Space held it gets none.
    if (!isPinching_ && !spaceKeyDown_ && editor.getActiveHandler())
        editor.getActiveHandler()->pointerUp(editor, e);
    // Cleared after panning() and the tool have run, so both still see the button as down during
    // its own release.
    if (input.button == Mouse::BUTTON1)
        leftButtonDown_ = false;
    if (input.button == Mouse::BUTTON2)
        midButtonDown_ = false;
    editor.onPointerUp.emit(e);
}

void EditorInput::touchStart(const TouchInput& input)
{
    if (!editor.getEnabled())
        return;
    editor.focus();
    // A pinch needs exactly two touches. Its scale and finger distance are recorded at the start,
    // and touchMove() computes from these fixed values.
    if (input.touches.size() == 2) {
        const CanvasPointerEvent e = touchToCanvasPointerEvent(input);
        isPinching_ = true;
        initialScale_ = editor.getScale();
        initialDistance_ = e.touchDistance;
        touchPoint_ = { e.x, e.y };
    }
}

void EditorInput::touchMove(const TouchInput& input)
{
    // A distance of 0, from two touches on the same point or no pinch begun, would make the
    // division below meaningless.
    if (!editor.getEnabled() || !isPinching_ || input.touches.size() != 2 || initialDistance_ <= 0)
        return;
    const CanvasPointerEvent e = touchToCanvasPointerEvent(input);
    // The factor applies to the scale at the start of the pinch, so rounding does not build up
    // over many moves. Fingers going from 100 to 150 apart give 1.5, and a starting scale of 2
    // becomes 3.
    const double k = e.touchDistance / initialDistance_;
    editor.changeView([&] {
        // Must be read before setScale(): a is the document point under the old midpoint. After
        // scaling, b is the one under the new midpoint, and moving by b - a puts a back beneath
        // the fingers, so one gesture both zooms and pans.
        const Point a = editor.canvas.globalCoordTransformRev(touchPoint_);
        editor.setScale(initialScale_ * k);
        const Point b = editor.canvas.globalCoordTransformRev({ e.x, e.y });
        editor.moveOrigin(b[0] - a[0], b[1] - a[1]);
    });
    // Only the midpoint advances from move to move; the starting scale and distance stay until
    // touchEnd().
    touchPoint_ = { e.x, e.y };
}

void EditorInput::touchEnd(const TouchInput&)
{
    if (!editor.getEnabled())
        return;
    isPinching_ = false;
    initialScale_ = 1;
    initialDistance_ = 0;
    touchPoint_ = { -1, -1 };
}

void EditorInput::dblClick(const PointerInput& input)
{
    if (!editor.getEnabled())
        return;
    editor.focus();
    // Runs before the hit test, so a double-click clears the selection even when it finds no shape
    // or there is no page.
    editor.selection.deselectAll();
    const Point p = toCanvasPointerEvent(input).point;
    Page* page = editor.getCurrentPage();
    if (!page)
        return;
    ShapePtr hit;
    // The search rectangle reaches m beyond the point on all sides, so thin lines near the pointer
    // become candidates. The exact decision is left to containsPoint() in shapeUnder().
    const double m = LINE_SELECTION_THRESHOLD * editor.canvas.px + 1;
    const auto candidates
        = editor.getShapesInRect({ Point { p[0] - m, p[1] - m }, Point { p[0] + m, p[1] + m } });
    for (auto it = candidates.rbegin(); it != candidates.rend() && !hit; ++it)
        hit = shapeUnder(**it, editor.canvas.px, p);
    if (editor.options.allowCreateTextOnCanvas && !hit) {
        // Both corners are the same point, so the text starts as an empty rectangle at the
        // pointer.
        ShapePtr text = editor.factory.createText({ p, p });
        insertShape(editor, text, page->self());
        editor.factory.triggerCreate(text);
    }
    if (editor.options.allowCreateTextOnConnector && hit && hit->type == "Connector") {
        const Path& outline = hit->getOutline();
        // The label goes where the connector was hit, if the outline passes within twice the
        // handle half-size of the pointer. Otherwise it sits at 0.5, the middle of the path.
        const std::optional<Point> q = geometry::findNearestOnPath(p, outline, 2 * CONTROL_POINT_HALF_SIZE);
        ShapePtr label
            = editor.factory.createAnchoredText(q ? geometry::getPositionOnPath(outline, *q) : 0.5);
        // The connector, not the page, becomes the parent of the label.
        insertShape(editor, label, hit);
        editor.factory.triggerCreate(label);
    }
    // Reports the shape found before anything was created: hit stays empty when a new text was
    // made, and is the connector when a label was added.
    editor.onDblClick.emit({ hit, p });
}

void EditorInput::wheel(const WheelInput& input)
{
    if (!editor.getEnabled())
        return;
    PointerInput at;
    at.offsetX = input.offsetX;
    at.offsetY = input.offsetY;
    const CanvasPointerEvent e = toCanvasPointerEvent(at);
    const double dx = -input.deltaX, dy = -input.deltaY;
    // A quarter of the canvas height in CSS pixels: a size of 1600 at ratio 1 gives 400. One notch
    // up has deltaY -100, so dy is 100 and the scale is multiplied by 1 + 100 / 400 = 1.25.
    const double k = editor.getSize()[1] / (editor.canvas.ratio * 4);
    if (input.ctrlKey || input.metaKey) {
        // A canvas without height gives k = 0, which would divide by zero.
        if (dy != 0 && k > 0) {
            editor.changeView([&] {
                const Point a = e.point;
                editor.setScale(editor.getScale() * (1 + dy / k));
                // The point under the pointer in the new view: it moves back to a.
                const Point b = editor.canvas.globalCoordTransformRev({ e.x, e.y });
                editor.moveOrigin(b[0] - a[0], b[1] - a[1]);
            });
        }
    } else if (input.shiftKey && input.deltaX == 0) {
        // Shift turns a vertical wheel sideways: deltaY 100 moves the origin by -100 horizontally.
        // When deltaX is not 0 the platform has already supplied a sideways scroll, and swapping
        // would turn it back.
        editor.moveOrigin(dy, dx);
    } else {
        editor.moveOrigin(dx, dy);
    }
}

void EditorInput::drop(const PointerInput& input, const QMimeData* data, QObject* originalEvent)
{
    if (!editor.getEnabled())
        return;
    editor.focus();
    // Nothing is inserted here; listeners decide what to do with the data. Qt owns it and keeps it
    // for the duration of the drop, so a listener that works later has to copy what it needs.
    editor.onFileDrop.emit({ toCanvasPointerEvent(input), data, originalEvent });
}

void EditorInput::keyDown(const KeyEvent& event)
{
    if (!editor.getEnabled())
        return;
    // A shortcut that is handled ends the event: no Space state, listener or tool sees the key.
    // With a keymapEventTarget set, the keymap is not consulted here.
    if (!editor.options.keymapEventTarget && editor.keymap.handleKeyEvent(event))
        return;
    // The flag check ignores auto-repeat, so the cursor is not set back to GRAB while a held Space
    // is panning.
    if (event.code == "Space" && !spaceKeyDown_) {
        spaceKeyDown_ = true;
        editor.setCursor(Cursor::GRAB);
    }
    editor.focus();
    editor.onKeyDown.emit(event);
    if (editor.getActiveHandler())
        editor.getActiveHandler()->keyDown(editor, event);
    // The tool has had the Escape first and can drop its unfinished work before the default tool
    // replaces it.
    if (event.key == "Escape" && !editor.options.defaultHandlerId.empty())
        editor.activateHandler(editor.options.defaultHandlerId);
}

void EditorInput::keyUp(const KeyEvent& event)
{
    if (!editor.getEnabled())
        return;
    if (event.code == "Space" && spaceKeyDown_) {
        spaceKeyDown_ = false;
        editor.setCursor(Cursor::DEFAULT);
    }
    editor.focus();
    editor.onKeyUp.emit(event);
    if (editor.getActiveHandler())
        editor.getActiveHandler()->keyUp(editor, event);
}

void EditorInput::focusLost()
{
    pendingDblClick_.reset();
    // Has to come before the release steps below, because pointerUp() does not reach the tool
    // while Space counts as held.
    if (spaceKeyDown_) {
        // The key's release goes to another window.
        spaceKeyDown_ = false;
        editor.setCursor(Cursor::DEFAULT);
    }
    if (!leftButtonDown_ && !midButtonDown_)
        return;
    // The last known position stands in for the release. With no button held, pointerMove() clears
    // the flags, runs pointerUp() and then an ordinary move at that point.
    PointerInput none = lastInput_;
    none.anyButtonHeld = false;
    none.button = Mouse::LOST_RELEASE;
    guarded([&] {
        pointerMove(none);
        // Whatever the tool kept open ends with what it has done so far.
        if (editor.transform.action)
            editor.transform.endAction();
    });
}

PointerInput EditorInput::pointerInput(const QMouseEvent& event)
{
    PointerInput input;
    input.offsetX = event.position().x();
    input.offsetY = event.position().y();
    input.button = buttonOf(event.button());
    // Qt's mask describes the state after the event, so it includes a button just pressed and no
    // longer has one just released.
    input.anyButtonHeld = event.buttons() != Qt::NoButton;
    const Modifiers m = modifiersOf(event.modifiers());
    input.shiftKey = m.shift;
    input.altKey = m.alt;
    input.ctrlKey = m.ctrl;
    input.metaKey = m.meta;
    return input;
}

void EditorInput::mousePress(const QMouseEvent& event)
{
    guarded([&] {
        // Stored before the tool runs, so that focusLost() has a position even if the press fails.
        lastInput_ = pointerInput(event);
        pointerDown(lastInput_);
    });
}

void EditorInput::mouseMove(const QMouseEvent& event)
{
    guarded([&] {
        lastInput_ = pointerInput(event);
        // A move has no button; the release steps it may run carry this one.
        lastInput_.button = Mouse::LOST_RELEASE;
        pointerMove(lastInput_);
    });
}

void EditorInput::mouseRelease(const QMouseEvent& event)
{
    guarded([&] {
        lastInput_ = pointerInput(event);
        pointerUp(lastInput_);
        // Runs after pointerUp(), so the tool has finished its press before texts are created. The
        // input is copied and the pending one cleared first, so a failure in dblClick() cannot
        // repeat it on the next release.
        if (pendingDblClick_ && event.button() == Qt::LeftButton) {
            const PointerInput at = *pendingDblClick_;
            pendingDblClick_.reset();
            dblClick(at);
        }
    });
}

void EditorInput::mouseDoubleClick(const QMouseEvent& event)
{
    guarded([&] {
        lastInput_ = pointerInput(event);
        pointerDown(lastInput_);
        if (event.button() == Qt::LeftButton)
            pendingDblClick_ = lastInput_;
    });
}

void EditorInput::wheelEvent(QWheelEvent& event)
{
    // The platform's own scrolling never runs, also while disabled.
    event.accept();
    WheelInput input;
    input.offsetX = event.position().x();
    input.offsetY = event.position().y();
    // Touchpads may give exact pixels, which are preferred; otherwise the angle is converted. Qt
    // counts upward scrolling as positive and WheelInput downward, hence the signs: an angle of
    // 120 becomes deltaY -100.
    if (!event.pixelDelta().isNull()) {
        input.deltaX = -event.pixelDelta().x();
        input.deltaY = -event.pixelDelta().y();
    } else {
        input.deltaX = -event.angleDelta().x() * PIXELS_PER_ANGLE;
        input.deltaY = -event.angleDelta().y() * PIXELS_PER_ANGLE;
    }
    const Modifiers m = modifiersOf(event.modifiers());
    input.shiftKey = m.shift;
    input.altKey = m.alt;
    input.ctrlKey = m.ctrl;
    input.metaKey = m.meta;
    guarded([&] { wheel(input); });
}

void EditorInput::touchEvent(QTouchEvent& event)
{
    guarded([&] {
        event.accept();
        TouchInput input;
        for (const QEventPoint& point : event.points()) {
            // Lifted fingers are left out, so touches holds those still on the canvas.
            if (point.state() != QEventPoint::Released)
                input.touches.push_back({ point.position().x(), point.position().y() });
        }
        const bool released = std::any_of(event.points().begin(), event.points().end(),
            [](const QEventPoint& p) { return p.state() == QEventPoint::Released; });
        if (event.type() == QEvent::TouchCancel || released || event.type() == QEvent::TouchEnd) {
            // Remembered because touchEnd() clears the flag. The end of a pinch must not be passed
            // to the tool as a left-button release.
            const bool wasPinching = isPinching_;
            touchEnd(input);
            if (!wasPinching && leftButtonDown_ && event.points().size() == 1) {
                // One-finger moves leave LOST_RELEASE in lastInput_, so the button is put back to
                // end the press as a real left release at the last position.
                lastInput_.button = Mouse::BUTTON1;
                lastInput_.anyButtonHeld = false;
                pointerUp(lastInput_);
            }
            return;
        }
        const bool begins = std::any_of(event.points().begin(), event.points().end(),
            [](const QEventPoint& p) { return p.state() == QEventPoint::Pressed; });
        if (begins) {
            touchStart(input);
            // One finger draws as the left button does.
            if (input.touches.size() == 1 && !isPinching_) {
                // The last value marks a button as held; without it the next pointerMove() would
                // take the finger for a hovering pointer and release it.
                lastInput_ = PointerInput { input.touches[0][0], input.touches[0][1], Mouse::BUTTON1, true };
                pointerDown(lastInput_);
            }
            return;
        }
        touchMove(input);
        if (input.touches.size() == 1 && !isPinching_ && leftButtonDown_) {
            lastInput_ = PointerInput { input.touches[0][0], input.touches[0][1], Mouse::LOST_RELEASE, true };
            pointerMove(lastInput_);
        }
    });
}

void EditorInput::nativeGesture(QNativeGestureEvent& event)
{
    guarded([&] {
        if (event.gestureType() != Qt::ZoomNativeGesture)
            return;
        event.accept();
        // A touchpad pinch zooms as the Ctrl wheel does.
        WheelInput input;
        input.offsetX = event.position().x();
        input.offsetY = event.position().y();
        input.ctrlKey = true;
        // The inverse of the formula in wheel(), whose division by k cancels this factor: a
        // gesture value of 0.1 multiplies the scale by exactly 1.1, whatever the canvas height.
        input.deltaY = -event.value() * editor.getSize()[1] / (editor.canvas.ratio * 4);
        wheel(input);
    });
}

void EditorInput::dropEvent(QDropEvent& event)
{
    guarded([&] {
        // Accepted before drop() checks whether the editor is enabled, so a disabled editor takes
        // the drop and ignores it.
        event.acceptProposedAction();
        PointerInput at;
        at.offsetX = event.position().x();
        at.offsetY = event.position().y();
        drop(at, event.mimeData(), nullptr);
    });
}

void EditorInput::keyPress(const QKeyEvent& event)
{
    guarded([&] { keyDown(toKeyEvent(event)); });
}

void EditorInput::keyRelease(const QKeyEvent& event)
{
    guarded([&] { keyUp(toKeyEvent(event)); });
}

} // namespace brivo
