#pragma once

#include "engine/model/core.h"

#include <optional>

namespace brivo {

class Canvas;

// What an export or a preview draws: a page or some of its shapes.
class ExportScene {
public:
    virtual ~ExportScene();
    // The union of the drawn areas, in document units; none when empty.
    virtual std::optional<Rect> viewport(Canvas& canvas) = 0;
    // Records everything that may be drawn against the canvas, so its theme
    // colours apply.
    virtual void record(Canvas& canvas) = 0;
    // Draws into the canvas's context; the caller has applied the view
    // transform unless appliesViewTransform().
    virtual void draw(Canvas& canvas) = 0;
    // A page applies the view transform itself when drawn.
    virtual bool appliesViewTransform() const { return false; }
};

} // namespace brivo
