#pragma once

// Moves an anchored box (a label on a connector or on another shape) by its
// body: the anchor point on the parent's outline stays, the box's angle and
// distance from it change, and the placement constraint puts the box there.

#include "engine/editor/manipulators/Controller.h"
#include "engine/editor/snapping/GridSnapper.h"
#include "engine/editor/snapping/MoveSnapper.h"

#include <string>

namespace brivo {

class Box;
class Canvas;

class AnchorMoveController : public Controller {
public:
    explicit AnchorMoveController(Manipulator* manipulator);

    GridSnapper gridSnapper;
    MoveSnapper moveSnapper;
    std::string shiftMove = "none";

    bool active(Editor& editor, Shape& shape) override;
    std::optional<CursorRequest> mouseCursor(
        Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    void initialize(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    void update(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    void draw(Editor& editor, Shape& shape) override;
    void drawDragging(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
};

// The single selected box that is anchored on a shape other than the page or
// a group, and may move; null otherwise.
Box* anchoredOnShape(Editor& editor, Shape& shape);
// The point at the box's anchorPosition along its parent's outline, in the
// parent's local frame; nullopt when the parent has no outline.
std::optional<Point> anchorPointOf(const Box& box);
// The dashed line from the box's centre to the point on its parent's outline.
void drawAnchorGuide(Canvas& canvas, const Box& box, const Point& anchor);

} // namespace brivo
