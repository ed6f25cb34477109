#pragma once

// Snaps a moved rect: its centre and four corners, the nearest alignment per
// axis winning.

#include "engine/editor/snapping/ObjectSnapper.h"

namespace brivo {

class MoveSnapper : public ObjectSnapper {
public:
    // The points become the rect's centre, then its left-top, right-top,
    // right-bottom and left-bottom corners, through the shape's frame.
    void setRectToSnap(Editor& editor, Shape& shape, const Rect& rect);
    void snap(Editor& editor, Shape& shape, Controller& controller) override
    {
        snap(editor, shape, controller, true, true);
    }
    void snap(Editor& editor, Shape& shape, Controller& controller, bool snapX, bool snapY);
};

} // namespace brivo
