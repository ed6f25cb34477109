#pragma once

// Moves a whole connector by its body. An attached end stays attached only
// while it lands on the shape it held at the press.

#include "engine/editor/manipulators/Controller.h"
#include "engine/editor/snapping/GridSnapper.h"
#include "engine/editor/snapping/MoveSnapper.h"
#include "engine/model/shapes/Shape.h"

#include <string>

namespace brivo {

class ConnectorMoveController : public Controller {
public:
    explicit ConnectorMoveController(Manipulator* manipulator);

    GridSnapper gridSnapper;
    MoveSnapper moveSnapper;
    Path controlPath;
    ShapePtr initialHead;
    ShapePtr initialTail;
    ShapePtr container;
    std::string shiftMove = "none";

    void reset() override;
    bool active(Editor& editor, Shape& shape) override;
    std::optional<CursorRequest> mouseCursor(
        Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    void initialize(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    void update(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    void finalize(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    void drawDragging(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;

private:
    bool snaps_ = false; // an end was free at the press
};

} // namespace brivo
