#pragma once

// The default tool: selects by press, Shift-press, right-press and rubber
// band, duplicates the selection with an Alt-drag, shows hover outlines,
// and hands presses, drags, releases and keys of the selected shapes to
// their manipulators, whose controllers move, resize and reshape them.

#include "engine/editor/tools/Handler.h"
#include "engine/model/shapes/Shape.h"

#include <vector>

namespace brivo {

class Manipulator;

class SelectHandler : public Handler {
public:
    SelectHandler();

    // Shift-pressed while selected: deselected at the release unless dragged.
    std::vector<ShapePtr> deselectOnPointerUp;

    // The shape a press acts on: a selected shape whose handles are under
    // the pointer first, else the topmost shape there.
    ShapePtr getShapeAt(Editor& editor, const CanvasPointerEvent& e);

    void pointerDown(Editor& editor, const CanvasPointerEvent& e) override;
    void pointerMove(Editor& editor, const CanvasPointerEvent& e) override;
    void pointerUp(Editor& editor, const CanvasPointerEvent& e) override;
    bool keyDown(Editor& editor, const KeyEvent& e) override;
    void keyUp(Editor&, const KeyEvent&) override { }
    void drawSelection(Editor& editor) override;

private:
    void duplicateSelection(Editor& editor, const ShapePtr& target, const Point& point);
    void settleDuplicate(Editor& editor);
};

} // namespace brivo
