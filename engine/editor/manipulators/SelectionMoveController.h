#pragma once

// Moves every shape of a multi-selection by the body of any of them, and
// drops them into the container under the pointer when it takes them all.

#include "engine/editor/manipulators/Controller.h"
#include "engine/editor/snapping/GridSnapper.h"
#include "engine/editor/snapping/MoveSnapper.h"
#include "engine/model/shapes/Shape.h"

#include <string>
#include <vector>

namespace brivo {

class SelectionMoveController : public Controller {
public:
    explicit SelectionMoveController(Manipulator* manipulator);

    GridSnapper gridSnapper;
    MoveSnapper moveSnapper;
    ShapePtr container;
    std::string shiftMove = "none";

    void reset() override;
    bool active(Editor& editor, Shape& shape) override;
    bool mouseIn(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    std::optional<CursorRequest> mouseCursor(
        Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    // The selected shapes, each replaced by what a drag of it moves, without repeats.
    std::vector<ShapePtr> getTargetShapes(Editor& editor) const;
    void initialize(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    void update(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    void finalize(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    void draw(Editor& editor, Shape& shape) override;
    void drawDragging(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;

private:
    // Found once per press: what a step moves and what the container search passes over.
    std::vector<ShapePtr> targets_;
    std::vector<ObjPtr> moved_;
    std::vector<const Shape*> excluded_;
};

} // namespace brivo
