#include "engine/editor/ShapeIndex.h"

#include "engine/model/Geometry.h"
#include "engine/model/Store.h"
#include "engine/model/shapes/Frame.h"
#include "engine/model/shapes/Page.h"
#include "engine/render/RoughDrawable.h"

#include <algorithm>
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

namespace brivo {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {

using BoxPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using Box = bg::model::box<BoxPoint>;
using Value = std::pair<Box, const Shape*>;

Box toBox(const Rect& r)
{
    return Box(BoxPoint(std::min(r[0][0], r[1][0]), std::min(r[0][1], r[1][1])),
        BoxPoint(std::max(r[0][0], r[1][0]), std::max(r[0][1], r[1][1])));
}

// Non-finite areas (a broken shape) are kept out of the tree's arithmetic.
Rect sane(const Rect& r)
{
    for (const Point& p : r) {
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]))
            return { Point { 0, 0 }, Point { 0, 0 } };
    }
    return r;
}

// A shape's drawn area. A hand-drawn figure strays past the viewport: the
// generator moves ends and controls by up to maxRandomnessOffset, bows sides
// in proportion to their length and wobbles ellipse radii by a part of the
// radius, all times the roughness. Culling and damage trust this area, so
// it errs on the generous side.
Rect drawnArea(const Shape& s)
{
    Rect area = geometry::unionRect(sane(s.getViewport()), sane(s.getBoundingRect()));
    if (s.roughness > 0 && std::isfinite(s.roughness)) {
        const RoughOptions o;
        const double size = std::max(area[1][0] - area[0][0], area[1][1] - area[0][1]);
        const double reach = s.roughness
            * (2 * o.maxRandomnessOffset + (o.bowing * o.maxRandomnessOffset / 100 + 0.1) * size);
        area = geometry::expandRect(area, reach);
    }
    return area;
}

} // namespace

struct ShapeIndex::PageEntries {
    std::weak_ptr<Obj> page;
    bgi::rtree<Value, bgi::rstar<16>> tree;
    std::unordered_map<const Shape*, Rect> areas;
    // Paint order of the page's children, rebuilt after the page's child list changed.
    std::unordered_map<const Shape*, size_t> order;
    bool orderDirty = true;

    void rebuildOrder(const Page& p)
    {
        order.clear();
        order.reserve(p.children.size());
        for (size_t i = 0; i < p.children.size(); ++i)
            order.emplace(static_cast<const Shape*>(asShape(p.children[i].get())), i);
        orderDirty = false;
    }
};

ShapeIndex::ShapeIndex(Store& store)
    : store_(store)
{ }

ShapeIndex::~ShapeIndex() = default;

void ShapeIndex::markChanged(Obj& obj)
{
    if (pages_.empty())
        return;
    marked_.emplace(&obj, Marked { obj.weak_from_this(), asShape(&obj) });
}

void ShapeIndex::reset()
{
    marked_.clear();
    pages_.clear();
    owner_.clear();
}

Rect ShapeIndex::subtreeArea(const Shape& shape)
{
    // The bounding box too: rubber bands test it (it may reach beyond a rotated outline).
    Rect area = drawnArea(shape);
    // A frame is also hit by its title above it.
    if (const auto* frame = dynamic_cast<const Frame*>(&shape)) {
        if (auto title = frame->titleRect())
            area = geometry::unionRect(area, sane(*title));
    }
    std::vector<const Obj*> stack { &shape };
    while (!stack.empty()) {
        const Obj* obj = stack.back();
        stack.pop_back();
        for (const ObjPtr& child : obj->children) {
            stack.push_back(child.get());
            if (const Shape* s = asShape(child.get()))
                area = geometry::unionRect(area, drawnArea(*s));
        }
    }
    return area;
}

ShapeIndex::PageEntries& ShapeIndex::entriesOf(Page& page)
{
    auto it = pages_.find(&page);
    if (it != pages_.end() && it->second->page.lock().get() == &page)
        return *it->second;
    if (it != pages_.end()) {
        for (const auto& [shape, area] : it->second->areas)
            owner_.erase(shape);
        pages_.erase(it);
    }
    auto entries = std::make_unique<PageEntries>();
    entries->page = page.weak_from_this();
    std::vector<Value> values;
    values.reserve(page.children.size());
    for (const ObjPtr& child : page.children) {
        const Shape* s = asShape(child.get());
        if (!s)
            continue;
        const Rect area = subtreeArea(*s);
        entries->areas.emplace(s, area);
        values.emplace_back(toBox(area), s);
    }
    // The packing constructor builds a better tree than inserting one by one.
    entries->tree = bgi::rtree<Value, bgi::rstar<16>>(values.begin(), values.end());
    PageEntries& ref = *entries;
    for (const auto& [shape, area] : ref.areas)
        owner_[shape] = &ref;
    pages_.emplace(&page, std::move(entries));
    return ref;
}

void ShapeIndex::removeEntry(const Shape* shape, std::vector<Change>& changes)
{
    auto it = owner_.find(shape);
    if (it == owner_.end())
        return;
    PageEntries& entries = *it->second;
    owner_.erase(it);
    auto area = entries.areas.find(shape);
    if (area == entries.areas.end())
        return;
    entries.tree.remove(Value(toBox(area->second), shape));
    Page* page = static_cast<Page*>(entries.page.lock().get());
    changes.push_back({ page, const_cast<Shape*>(shape), area->second, std::nullopt, false });
    entries.areas.erase(area);
    entries.orderDirty = true;
}

std::vector<ShapeIndex::Change> ShapeIndex::flush()
{
    std::vector<Change> changes;
    if (marked_.empty())
        return changes;
    auto marked = std::move(marked_);
    marked_.clear();
    std::unordered_set<const Shape*> tops;
    for (const auto& [ptr, mark] : marked) {
        ObjPtr obj = mark.obj.lock();
        if (!obj) {
            if (mark.shape)
                removeEntry(mark.shape, changes);
            continue;
        }
        if (auto* page = dynamic_cast<Page*>(obj.get())) {
            auto it = pages_.find(page);
            if (it == pages_.end())
                continue;
            if (store_.has(*page)) {
                it->second->orderDirty = true;
            } else {
                for (const auto& [shape, area] : it->second->areas)
                    owner_.erase(shape);
                pages_.erase(it);
            }
            continue;
        }
        Shape* shape = asShape(obj.get());
        if (!shape)
            continue;
        // The top-level shape holding this one, and its page.
        Shape* top = shape;
        while (top->parent && !dynamic_cast<Page*>(top->parent))
            top = asShape(top->parent);
        Page* page = top ? dynamic_cast<Page*>(top->parent) : nullptr;
        const bool live = page && store_.has(*shape) && pages_.count(page);
        auto owned = owner_.find(shape);
        if (owned != owner_.end() && (top != shape || !live || owned->second != pages_[page].get()))
            removeEntry(shape, changes);
        if (live)
            tops.insert(top);
    }
    for (const Shape* top : tops) {
        Page* page = static_cast<Page*>(top->parent);
        PageEntries& entries = *pages_[page];
        const Rect area = subtreeArea(*top);
        auto it = entries.areas.find(top);
        std::optional<Rect> before;
        if (it != entries.areas.end()) {
            before = it->second;
            if (it->second != area) {
                entries.tree.remove(Value(toBox(it->second), top));
                entries.tree.insert(Value(toBox(area), top));
                it->second = area;
            }
        } else {
            entries.areas.emplace(top, area);
            entries.tree.insert(Value(toBox(area), top));
            owner_[top] = &entries;
            entries.orderDirty = true;
        }
        changes.push_back({ page, const_cast<Shape*>(top), before, area, true });
    }
    return changes;
}

std::vector<Shape*> ShapeIndex::query(Page& page, const Rect& rect)
{
    flush();
    PageEntries& entries = entriesOf(page);
    std::vector<Value> found;
    entries.tree.query(bgi::intersects(toBox(rect)), std::back_inserter(found));
    if (entries.orderDirty)
        entries.rebuildOrder(page);
    std::vector<std::pair<size_t, Shape*>> ordered;
    ordered.reserve(found.size());
    for (const Value& v : found) {
        auto it = entries.order.find(v.second);
        if (it != entries.order.end())
            ordered.emplace_back(it->second, const_cast<Shape*>(v.second));
    }
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Shape*> out;
    out.reserve(ordered.size());
    for (const auto& [i, s] : ordered)
        out.push_back(s);
    return out;
}

std::optional<Rect> ShapeIndex::areaOf(const Shape& shape) const
{
    auto it = owner_.find(&shape);
    if (it == owner_.end())
        return std::nullopt;
    auto area = it->second->areas.find(&shape);
    return area == it->second->areas.end() ? std::nullopt : std::optional<Rect>(area->second);
}

size_t ShapeIndex::size(Page& page)
{
    flush();
    return entriesOf(page).areas.size();
}

} // namespace brivo
