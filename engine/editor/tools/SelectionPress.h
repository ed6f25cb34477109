#pragma once

namespace brivo {

// What the press under way means for the handles of the selected shapes.
// Only the select tool's presses mean anything to them.
struct SelectionPress {
    // The press selected a shape that was not selected: its handles wait
    // for the release, its body drags at once.
    bool pointerDownUnselectedShape = false;
    // The press copied the selection in place and the copies are dragged:
    // resize, rotate, anchor and path handles stay inactive.
    bool duplicatedDragging = false;
};

} // namespace brivo
