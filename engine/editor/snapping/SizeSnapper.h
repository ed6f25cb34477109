#pragma once

// Snaps the corners of a rect being resized by one handle, keeping the
// ratio of width to height when the controller keeps it. Works only on
// shapes that are not rotated and not anchored.

#include "engine/editor/snapping/ObjectSnapper.h"

#include <string>
#include <string_view>

namespace brivo {

// What a resizing controller tells its size snapper.
class SizingController {
public:
    virtual ~SizingController() = default;
    virtual std::string_view sizingPosition() const = 0;
    virtual bool isKeepSizeRatio() const = 0;
    // The selection's bounding rect is resized rather than the shape's.
    virtual bool sizesSelection() const { return false; }
};

class SizeSnapper : public ObjectSnapper {
public:
    Path initialEnclosure; // LT, RT, RB, LB at the start
    double sizingRatio = 0; // height / width while the ratio is kept, else 0
    std::string position;

    void setSizeToSnap(Editor& editor, Shape& shape, Controller& controller);
    Path movePointsToSnap(std::string_view position, const Path& points, double dx, double dy) const;
    Path makeGuidePoints(std::string_view position) const;
    Point adjustDelta(Controller& controller, double dx, double dy) const;
    void snap(Editor& editor, Shape& shape, Controller& controller) override;

    // The ratio rule alone: r is height / width, 0 for none.
    static Point keepRatio(std::string_view position, double r, double dx, double dy);
};

} // namespace brivo
