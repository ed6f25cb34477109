#pragma once

// Drags one point of an editable path; an end dropped within reach of the
// other end closes the path, and points left on a straight line go.

#include "engine/editor/manipulators/Controller.h"
#include "engine/editor/snapping/GridSnapper.h"

namespace brivo {

class PathShape;

struct PathPointControllerOptions {
    bool exceptEndPoints = false; // connectors: their ends belong to the reconnect handles
};

class PathPointController : public Controller {
public:
    explicit PathPointController(Manipulator* manipulator, PathPointControllerOptions options = {});

    PathPointControllerOptions options;
    GridSnapper gridSnapper;
    int controlPoint = 0;
    Path controlPath; // local, at the press

    bool active(Editor& editor, Shape& shape) override;
    bool mouseIn(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    std::optional<CursorRequest> mouseCursor(
        Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    void initialize(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    void update(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    void draw(Editor& editor, Shape& shape) override;
};

// q turned about base into the nearest direction of a 15-degree step, at the same distance.
Point snapDirection(const Point& base, const Point& q);
// A single selected path whose points may be edited, outside a fresh press or a duplicating drag.
bool isEditablePathSelection(Editor& editor, Shape& shape);

} // namespace brivo
