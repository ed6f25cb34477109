#pragma once

// A corner handle of a multi-selection: resizes every selected shape and
// its descendants into the dragged selection rect. The ratio is kept unless
// Shift is held at the press; with it kept, font sizes and box paddings
// scale with the width. Every step starts again from the press.

#include "engine/editor/manipulators/Controller.h"
#include "engine/editor/snapping/GridSnapper.h"
#include "engine/editor/snapping/SizeSnapper.h"
#include "engine/model/Obj.h"

#include <string>
#include <utility>
#include <vector>

namespace brivo {

struct SelectionSizeControllerOptions {
    std::string position = "rb";
};

class SelectionSizeController : public Controller, public SizingController {
public:
    explicit SelectionSizeController(Manipulator* manipulator, SelectionSizeControllerOptions options = {});

    SelectionSizeControllerOptions options;
    bool keepSizeRatio = false;
    GridSnapper gridSnapper;
    SizeSnapper sizeSnapper;
    Path initialEnclosure; // document coordinates, closed
    // Every selected shape and descendant (pre-order) with its snapshot at the press.
    std::vector<std::pair<ObjPtr, Json>> initialSnapshot;

    bool isKeepSizeRatio() const override { return keepSizeRatio; }
    std::string_view sizingPosition() const override { return options.position; }
    bool sizesSelection() const override { return true; }

    void reset() override;
    bool active(Editor& editor, Shape& shape) override;
    bool mouseIn(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    std::optional<CursorRequest> mouseCursor(
        Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    void initialize(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    void update(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    void draw(Editor& editor, Shape& shape) override;
    void drawDragging(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;

private:
    Point handlePoint(Editor& editor) const;
};

} // namespace brivo
