#pragma once

// Snaps one point of a creation tool to the other boxes and to the grid and
// returns the correction, which the tool applies itself. The references are
// those of the page when they were last set (on activation and after every
// action), so the shape being drawn is never one of them.

#include "engine/editor/snapping/SnapReferences.h"
#include "engine/editor/snapping/Snapper.h"

#include <optional>
#include <vector>

namespace brivo {

class PointSnapper : public Snapper {
public:
    explicit PointSnapper(bool allowSnapToObjects = true, bool allowSnapToGrid = true);

    bool allowSnapToObjects;
    bool allowSnapToGrid;
    Point pointToSnap { 0, 0 };
    SnapReferences referencePoints;
    std::optional<double> snappedX;
    std::optional<double> snappedY;
    bool drawSnappedX = false;
    bool drawSnappedY = false;
    double snapDX = 0;
    double snapDY = 0;
    // The caller may replace these after a snap to have guides drawn through
    // other points of what it draws.
    Path guidePoints;

    void setReferences(Editor& editor, const std::vector<const Shape*>& excluded = {});
    void sortReferencePoints(const Point& point) { referencePoints.sortBy(point); }
    // [dx, dy] to add to the point, or none when nothing snapped.
    std::optional<Point> snap(Editor& editor, const Point& point);
    void snapToObjects(Editor& editor, const Point& point);
    void snapToGrid(Editor& editor, const Point& point);
    void draw(Editor& editor);
};

} // namespace brivo
