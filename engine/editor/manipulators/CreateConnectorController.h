#pragma once

// Draws a new connector out of a handle beside the selected shape: its tail
// holds the shape, its head attaches to whatever lies under the pointer. A
// release where the press was leaves nothing behind.

#include "engine/editor/manipulators/Controller.h"
#include "engine/editor/snapping/GridSnapper.h"
#include "engine/model/shapes/Shape.h"

#include <string>

namespace brivo {

class Canvas;
class Connector;

struct CreateConnectorControllerOptions {
    std::string position = "b";
    double distance = 16; // screen pixels outside the enclosure
};

class CreateConnectorController : public Controller {
public:
    explicit CreateConnectorController(
        Manipulator* manipulator, CreateConnectorControllerOptions options = {});

    CreateConnectorControllerOptions options;
    GridSnapper gridSnapper;
    std::shared_ptr<Connector> connector; // the one being drawn

    void reset() override;
    bool active(Editor& editor, Shape& shape) override;
    // The handle's point in the shape's local frame.
    Point getControlPoint(const Canvas& canvas, const Shape& shape) const;
    bool mouseIn(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    std::optional<CursorRequest> mouseCursor(
        Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    void initialize(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    void update(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    void finalize(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    void draw(Editor& editor, Shape& shape) override;
    void drawDragging(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
};

} // namespace brivo
