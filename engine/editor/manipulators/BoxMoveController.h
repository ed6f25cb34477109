#pragma once

// Moves a single selected shape by its body (or the ancestor it moves with)
// and drops it into the container under the pointer.

#include "engine/editor/manipulators/Controller.h"
#include "engine/editor/snapping/GridSnapper.h"
#include "engine/editor/snapping/MoveSnapper.h"
#include "engine/model/shapes/Shape.h"

#include <string>

namespace brivo {

class BoxMoveController : public Controller {
public:
    explicit BoxMoveController(Manipulator* manipulator);

    GridSnapper gridSnapper;
    MoveSnapper moveSnapper;
    ShapePtr container; // the shape that receives the moved one; null for the page
    std::string shiftMove = "none";

    void reset() override;
    bool active(Editor& editor, Shape& shape) override;
    std::optional<CursorRequest> mouseCursor(
        Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    void initialize(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    void update(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    void finalize(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    void draw(Editor& editor, Shape& shape) override;
    void drawDragging(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;

private:
    ShapePtr moved_; // null when the drag moves nothing (the page)
};

// The container outlined 3 pixels wide through its own manipulator.
void drawContainerHovering(Editor& editor, const ShapePtr& container, const CanvasPointerEvent& e);

} // namespace brivo
