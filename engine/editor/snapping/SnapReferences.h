#pragma once

// The reference points that dragged geometry snaps to: five points of every
// box of the current page (the corners of its bounding rect, then its
// centre, in document coordinates), excluded shapes aside.
//
// A step asks only about what lies within reach of one coordinate, so the
// page is never scanned per step. Two sources answer alike:
// - live: shapes come from the editor's spatial index; a shape's points are
//   kept as they were when first met in the drag, so what the drag itself
//   moves stays where it was at the press;
// - collected: the page's points taken once (a walk), for the creation
//   tools, whose references must not see the shape being drawn.
//
// Ties follow the page walk order (pre-order, children from the last to
// the first), as a list sorted by distance to the centre and scanned in
// order would give.

#include "engine/model/core.h"

#include <array>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace brivo {

class Editor;
class Obj;
class Shape;

// Whether two coordinates lie on one guide line.
bool isNearlyEqual(double a, double b);

// The five reference points of a box, or none for other shapes.
std::optional<std::array<Point, 5>> referencePointsOf(const Shape& shape);

class SnapReferences {
public:
    // Live references of the editor's current page.
    void useIndex(Editor& editor, std::vector<const Shape*> excluded);
    // The references of the current page as they are now.
    void collect(Editor& editor, const std::vector<const Shape*>& excluded);
    void clear();

    // The centre whose distance breaks ties between equally near references.
    void sortBy(const Point& center) { center_ = center; }

    // The x (or y) of the reference nearest to the point's, when nearer than
    // the snap distance.
    std::optional<double> snapX(const Point& p) const { return snapAxis(p, 0); }
    std::optional<double> snapY(const Point& p) const { return snapAxis(p, 1); }
    // Every reference point whose x (or y) is nearly equal to the coordinate.
    std::vector<Point> nearlyAtX(double x) const { return nearlyAt(x, 0); }
    std::vector<Point> nearlyAtY(double y) const { return nearlyAt(y, 1); }

    // Every reference point in walk order (a page walk; for tests and drawing).
    std::vector<Point> all() const;

private:
    struct Candidate {
        Point point;
        const Shape* shape;
        int index; // among the shape's five points
        size_t order; // collected: the walk position
    };
    struct Cached {
        std::weak_ptr<const Obj> alive;
        std::array<Point, 5> points;
    };

    std::optional<double> snapAxis(const Point& p, int axis) const;
    std::vector<Point> nearlyAt(double value, int axis) const;
    // Calls fn for every candidate whose coordinate on the axis lies in (lo, hi).
    template <class Fn> void forEachInBand(int axis, double lo, double hi, Fn&& fn) const;
    bool better(const Candidate& a, const Candidate& b, double pa, int axis) const;
    const std::array<Point, 5>* pointsOf(const Shape& shape) const;

    Editor* editor_ = nullptr;
    bool live_ = false;
    std::unordered_set<const Shape*> excluded_;
    mutable std::unordered_map<const Shape*, Cached> cache_;
    std::vector<Candidate> collected_;
    std::vector<size_t> byAxis_[2];
    Point center_ { 0, 0 };
};

} // namespace brivo
