#pragma once

// Draws a pen stroke through every pointer point; a stroke ending within
// SNAP_DISTANCE of its start is closed. Strokes shorter than 2 are dropped.

#include "engine/editor/tools/Handler.h"
#include "engine/model/shapes/Shape.h"

namespace brivo {

class FreehandFactoryHandler : public Handler {
public:
    FreehandFactoryHandler();

    Path draggingPoints;
    bool closed = false;
    ShapePtr shape;

    void reset() override;
    void onActivate(Editor& editor) override;
    void onDeactivate(Editor& editor) override;
    void initialize(Editor& editor, const CanvasPointerEvent& e) override;
    void update(Editor& editor, const CanvasPointerEvent& e) override;
    void finalize(Editor& editor, const CanvasPointerEvent& e) override;
    void pointerMove(Editor& editor, const CanvasPointerEvent& e) override;

protected:
    FreehandFactoryHandler(std::string id, bool closable);
    virtual ShapePtr createStroke(Editor& editor, const Path& points);

private:
    void finishStroke(Editor& editor);
    bool closable_;
};

} // namespace brivo
