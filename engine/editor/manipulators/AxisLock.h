#pragma once

// Shift during a body move locks the axis of the first step taken with it
// held ("horz" when that step is wider than high, else "vert"); the lock
// holds for the rest of the drag but only zeroes the other axis on steps
// taken with Shift held.

#include <string>

namespace brivo {

class Controller;
class Editor;
class GridSnapper;
class MoveSnapper;
class Shape;

void decideAxisLock(std::string& shiftMove, const Controller& controller, bool shiftDown);
void applyAxisLock(const std::string& shiftMove, Controller& controller, bool shiftDown);

// One step of a body move: the lock decided, the grid and then (when given)
// the object snapper on the axes the lock leaves free, the locked axis zeroed.
void snapMoveStep(Editor& editor, Shape& shape, Controller& controller, GridSnapper& grid,
    MoveSnapper* objects, std::string& shiftMove, bool shiftDown);

} // namespace brivo
