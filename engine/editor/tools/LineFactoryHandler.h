#pragma once

// Draws a line by one drag, or click by click after a click without
// movement. Click-by-click entry ends with a click on the last point, a
// click once the floating end closed onto the first point, Enter or Escape.

#include "engine/editor/snapping/PointSnapper.h"
#include "engine/editor/tools/Handler.h"
#include "engine/model/shapes/Shape.h"

namespace brivo {

class LineFactoryHandler : public Handler {
public:
    LineFactoryHandler();

    Path points;
    bool closed = false;
    bool draggingMoved = false;
    bool multiPointMode = false;
    ShapePtr shape;
    PointSnapper snapper;

    void reset() override;
    void onActivate(Editor& editor) override;
    void onDeactivate(Editor& editor) override;
    void onActionPerformed(Editor& editor) override;
    void updateHovering(Editor& editor, const CanvasPointerEvent& e) override;
    void initialize(Editor& editor, const CanvasPointerEvent& e) override;
    void update(Editor& editor, const CanvasPointerEvent& e) override;
    void finalize(Editor& editor, const CanvasPointerEvent& e) override;
    void pointerDown(Editor& editor, const CanvasPointerEvent& e) override;
    void pointerMove(Editor& editor, const CanvasPointerEvent& e) override;
    void pointerUp(Editor& editor, const CanvasPointerEvent& e) override;
    bool keyDown(Editor& editor, const KeyEvent& e) override;
    void drawHovering(Editor& editor, const CanvasPointerEvent& e) override;
    void drawDragging(Editor& editor, const CanvasPointerEvent& e) override;

    // Ends entry with the entered points; the floating end is dropped.
    void finishMultipointMode(Editor& editor);

private:
    void finish(Editor& editor);
};

// The point turned about the origin to the nearest multiple of 15 degrees,
// at the same distance.
Point constrainAngle(const Point& origin, const Point& point);

} // namespace brivo
