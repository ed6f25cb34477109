#pragma once

// The default tool: selects by press, Shift-press, right-press and rubber
// band, duplicates the selection with an Alt-drag, shows hover outlines,
// and hands presses, drags, releases and keys of the selected shapes to
// their manipulators, whose controllers move, resize and reshape them.
//
// A left press decides what the gesture is: pointing a shape (its
// manipulator takes the drag), brushing a rubber band, or dragging fresh
// copies. Each is a small state below that keeps its own data and ends
// itself at the release.

#include "engine/editor/tools/Handler.h"
#include "engine/model/shapes/Shape.h"

#include <memory>
#include <vector>

namespace brivo {

class SelectHandler : public Handler {
public:
    SelectHandler();
    ~SelectHandler() override;

    // The shape a press acts on: a selected shape whose handles are under
    // the pointer first, else the topmost shape there.
    ShapePtr getShapeAt(Editor& editor, const CanvasPointerEvent& e);

    SelectionPress selectionPress() const override;
    // The press looks for its shape and handle itself and always paints.
    bool movesBeforePress() const override { return false; }
    // Ends a rubber band; a Shift-press's deselection and copies being
    // dragged still settle at the release.
    void cancel(Editor& editor) override;
    void pointerDown(Editor& editor, const CanvasPointerEvent& e) override;
    void pointerMove(Editor& editor, const CanvasPointerEvent& e) override;
    void pointerUp(Editor& editor, const CanvasPointerEvent& e) override;
    bool keyDown(Editor& editor, const KeyEvent& e) override;
    void keyUp(Editor&, const KeyEvent&) override { }
    void drawSelection(Editor& editor) override;

private:
    class State;
    class Idle;
    class PointingShape;
    class Brushing;
    class DuplicatingDrag;

    void pressLeft(Editor& editor, const CanvasPointerEvent& e);

    // One object per state, kept for the tool's life: a state may end
    // itself while its own step still runs.
    std::unique_ptr<Idle> idle_;
    std::unique_ptr<PointingShape> pointing_;
    std::unique_ptr<Brushing> brushing_;
    std::unique_ptr<DuplicatingDrag> duplicating_;
    State* state_;
    // Editor paints when the release began.
    unsigned releasePaints_ = 0;
};

} // namespace brivo
