#pragma once

// Lands one point of the dragged geometry on the grid while the editor's
// snap-to-grid is on. Draws nothing.

#include "engine/editor/snapping/Snapper.h"

namespace brivo {

class GridSnapper : public ControllerSnapper {
public:
    Point initialPointToSnap { 0, 0 };
    Point pointToSnap { 0, 0 };

    void setPointToSnap(Editor& editor, Controller& controller, const Point& point);
    void snap(Editor& editor, Shape& shape, Controller& controller) override;
};

// x rounded to a multiple of the cell, halves upwards; a cell that is not
// positive leaves x as it is.
double snapToGridLine(double x, double cell);

} // namespace brivo
