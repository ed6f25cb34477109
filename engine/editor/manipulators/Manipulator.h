#pragma once

// The controllers that act on one selected shape of a type, in priority
// order: a press goes to the first controller that is active, has the
// pointer in it and accepts; handles are drawn from the last to the first,
// so the first lies on top. One manipulator serves every shape of its type,
// and only one drag exists at a time.

#include "engine/editor/KeyEvent.h"
#include "engine/editor/manipulators/Controller.h"
#include "engine/render/CanvasPointerEvent.h"

#include <memory>
#include <optional>
#include <vector>

namespace brivo {

class Editor;
class Shape;

class Manipulator {
public:
    Manipulator();
    virtual ~Manipulator();
    Manipulator(const Manipulator&) = delete;
    Manipulator& operator=(const Manipulator&) = delete;

    std::vector<std::unique_ptr<Controller>> controllers;
    Controller* draggingController = nullptr;

    // Subclasses fill the list in their constructor.
    template <class C, class... Args> C& add(Args&&... args)
    {
        auto controller = std::make_unique<C>(this, std::forward<Args>(args)...);
        C& ref = *controller;
        controllers.push_back(std::move(controller));
        return ref;
    }

    bool isDragging() const;
    bool mouseIn(Editor& editor, Shape& shape, const CanvasPointerEvent& e);
    bool mouseInHandles(Editor& editor, Shape& shape, const CanvasPointerEvent& e);
    std::optional<CursorRequest> mouseCursor(Editor& editor, Shape& shape, const CanvasPointerEvent& e);
    bool pointerDown(Editor& editor, Shape& shape, const CanvasPointerEvent& e);
    bool pointerMove(Editor& editor, Shape& shape, const CanvasPointerEvent& e);
    bool pointerUp(Editor& editor, Shape& shape, const CanvasPointerEvent& e);
    bool keyDown(Editor& editor, Shape& shape, const KeyEvent& e);
    bool keyUp(Editor& editor, Shape& shape, const KeyEvent& e);
    void draw(Editor& editor, Shape& shape);
    // Whether draw would draw anything for the shape: some controller of it is active.
    bool draws(Editor& editor, Shape& shape);
    // The shape's outline, width screen pixels wide, then the controllers' hover feedback.
    void drawHovering(Editor& editor, Shape& shape, const CanvasPointerEvent& e, double width = 1.5);
};

// The hover feedback of any shape through the manipulator of its type;
// nothing when the type has none.
void drawShapeHovering(Editor& editor, Shape& shape, const CanvasPointerEvent& e);

} // namespace brivo
