#pragma once

// One edge or corner handle of a single selected shape. Every step is
// computed from the press: the enclosure moved by the handle (flipping
// instead of going negative), the ratio kept when asked, and a rotated shape
// shifted so that its fixed side stays put on screen.

#include "engine/editor/manipulators/Controller.h"
#include "engine/editor/snapping/GridSnapper.h"
#include "engine/editor/snapping/SizeSnapper.h"
#include "engine/model/Obj.h"

#include <string>
#include <utility>
#include <vector>

namespace brivo {

struct BoxSizeControllerOptions {
    std::string position = "rb";
    bool doScale = false; // font size and padding follow the width
    bool doScaleChildren = false; // descendants are mapped into the new box
};

class BoxSizeController : public Controller, public SizingController {
public:
    explicit BoxSizeController(Manipulator* manipulator, BoxSizeControllerOptions options = {});

    BoxSizeControllerOptions options;
    bool keepSizeRatio = false;
    GridSnapper gridSnapper;
    SizeSnapper sizeSnapper;
    Path initialEnclosure; // local, at the press
    // The shape and every descendant (pre-order) with its snapshot at the press.
    std::vector<std::pair<ObjPtr, Json>> initialSnapshot;

    bool isKeepSizeRatio() const override { return options.doScale || keepSizeRatio; }
    std::string_view sizingPosition() const override { return options.position; }

    bool active(Editor& editor, Shape& shape) override;
    bool mouseIn(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    std::optional<CursorRequest> mouseCursor(
        Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    void initialize(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    void update(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    void finalize(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
    void draw(Editor& editor, Shape& shape) override;
    void drawDragging(Editor& editor, Shape& shape, const CanvasPointerEvent& e) override;
};

// Whether a handle at the position is offered for a shape of this sizable and size.
bool boxHandleAllowed(std::string_view position, std::string_view sizable, double width, double height);

} // namespace brivo
