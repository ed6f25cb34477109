/*
 * Hands the pointer and key events of one shape to its controllers in list order. The controller
 * that accepts a press is kept in draggingController, and the moves and the release go to it
 * alone, with no further test of active or mouseIn. The controllers' own dragging flags are a
 * second piece of state: they decide whether handles are drawn and whose cursor shows.
 */
#include "engine/editor/manipulators/Manipulator.h"

#include "engine/editor/Editor.h"
#include "engine/editor/manipulators/ControlPoint.h"
#include "engine/editor/manipulators/ManipulatorManager.h"
#include "engine/model/Constants.h"
#include "engine/model/shapes/Shape.h"

namespace brivo {

Manipulator::Manipulator() = default;
Manipulator::~Manipulator() = default;

bool Manipulator::isDragging() const
{
    // Asks the controllers' flags and not draggingController, which pointerUp clears before the
    // controller has handled its release.
    for (const auto& c : controllers)
        if (c->dragging)
            return true;
    return false;
}

bool Manipulator::mouseIn(Editor& editor, Shape& shape, const CanvasPointerEvent& e)
{
    // The controller that drags is asked first: the pointer is mostly on what it drags, and
    // the others' handles would want the bounds of everything the step just moved.
    Controller* first = nullptr;
    for (const auto& c : controllers) {
        if (c->dragging) {
            first = c.get();
            break;
        }
    }
    if (first && first->active(editor, shape) && first->mouseIn(editor, shape, e))
        return true;
    // The dragging controller was already asked. If the third of four drags, the order is third,
    // first, second, fourth.
    for (const auto& c : controllers)
        if (c.get() != first && c->active(editor, shape) && c->mouseIn(editor, shape, e))
            return true;
    return false;
}

bool Manipulator::mouseInHandles(Editor& editor, Shape& shape, const CanvasPointerEvent& e)
{
    // Controllers without a handle don't count here, even when the pointer is in their area.
    for (const auto& c : controllers)
        if (c->hasHandle && c->active(editor, shape) && c->mouseIn(editor, shape, e))
            return true;
    return false;
}

std::optional<CursorRequest> Manipulator::mouseCursor(
    Editor& editor, Shape& shape, const CanvasPointerEvent& e)
{
    // The dragging controller keeps its cursor even when the pointer has left its handle, so
    // neither active nor mouseIn is asked.
    for (const auto& c : controllers)
        if (c->dragging)
            return c->mouseCursor(editor, shape, e);
    for (const auto& c : controllers)
        if (c->active(editor, shape) && c->mouseIn(editor, shape, e))
            return c->mouseCursor(editor, shape, e);
    return std::nullopt;
}

bool Manipulator::pointerDown(Editor& editor, Shape& shape, const CanvasPointerEvent& e)
{
    for (const auto& c : controllers) {
        // The order of the tests matters: pointerDown may start a drag, so it runs only on a
        // controller that is active and hit. If it returns false, the next controller gets its
        // chance.
        if (c->active(editor, shape) && c->mouseIn(editor, shape, e) && c->pointerDown(editor, shape, e)) {
            draggingController = c.get();
            return true;
        }
    }
    return false;
}

bool Manipulator::pointerMove(Editor& editor, Shape& shape, const CanvasPointerEvent& e)
{
    // Hover feedback is for unselected shapes only; the forwarding below happens either way.
    if (!editor.selection.isSelected(shape) && mouseIn(editor, shape, e))
        drawHovering(editor, shape, e);
    return draggingController ? draggingController->pointerMove(editor, shape, e) : false;
}

bool Manipulator::pointerUp(Editor& editor, Shape& shape, const CanvasPointerEvent& e)
{
    Controller* c = draggingController;
    // Cleared before the call, so code run by the release already finds no drag target here.
    draggingController = nullptr;
    return c ? c->pointerUp(editor, shape, e) : false;
}

bool Manipulator::keyDown(Editor& editor, Shape& shape, const KeyEvent& e)
{
    // Keys have no position, so being active is enough, and the first controller that handles the
    // key ends the search.
    for (const auto& c : controllers) {
        if (c->active(editor, shape) && c->keyDown(editor, shape, e))
            return true;
    }
    return false;
}

bool Manipulator::keyUp(Editor& editor, Shape& shape, const KeyEvent& e)
{
    for (const auto& c : controllers)
        if (c->active(editor, shape) && c->keyUp(editor, shape, e))
            return true;
    return false;
}

void Manipulator::draw(Editor& editor, Shape& shape)
{
    // Handles vanish during a drag.
    if (isDragging())
        return;
    for (auto it = controllers.rbegin(); it != controllers.rend(); ++it)
        if ((*it)->active(editor, shape))
            (*it)->draw(editor, shape);
}

bool Manipulator::draws(Editor& editor, Shape& shape)
{
    // Keep these tests in step with draw, or the answer no longer matches what it does.
    if (isDragging())
        return false;
    for (const auto& c : controllers)
        if (c->active(editor, shape))
            return true;
    return false;
}

void Manipulator::drawHovering(Editor& editor, Shape& shape, const CanvasPointerEvent& e, double width)
{
    // The outline goes first so that the controllers' feedback lies over it.
    drawHoveringOutline(editor.canvas, shape, shape.getOutline(), width);
    for (const auto& c : controllers)
        if (c->active(editor, shape))
            c->drawHovering(editor, shape, e);
}

void drawShapeHovering(Editor& editor, Shape& shape, const CanvasPointerEvent& e)
{
    if (Manipulator* m = ManipulatorManager::getInstance().get(shape.type))
        m->drawHovering(editor, shape, e);
}

} // namespace brivo
