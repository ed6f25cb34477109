#pragma once

// What opening and closing an in-place editor do to the shape and the
// history: the canvas stops drawing the shape's text (the editor shows it
// instead), and everything typed until closing is one "edit-text" undo step.

#include <memory>

namespace brivo {

class Action;
class Box;
class Editor;

class InplaceAction {
public:
    // Hides the box's text on the canvas and starts the "edit-text" action.
    void start(Editor& editor, Box& box);
    // Ends the "edit-text" action if it is still the open one: another may have ended it since.
    void end(Editor& editor);
    // Draws the box's text on the canvas again.
    static void showText(Editor& editor, Box& box);

private:
    std::weak_ptr<Action> m_action;
};

} // namespace brivo
