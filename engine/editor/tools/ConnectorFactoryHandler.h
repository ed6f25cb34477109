#pragma once

// Draws a connector: its tail attaches to the shape under the press, its
// head to whatever connectable shape is under the pointer at the last move;
// the route follows the constraint it carries. Shift turns it to 15 degree
// steps about the press point.

#include "engine/editor/snapping/PointSnapper.h"
#include "engine/editor/tools/Handler.h"
#include "engine/model/shapes/Shape.h"

namespace brivo {

class ConnectorFactoryHandler : public Handler {
public:
    ConnectorFactoryHandler();

    ShapePtr tailEnd;
    Point tailAnchor { 0.5, 0.5 };
    ShapePtr headEnd;
    Point headAnchor { 0.5, 0.5 };
    ShapePtr shape;
    PointSnapper snapper { false, true };

    void reset() override;
    void onActivate(Editor& editor) override;
    void onDeactivate(Editor& editor) override;
    void onActionPerformed(Editor& editor) override;
    void updateHovering(Editor& editor, const CanvasPointerEvent& e) override;
    void initialize(Editor& editor, const CanvasPointerEvent& e) override;
    void update(Editor& editor, const CanvasPointerEvent& e) override;
    void finalize(Editor& editor, const CanvasPointerEvent& e) override;
    void drawHovering(Editor& editor, const CanvasPointerEvent& e) override;
    void drawDragging(Editor& editor, const CanvasPointerEvent& e) override;

private:
    void finishConnector(Editor& editor);
};

} // namespace brivo
