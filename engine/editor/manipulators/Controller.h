#pragma once

// One handle or drag behaviour of a manipulator (resize at one corner,
// rotate, move, one connector end). The base keeps the drag in three
// coordinate systems, turns an accepted left press, the moves and the
// release into initialize, update and finalize, and cancels the open action
// on Escape. A press already runs one update with every delta 0.

#include "engine/editor/KeyEvent.h"
#include "engine/editor/tools/SelectionPress.h"
#include "engine/model/core.h"
#include "engine/render/CanvasPointerEvent.h"

#include <optional>
#include <string>

namespace brivo {

class Editor;
class Manipulator;
class Shape;

struct CursorRequest {
    std::string cursor;
    double angle = 0;
    bool operator==(const CursorRequest&) const = default;
};

class Controller {
public:
    explicit Controller(Manipulator* manipulator);
    virtual ~Controller();
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    bool hasHandle = false;
    bool dragging = false;
    // Local (the shape's frame), document and canvas-pixel points.
    Point dragStartPoint { -1, -1 };
    Point dragStartPointGCS { -1, -1 };
    Point dragStartPointCCS { -1, -1 };
    Point dragPrevPoint { -1, -1 };
    Point dragPrevPointGCS { -1, -1 };
    Point dragPrevPointCCS { -1, -1 };
    Point dragPoint { -1, -1 };
    Point dragPointGCS { -1, -1 };
    Point dragPointCCS { -1, -1 };
    double dx = 0;
    double dy = 0;
    double dxStep = 0;
    double dyStep = 0;
    double dxGCS = 0;
    double dyGCS = 0;
    double dxStepGCS = 0;
    double dyStepGCS = 0;
    Manipulator* manipulator;

    virtual void reset();
    virtual bool active(Editor& editor, Shape& shape);
    virtual bool mouseIn(Editor& editor, Shape& shape, const CanvasPointerEvent& e);
    virtual std::optional<CursorRequest> mouseCursor(
        Editor& editor, Shape& shape, const CanvasPointerEvent& e);
    virtual void draw(Editor&, Shape&) { }
    virtual void drawDragging(Editor&, Shape&, const CanvasPointerEvent&) { }
    virtual void drawHovering(Editor&, Shape&, const CanvasPointerEvent&) { }
    virtual void initialize(Editor&, Shape&, const CanvasPointerEvent&) { }
    virtual void update(Editor&, Shape&, const CanvasPointerEvent&) { }
    // Ends the drag's action, which makes the gesture one undo step.
    virtual void finalize(Editor& editor, Shape& shape, const CanvasPointerEvent& e);
    virtual bool pointerDown(Editor& editor, Shape& shape, const CanvasPointerEvent& e);
    virtual bool pointerMove(Editor& editor, Shape& shape, const CanvasPointerEvent& e);
    // A lost release (Mouse::LOST_RELEASE) ends the drag like a left one, so
    // no action stays open.
    virtual bool pointerUp(Editor& editor, Shape& shape, const CanvasPointerEvent& e);
    virtual bool keyDown(Editor& editor, Shape& shape, const KeyEvent& e);
    virtual bool keyUp(Editor&, Shape&, const KeyEvent&) { return false; }

    // Moves the current point to the document point and recomputes the
    // other two systems and every delta, as a pointer move does.
    void setDragPointGCS(Editor& editor, Shape& shape, const Point& gcs);

    // What the active tool's press means for the handles, asked of the tool.
    static SelectionPress selectionPress(const Editor& editor);
    static bool pointerDownUnselectedShape(const Editor& editor);
    static bool duplicatedDragging(const Editor& editor);
};

} // namespace brivo
