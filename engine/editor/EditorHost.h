#pragma once

// What the editor needs of the element it lives in: the canvas widget
// implements it; headless editors (tests, benchmarks) have none.

#include "engine/model/core.h"

#include <string>

namespace brivo {

class ShapeOverlayHost;

class EditorHost {
public:
    virtual ~EditorHost() = default;

    virtual void focusCanvas() = 0;
    // A CSS cursor text: "default", "grab", ... or an image cursor.
    virtual void setCanvasCursor(const std::string& cursor) = 0;
    virtual void setCanvasOpacity(double opacity) = 0;
    // Layout size of the canvas in CSS pixels.
    virtual void setCanvasSize(double width, double height) = 0;
    // Size of the element holding the canvas, in CSS pixels; 0 x 0 when not shown.
    virtual Point parentSize() const = 0;
    // The backing image changed; show it when the platform paints next.
    virtual void canvasChanged() = 0;
    virtual double devicePixelRatio() const { return 1; }
    // A text field, text editor or the in-place editor has the focus.
    virtual bool inEditMode() const { return false; }
    // A modal dialog or a popup is open.
    virtual bool inModalDialog() const { return false; }
    // Where link badges go; none without a screen.
    virtual ShapeOverlayHost* overlayHost() { return nullptr; }
};

} // namespace brivo
