#pragma once

// Drags one end of a connector: over a connectable shape it attaches there
// (never to the shape the other end holds), elsewhere it follows the pointer.

#include "engine/editor/manipulators/Controller.h"
#include "engine/editor/snapping/GridSnapper.h"

namespace brivo {

class ConnectorReconnectController : public Controller {
public:
    explicit ConnectorReconnectController(Manipulator* manipulator);

    GridSnapper gridSnapper;
    int controlPoint = -1; // 0: the tail, the last index: the head
    Path controlPath; // the path at the press, attached ends at their anchor points

    bool active(Editor& editor, Shape& shape) override;
    bool mouseIn(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    std::optional<CursorRequest> mouseCursor(
        Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    void initialize(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    void update(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    void draw(Editor& editor, Shape& shape) override;
    void drawDragging(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
};

class Canvas;
class Connector;
// The path with each attached end replaced by its anchor point.
Path pathWithAnchorPoints(const Connector& connector);
// A dashed line from each end's anchor point to the path's end on that side,
// and a handle at each anchor point, filled where that end is attached.
void drawConnectorEnds(Canvas& canvas, const Connector& connector);

} // namespace brivo
