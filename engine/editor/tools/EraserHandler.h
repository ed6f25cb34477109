#pragma once

// Deletes every shape a stroke passes over, in one "delete" undo step; the
// shapes hit fade while the stroke runs.

#include "engine/editor/tools/Handler.h"
#include "engine/model/shapes/Shape.h"

#include <vector>

namespace brivo {

class EraserHandler : public Handler {
public:
    EraserHandler();

    double dx = 0;
    double dy = 0;
    // In the order they were hit.
    std::vector<ShapePtr> deletingShapes;

    void addToDeletingShapes(Editor& editor, const Point& point);

    void reset() override;
    void onActivate(Editor& editor) override;
    void onDeactivate(Editor& editor) override;
    void initialize(Editor& editor, const CanvasPointerEvent& e) override;
    void update(Editor& editor, const CanvasPointerEvent& e) override;
    void finalize(Editor& editor, const CanvasPointerEvent& e) override;
};

} // namespace brivo
