#pragma once

// The bases of the snappers. A controller snapper corrects the drag of its
// controller in place (it moves the drag point, so the controller's update
// sees the snapped position); the point snapper of the creation tools
// returns the correction for one point. All in document coordinates.

#include "engine/model/core.h"

#include <optional>

namespace brivo {

class Controller;
class Editor;
class Shape;

class Snapper {
public:
    virtual ~Snapper();

    // Every correction of a controller's drag goes through here, so the
    // three current points and all eight deltas stay consistent.
    static void moveDragPointGCS(Editor& editor, Shape& shape, Controller& controller, double dx, double dy);

    // The x (or y) of the reference nearest in x (or y) to the point's, when
    // nearer than the snap distance; the first of equally near ones wins.
    static std::optional<double> snapX(const Point& point, const Path& references);
    static std::optional<double> snapY(const Point& point, const Path& references);
};

class ControllerSnapper : public Snapper {
public:
    virtual void snap(Editor&, Shape&, Controller&) { }
};

} // namespace brivo
