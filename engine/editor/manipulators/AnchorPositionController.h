#pragma once

// Slides an anchored box along its parent's outline by the handle at its
// anchor point. The box keeps its angle and distance from the anchor; while
// the pointer is away from the outline the anchor stays where it was.

#include "engine/editor/manipulators/Controller.h"

namespace brivo {

class AnchorPositionController : public Controller {
public:
    explicit AnchorPositionController(Manipulator* manipulator);

    double anchorPosition = 0.5;
    Point anchorPoint { -1, -1 }; // on the parent's outline, the parent's local frame
    bool outOfPath = false;

    bool active(Editor& editor, Shape& shape) override;
    bool mouseIn(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    std::optional<CursorRequest> mouseCursor(
        Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    void initialize(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    void update(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    void draw(Editor& editor, Shape& shape) override;
    void drawDragging(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
};

} // namespace brivo
