#include "engine/editor/ShapeIndex.h"

#include "engine/model/Geometry.h"
#include "engine/model/Store.h"
#include "engine/model/shapes/Frame.h"
#include "engine/model/shapes/Page.h"
#include "engine/render/RoughDrawable.h"

#include <algorithm>
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <cfloat>
#include <cmath>
#include <unordered_set>

namespace brivo {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {

// The tree holds single-precision boxes rounded outward, which halves its
// size; what it finds is then checked against the exact areas.
using BoxPoint = bg::model::point<float, 2, bg::cs::cartesian>;
using FloatBox = bg::model::box<BoxPoint>;
using Value = std::pair<FloatBox, const Shape*>;
using Tree = bgi::rtree<Value, bgi::quadratic<16>>;

constexpr uint32_t NO_ORDER = UINT32_MAX;

float below(double v)
{
    v = std::clamp(v, -double(FLT_MAX), double(FLT_MAX));
    float f = float(v);
    if (double(f) > v)
        f = std::nextafter(f, -FLT_MAX);
    return f;
}

float above(double v)
{
    v = std::clamp(v, -double(FLT_MAX), double(FLT_MAX));
    float f = float(v);
    if (double(f) < v)
        f = std::nextafter(f, FLT_MAX);
    return f;
}

// The rect with its corners in order.
Rect ordered(const Rect& r)
{
    return { Point { std::min(r[0][0], r[1][0]), std::min(r[0][1], r[1][1]) },
        Point { std::max(r[0][0], r[1][0]), std::max(r[0][1], r[1][1]) } };
}

FloatBox toBox(const Rect& rect)
{
    const Rect r = ordered(rect);
    return FloatBox(BoxPoint(below(r[0][0]), below(r[0][1])), BoxPoint(above(r[1][0]), above(r[1][1])));
}

// Both ordered; edges that touch meet.
bool meets(const Rect& a, const Rect& b)
{
    return a[0][0] <= b[1][0] && b[0][0] <= a[1][0] && a[0][1] <= b[1][1] && b[0][1] <= a[1][1];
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
    // The bounding box too: rubber bands test it (it may reach beyond a rotated outline).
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
    const Page* key = nullptr;
    std::weak_ptr<Obj> page;
    Tree tree;
    size_t count = 0;
    bool orderDirty = true;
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
    entries_.clear();
}

Rect ShapeIndex::subtreeArea(const Shape& shape)
{
    Rect area = drawnArea(shape);
    // A frame is also hit by its title above it.
    if (const auto* frame = dynamic_cast<const Frame*>(&shape))
        area = geometry::unionRect(area, sane(frame->titleArea()));
    if (shape.children.empty())
        return area;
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

ShapeIndex::PageEntries* ShapeIndex::findPage(const Page* page)
{
    for (const auto& entries : pages_) {
        if (entries && entries->key == page)
            return entries.get();
    }
    return nullptr;
}

void ShapeIndex::dropPage(size_t slot)
{
    for (const Value& v : pages_[slot]->tree)
        entries_.erase(v.second);
    pages_[slot].reset();
    while (!pages_.empty() && !pages_.back())
        pages_.pop_back();
}

ShapeIndex::PageEntries& ShapeIndex::entriesOf(Page& page)
{
    if (PageEntries* found = findPage(&page)) {
        if (found->page.lock().get() == &page)
            return *found;
        // Another page that lived at the same address.
        for (size_t i = 0; i < pages_.size(); ++i) {
            if (pages_[i].get() == found)
                dropPage(i);
        }
    }
    size_t slot = 0;
    while (slot < pages_.size() && pages_[slot])
        ++slot;
    if (slot == pages_.size())
        pages_.emplace_back();
    pages_[slot] = std::make_unique<PageEntries>();
    PageEntries& entries = *pages_[slot];
    entries.key = &page;
    entries.page = page.weak_from_this();
    std::vector<Value> values;
    values.reserve(page.children.size());
    entries_.reserve(entries_.size() + page.children.size());
    std::vector<Change> unused;
    for (size_t i = 0; i < page.children.size(); ++i) {
        const Shape* s = asShape(page.children[i].get());
        if (!s)
            continue;
        if (entries_.count(s))
            removeEntry(s, unused);
        const Rect area = subtreeArea(*s);
        entries_.emplace(s, Entry { uint32_t(slot), uint32_t(i), area });
        values.emplace_back(toBox(area), s);
    }
    entries.count = values.size();
    entries.orderDirty = false;
    // The packing constructor builds a better tree than inserting one by one.
    entries.tree = Tree(values.begin(), values.end());
    return entries;
}

void ShapeIndex::removeEntry(const Shape* shape, std::vector<Change>& changes)
{
    auto it = entries_.find(shape);
    if (it == entries_.end())
        return;
    const Entry entry = it->second;
    entries_.erase(it);
    if (entry.page >= pages_.size() || !pages_[entry.page])
        return;
    PageEntries& entries = *pages_[entry.page];
    entries.tree.remove(Value(toBox(entry.area), shape));
    --entries.count;
    entries.orderDirty = true;
    Page* page = static_cast<Page*>(entries.page.lock().get());
    changes.push_back({ page, const_cast<Shape*>(shape), entry.area, std::nullopt, false });
}

void ShapeIndex::rebuildOrder(PageEntries& entries, const Page& page)
{
    const uint32_t slot = uint32_t(std::find_if(pages_.begin(), pages_.end(), [&](const auto& p) {
        return p.get() == &entries;
    }) - pages_.begin());
    // Entries that are no longer children of the page keep no place.
    for (const Value& v : entries.tree) {
        if (auto it = entries_.find(v.second); it != entries_.end())
            it->second.order = NO_ORDER;
    }
    for (size_t i = 0; i < page.children.size(); ++i) {
        auto it = entries_.find(static_cast<const Shape*>(asShape(page.children[i].get())));
        if (it != entries_.end() && it->second.page == slot)
            it->second.order = uint32_t(i);
    }
    entries.orderDirty = false;
}

std::vector<ShapeIndex::Change> ShapeIndex::flush()
{
    std::vector<Change> changes;
    if (marked_.empty())
        return changes;
    auto marked = std::move(marked_);
    marked_.clear();
    auto slotOf = [&](const Page* page) -> std::optional<uint32_t> {
        for (size_t i = 0; i < pages_.size(); ++i) {
            if (pages_[i] && pages_[i]->key == page)
                return uint32_t(i);
        }
        return std::nullopt;
    };
    std::unordered_set<const Shape*> tops;
    for (const auto& [ptr, mark] : marked) {
        ObjPtr obj = mark.obj.lock();
        if (!obj) {
            if (mark.shape)
                removeEntry(mark.shape, changes);
            continue;
        }
        if (auto* page = dynamic_cast<Page*>(obj.get())) {
            const auto slot = slotOf(page);
            if (!slot)
                continue;
            if (store_.has(*page))
                pages_[*slot]->orderDirty = true;
            else
                dropPage(*slot);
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
        const auto slot = page ? slotOf(page) : std::nullopt;
        const bool live = slot && store_.has(*shape);
        auto owned = entries_.find(shape);
        if (owned != entries_.end() && (top != shape || !live || owned->second.page != *slot))
            removeEntry(shape, changes);
        if (live)
            tops.insert(top);
    }
    for (const Shape* top : tops) {
        Page* page = static_cast<Page*>(top->parent);
        const uint32_t slot = *slotOf(page);
        PageEntries& entries = *pages_[slot];
        const Rect area = subtreeArea(*top);
        auto it = entries_.find(top);
        if (it != entries_.end() && it->second.page != slot) {
            removeEntry(top, changes);
            it = entries_.end();
        }
        std::optional<Rect> before;
        if (it != entries_.end()) {
            before = it->second.area;
            if (it->second.area != area) {
                const FloatBox oldBox = toBox(it->second.area), newBox = toBox(area);
                if (!bg::equals(oldBox, newBox)) {
                    entries.tree.remove(Value(oldBox, top));
                    entries.tree.insert(Value(newBox, top));
                }
                it->second.area = area;
            }
        } else {
            entries_.emplace(top, Entry { slot, 0, area });
            entries.tree.insert(Value(toBox(area), top));
            ++entries.count;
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
    if (entries.orderDirty)
        rebuildOrder(entries, page);
    std::vector<Shape*> out;
    const Rect probe = ordered(rect);
    if (std::isnan(probe[0][0]) || std::isnan(probe[0][1]) || std::isnan(probe[1][0])
        || std::isnan(probe[1][1]))
        return out;
    std::vector<Value> found;
    entries.tree.query(bgi::intersects(toBox(probe)), std::back_inserter(found));
    std::vector<std::pair<uint32_t, Shape*>> hits;
    hits.reserve(found.size());
    for (const Value& v : found) {
        auto it = entries_.find(v.second);
        if (it != entries_.end() && it->second.order != NO_ORDER && meets(ordered(it->second.area), probe))
            hits.emplace_back(it->second.order, const_cast<Shape*>(v.second));
    }
    std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    out.reserve(hits.size());
    for (const auto& [i, s] : hits)
        out.push_back(s);
    return out;
}

std::optional<Rect> ShapeIndex::areaOf(const Shape& shape) const
{
    auto it = entries_.find(&shape);
    return it == entries_.end() ? std::nullopt : std::optional<Rect>(it->second.area);
}

size_t ShapeIndex::size(Page& page)
{
    flush();
    return entriesOf(page).count;
}

} // namespace brivo
