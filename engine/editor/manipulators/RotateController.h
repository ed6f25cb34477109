#pragma once

// The rotate handle of a single selected shape, 12 screen pixels beyond a
// corner of its enclosure. Rotation is stored in whole degrees; Shift snaps
// it to multiples of 15.

#include "engine/editor/manipulators/Controller.h"

#include <string>

namespace brivo {

class Canvas;

struct RotateControllerOptions {
    std::string position = "lt";
    double distance = 12; // screen pixels
};

class RotateController : public Controller {
public:
    explicit RotateController(Manipulator* manipulator, RotateControllerOptions options = {});

    RotateControllerOptions options;

    // The handle, local.
    Point getControlPoint(const Canvas& canvas, const Shape& shape) const;

    bool active(Editor& editor, Shape& shape) override;
    bool mouseIn(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    std::optional<CursorRequest> mouseCursor(
        Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    void initialize(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    void update(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    void draw(Editor& editor, Shape& shape) override;
    void drawDragging(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;

    // The stored rotation for a rotation r: into [0, 360), whole degrees
    // (so 359.6 gives 360), with snap in steps of 15.
    static double roundRotation(double r, bool snap);
};

// Degrees into [0, 360) for any finite angle.
double normalizeDegrees(double a);

} // namespace brivo
