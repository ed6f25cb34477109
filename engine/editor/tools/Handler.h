#pragma once

// The base of the tools. The editor gives the active tool every pointer and
// key event of the canvas; the base turns a left-button press, moves and
// the release into one drag (initialize, update, finalize) and leaves the
// rest to small hooks with empty bodies.

#include "engine/editor/KeyEvent.h"
#include "engine/editor/tools/SelectionPress.h"
#include "engine/model/core.h"
#include "engine/render/CanvasPointerEvent.h"

#include <string>

namespace brivo {

class Editor;

struct HandlerOptions {
    // Stay active after one use.
    bool defaultLock = false;
};

class Handler {
public:
    explicit Handler(std::string id, HandlerOptions options = {});
    virtual ~Handler();
    Handler(const Handler&) = delete;
    Handler& operator=(const Handler&) = delete;

    std::string id;
    HandlerOptions options;
    bool dragging = false;
    Point dragStartPoint { -1, -1 }; // document points
    Point dragPoint { -1, -1 };

    virtual void reset();
    // Ends the gesture under way without its release (Escape, or a step of
    // the tool that failed); the caller settles the open action.
    virtual void cancel(Editor&) { reset(); }
    // The controllers' one question to the active tool.
    virtual SelectionPress selectionPress() const { return {}; }
    // One use ended: back to the default tool unless the tool is locked.
    virtual void complete(Editor& editor);
    virtual void activate(Editor& editor);
    virtual void deactivate(Editor& editor);
    virtual void onActivate(Editor&) { }
    virtual void onDeactivate(Editor&) { }
    virtual void onActionPerformed(Editor&) { }
    virtual void initialize(Editor&, const CanvasPointerEvent&) { }
    virtual void update(Editor&, const CanvasPointerEvent&) { }
    virtual void updateHovering(Editor&, const CanvasPointerEvent&) { }
    virtual void finalize(Editor&, const CanvasPointerEvent&) { }
    virtual void pointerDown(Editor& editor, const CanvasPointerEvent& e);
    // Whether a press is first given to pointerMove at its point, for what the tool keeps
    // from hovering; a tool whose press finds all that itself and paints its frame says no.
    virtual bool movesBeforePress() const { return true; }
    // A lost release (Mouse::LOST_RELEASE) ends a drag like a left one.
    virtual void pointerUp(Editor& editor, const CanvasPointerEvent& e);
    virtual void pointerMove(Editor& editor, const CanvasPointerEvent& e);
    // Escape while dragging cancels the open action and the gesture. Returns false.
    virtual bool keyDown(Editor& editor, const KeyEvent& e);
    virtual void keyUp(Editor&, const KeyEvent&) { }
    virtual void drawSelection(Editor&) { }
    virtual void drawHovering(Editor&, const CanvasPointerEvent&) { }
    virtual void drawDragging(Editor&, const CanvasPointerEvent&) { }

protected:
    // The drag every tool shares: a left press starts it at its document
    // point (false for other buttons), moves carry the point along, and a
    // left release or a lost one ends it.
    bool startDrag(Editor& editor, const CanvasPointerEvent& e);
    void followDrag(Editor& editor, const CanvasPointerEvent& e);
    bool endsDrag(const CanvasPointerEvent& e) const;
};

} // namespace brivo
