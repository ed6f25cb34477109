#pragma once

// Snaps the points of a dragged rect to the reference points of the other
// boxes of the page and draws the guide lines while an alignment holds.

#include "engine/editor/snapping/SnapReferences.h"
#include "engine/editor/snapping/Snapper.h"

#include <optional>
#include <vector>

namespace brivo {

class ObjectSnapper : public ControllerSnapper {
public:
    Path initialPointsToSnap;
    Path pointsToSnap;
    SnapReferences referencePoints;
    Path guidePoints;
    std::optional<double> snappedX;
    std::optional<double> snappedY;

    // Every box of the current page but the excluded shapes is a reference.
    void setReferencePoints(Editor& editor, const std::vector<const Shape*>& excluded);
    void sortReferencePoints(const Point& point) { referencePoints.sortBy(point); }
    void draw(Editor& editor);
    void drawSnappingX(Editor& editor, double x);
    void drawSnappingY(Editor& editor, double y);

protected:
    Point meanOfPointsToSnap() const;
};

// The shapes and all their descendants.
std::vector<const Shape*> withDescendants(const std::vector<const Shape*>& shapes);

// A cross at each point and a line through them along the axis (0: a
// vertical line at x, 1: a horizontal one at y), in document coordinates.
void drawSnappingGuide(Editor& editor, const Path& points, int axis, double at, bool crossAlone = false);

} // namespace brivo
