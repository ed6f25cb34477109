#pragma once

// The point snapping of the creation tools: the correction of one point,
// the guide points drawn through, and the guides.

#include "engine/model/core.h"

#include <optional>

namespace brivo {

class Editor;

class CreationSnapping {
public:
    CreationSnapping(bool allowSnapToObjects, bool allowSnapToGrid);

    void collectReferences(Editor& editor);
    // The shift to add to the point, or none when nothing snapped.
    std::optional<Point> snap(Editor& editor, const Point& point);
    // Guides are then drawn through the rectangle's four corners.
    void setGuideRect(const Rect& rect);
    void draw(Editor& editor);

private:
    bool allowSnapToObjects_;
    bool allowSnapToGrid_;
};

} // namespace brivo
