/*
 * Finds the coordinate nearest to a point among the corners and centres of the page's boxes. It
 * has two modes: collect copies the points into collected_ with a sorted index per axis, while
 * useIndex keeps the editor and asks it at query time, caching points per shape. snapAxis and
 * nearlyAt go through forEachInBand, which hides the mode, and better ranks the candidates for
 * snapAxis. Both set-up calls clear the former state first; after clear() alone, queries find
 * nothing.
 */
#include "engine/editor/snapping/SnapReferences.h"

#include "engine/editor/Editor.h"
#include "engine/model/Constants.h"
#include "engine/model/Geometry.h"
#include "engine/model/shapes/Box.h"
#include "engine/model/shapes/Page.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brivo {
namespace {

constexpr double NEARLY_EQUAL = 0.0001;
// A quarter of the maximum, so that a band reaching from -FAR to FAR still has a finite extent.
constexpr double FAR = std::numeric_limits<double>::max() / 4;

// The chain of child positions from the page down to the shape.
std::vector<int> walkPath(const Shape& shape)
{
    std::vector<int> path;
    for (const Obj* o = &shape; o->parent && !dynamic_cast<const Page*>(o); o = o->parent)
        path.push_back(o->indexInParent());
    // Positions were gathered from the shape upwards; walkBefore compares them from the top down.
    // The page itself adds none.
    std::reverse(path.begin(), path.end());
    return path;
}

// Pre-order with children from the last to the first: an ancestor comes
// before its descendants, a later sibling before an earlier one.
bool walkBefore(const Shape& a, const Shape& b)
{
    // Path {3} comes before {2, 0} because 3 is the later sibling, and {2} comes before {2, 0}
    // because it is the ancestor.
    const std::vector<int> pa = walkPath(a), pb = walkPath(b);
    for (size_t i = 0; i < pa.size() && i < pb.size(); ++i)
        if (pa[i] != pb[i])
            return pa[i] > pb[i];
    return pa.size() < pb.size();
}

// Visits the shape's subtree in walk order.
template <class Fn> void walk(const Shape& shape, Fn&& fn)
{
    fn(shape);
    for (auto it = shape.children.rbegin(); it != shape.children.rend(); ++it)
        if (const Shape* s = asShape(it->get()))
            walk(*s, fn);
}

} // namespace

bool isNearlyEqual(double a, double b)
{
    return std::abs(a - b) < NEARLY_EQUAL;
}

// Shapes that are not a Box have no reference points. The order is left-top, right-top,
// right-bottom, left-bottom, centre, and the position in it becomes a candidate's index, the last
// tie-break in live mode.
std::optional<std::array<Point, 5>> referencePointsOf(const Shape& shape)
{
    if (!dynamic_cast<const Box*>(&shape))
        return std::nullopt;
    const Rect r = shape.getBoundingRect();
    const Point c = geometry::center(r);
    return std::array<Point, 5> {
        shape.localCoordTransform(r[0], true),
        shape.localCoordTransform({ r[1][0], r[0][1] }, true),
        shape.localCoordTransform(r[1], true),
        shape.localCoordTransform({ r[0][0], r[1][1] }, true),
        shape.localCoordTransform(c, true),
    };
}

void SnapReferences::clear()
{
    editor_ = nullptr;
    live_ = false;
    excluded_.clear();
    cache_.clear();
    collected_.clear();
    byAxis_[0].clear();
    byAxis_[1].clear();
    center_ = { 0, 0 };
}

void SnapReferences::useIndex(Editor& editor, std::vector<const Shape*> excluded)
{
    clear();
    editor_ = &editor;
    live_ = true;
    excluded_.insert(excluded.begin(), excluded.end());
}

void SnapReferences::collect(Editor& editor, const std::vector<const Shape*>& excluded)
{
    clear();
    editor_ = &editor;
    excluded_.insert(excluded.begin(), excluded.end());
    if (Page* page = editor.getCurrentPage()) {
        walk(*page, [&](const Shape& s) {
            // This skips the one shape only; walk still enters its children, so a caller must list
            // the descendants as well.
            if (excluded_.contains(&s))
                return;
            if (auto points = referencePointsOf(s)) {
                for (int i = 0; i < 5; ++i)
                    collected_.push_back({ (*points)[i], &s, i, collected_.size() });
            }
        });
    }
    // The exclusions are already applied, and queries on the snapshot do not consult them.
    excluded_.clear();
    for (int axis = 0; axis < 2; ++axis) {
        std::vector<size_t>& order = byAxis_[axis];
        order.resize(collected_.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // Indices are sorted rather than the points, so collected_ keeps the walk order that
        // better needs for ties.
        std::stable_sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return collected_[a].point[axis] < collected_[b].point[axis]; });
    }
}

const std::array<Point, 5>* SnapReferences::pointsOf(const Shape& shape) const
{
    auto it = cache_.find(&shape);
    // A new shape can get the address of a freed one, so a hit counts only while the weak pointer
    // still leads to this very shape.
    if (it != cache_.end() && it->second.alive.lock().get() == &shape)
        return &it->second.points;
    auto points = referencePointsOf(shape);
    if (!points)
        return nullptr;
    // An entry of a living shape is not refreshed before clear(), so its points are those of the
    // first query that reached it.
    Cached& entry = cache_[&shape];
    entry.alive = shape.weak_from_this();
    entry.points = *points;
    return &entry.points;
}

template <class Fn> void SnapReferences::forEachInBand(int axis, double lo, double hi, Fn&& fn) const
{
    if (!live_) {
        const std::vector<size_t>& order = byAxis_[axis];
        // Both ends of the band are open: from 90 to 110, a value of 95 is passed on while 90 and
        // 110 are not. The sorted index lets the loop visit just that slice.
        auto first = std::upper_bound(order.begin(), order.end(), lo,
            [&](double v, size_t i) { return v < collected_[i].point[axis]; });
        for (auto it = first; it != order.end() && collected_[*it].point[axis] < hi; ++it)
            fn(collected_[*it]);
        return;
    }
    if (!editor_ || !editor_->getCurrentPage())
        return;
    // References outside the band cannot win, so only shapes that reach it are asked.
    Rect band = axis == 0 ? Rect { Point { lo, -FAR }, Point { hi, FAR } }
                          : Rect { Point { -FAR, lo }, Point { FAR, hi } };
    for (const ShapePtr& top : editor_->getShapesInRect(band)) {
        walk(*top, [&](const Shape& s) {
            if (excluded_.contains(&s))
                return;
            const std::array<Point, 5>* points = pointsOf(s);
            if (!points)
                return;
            for (int i = 0; i < 5; ++i) {
                // A shape that reaches into the band can still have points outside it, and so can
                // its descendants, so each point is tested again.
                const double v = (*points)[i][axis];
                if (v > lo && v < hi)
                    fn(Candidate { (*points)[i], &s, i, 0 });
            }
        });
    }
}

// Ranks by distance along the axis, then by distance to center_, then by walk order and index, so
// the winner does not depend on the order in which candidates arrive.
bool SnapReferences::better(const Candidate& a, const Candidate& b, double pa, int axis) const
{
    const double da = std::abs(a.point[axis] - pa), db = std::abs(b.point[axis] - pa);
    if (da != db)
        return da < db;
    const double ca = geometry::distance(a.point, center_), cb = geometry::distance(b.point, center_);
    if (ca != cb)
        return ca < cb;
    // In a snapshot, order already stands for walk order and index, so the shape pointers need not
    // be followed.
    if (!live_)
        return a.order < b.order;
    if (a.shape != b.shape)
        return walkBefore(*a.shape, *b.shape);
    return a.index < b.index;
}

std::optional<double> SnapReferences::snapAxis(const Point& p, int axis) const
{
    const double v = p[axis];
    std::optional<Candidate> best;
    // A reference exactly SNAP_DISTANCE away falls outside the open band. With v 103 and
    // references in reach at 100 and 105, 105 wins, being 2 away against 3.
    forEachInBand(axis, v - SNAP_DISTANCE, v + SNAP_DISTANCE, [&](const Candidate& c) {
        if (!best || better(c, *best, v, axis))
            best = c;
    });
    if (!best)
        return std::nullopt;
    return best->point[axis];
}

// Returns each match rather than the best one, so a guide can mark the references along its line.
std::vector<Point> SnapReferences::nearlyAt(double value, int axis) const
{
    std::vector<Point> out;
    forEachInBand(axis, value - NEARLY_EQUAL, value + NEARLY_EQUAL,
        [&](const Candidate& c) { out.push_back(c.point); });
    return out;
}

std::vector<Point> SnapReferences::all() const
{
    std::vector<Point> out;
    // Snapshot points come out in walk order, the same order the live walk below produces.
    if (!live_) {
        for (const Candidate& c : collected_)
            out.push_back(c.point);
        return out;
    }
    if (!editor_ || !editor_->getCurrentPage())
        return out;
    walk(*editor_->getCurrentPage(), [&](const Shape& s) {
        if (excluded_.contains(&s))
            return;
        if (const std::array<Point, 5>* points = pointsOf(s))
            out.insert(out.end(), points->begin(), points->end());
    });
    return out;
}

} // namespace brivo
