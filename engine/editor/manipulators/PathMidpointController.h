#pragma once

// Drags a new point out of the middle of a path segment. The path is kept
// in place on screen, and a new point that makes no real turn goes again.

#include "engine/editor/manipulators/Controller.h"
#include "engine/editor/snapping/GridSnapper.h"

namespace brivo {

class PathMidpointController : public Controller {
public:
    explicit PathMidpointController(Manipulator* manipulator);

    GridSnapper gridSnapper;
    int controlPoint = -1; // the segment from point i to i + 1
    Path controlPath; // local, at the press

    bool active(Editor& editor, Shape& shape) override;
    bool mouseIn(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    std::optional<CursorRequest> mouseCursor(
        Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    void initialize(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    void update(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    void draw(Editor& editor, Shape& shape) override;
};

} // namespace brivo
