#include "engine/editor/SelectionManager.h"

#include "engine/editor/Editor.h"
#include "engine/model/Geometry.h"
#include "engine/model/shapes/Page.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace brivo {

namespace {

// Visit order, with a group as one shape: its members are never candidates.
void visitSelectable(Shape& shape, const std::function<void(Shape&)>& fn)
{
    fn(shape);
    if (shape.type == "Group")
        return;
    for (auto it = shape.children.rbegin(); it != shape.children.rend(); ++it) {
        ObjPtr child = *it;
        if (Shape* s = asShape(child.get()))
            visitSelectable(*s, fn);
    }
}

// Whether the shape or one above it turns.
bool turned(const Shape& shape)
{
    for (const Shape* s = &shape; s; s = s->parentShape())
        if (s->rotate != 0)
            return true;
    return false;
}

std::unordered_set<const Shape*> members(const std::vector<ShapePtr>& list)
{
    std::unordered_set<const Shape*> out;
    out.reserve(list.size());
    for (const ShapePtr& s : list)
        out.insert(s.get());
    return out;
}

} // namespace

SelectionManager::SelectionManager(Editor& editor)
    : editor(editor)
{ }

bool SelectionManager::isSelected(const Shape& shape) const
{
    return std::any_of(shapes.begin(), shapes.end(), [&](const ShapePtr& s) { return s.get() == &shape; });
}

void SelectionManager::select(const std::vector<ShapePtr>& list, bool clear)
{
    if (clear)
        shapes.clear();
    // A set of what is in: asking the list for each of thousands of shapes cost its size squared.
    std::unordered_set<const Shape*> in = members(shapes);
    for (const ShapePtr& s : list) {
        if (s && in.insert(s.get()).second)
            shapes.push_back(s);
    }
    emitChange();
}

void SelectionManager::selectArea(double x1, double y1, double x2, double y2, bool clear)
{
    if (clear)
        shapes.clear();
    if (editor.getCurrentPage()) {
        const Rect rect { Point { std::min(x1, x2), std::min(y1, y2) },
            Point { std::max(x1, x2), std::max(y1, y2) } };
        const double px = editor.canvas.px;
        // Only the trees that reach the rectangle are walked, topmost first as the page's visit does.
        const auto tops = editor.getShapesInRect(rect);
        std::unordered_set<const Shape*> in = members(shapes);
        for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
            visitSelectable(**it, [&](Shape& s) {
                if (s.visible && s.enable && s.overlapRect(px, rect) && in.insert(&s).second)
                    shapes.push_back(std::static_pointer_cast<Shape>(s.self()));
            });
        }
    }
    emitChange();
}

void SelectionManager::selectAll()
{
    shapes.clear();
    if (Page* page = editor.getCurrentPage()) {
        for (auto it = page->children.rbegin(); it != page->children.rend(); ++it) {
            ObjPtr child = *it;
            if (Shape* top = asShape(child.get())) {
                visitSelectable(*top, [&](Shape& s) {
                    if (s.visible && s.enable)
                        shapes.push_back(std::static_pointer_cast<Shape>(s.self()));
                });
            }
        }
    }
    emitChange();
}

void SelectionManager::deselect(const std::vector<ShapePtr>& list)
{
    const std::unordered_set<const Shape*> out = members(list);
    std::erase_if(shapes, [&](const ShapePtr& s) { return out.count(s.get()) > 0; });
    emitChange();
}

void SelectionManager::deselectAll()
{
    if (shapes.empty())
        return;
    shapes.clear();
    emitChange();
}

SelectionManager::BoundsMemo::BoundsMemo(const SelectionManager& selection)
    : selection_(selection)
{
    ++selection_.memos_;
}

SelectionManager::BoundsMemo::~BoundsMemo()
{
    if (--selection_.memos_ == 0)
        selection_.bounds_.reset();
}

Rect SelectionManager::getBoundingRect(const Canvas*) const
{
    if (memos_ == 0)
        return boundingRect();
    if (!bounds_)
        bounds_ = boundingRect();
    return *bounds_;
}

Rect SelectionManager::boundingRect() const
{
    // Asked again after every step of a drag of thousands: the outlines are read where they
    // are kept, and whether a parent turns is found once for a run of shapes that share it.
    constexpr double inf = std::numeric_limits<double>::infinity();
    std::optional<Rect> box;
    const Obj* parent = nullptr;
    bool parentKnown = false, parentTurns = false;
    for (const ShapePtr& s : shapes) {
        if (s->memoOutline.empty())
            continue;
        if (!parentKnown || s->parent != parent) {
            parent = s->parent;
            const Shape* above = s->parentShape();
            parentTurns = above && turned(*above);
            parentKnown = true;
        }
        Rect r { { { inf, inf }, { -inf, -inf } } };
        const auto take = [&r](const Point& p) {
            r[0][0] = std::min(r[0][0], p[0]);
            r[0][1] = std::min(r[0][1], p[1]);
            r[1][0] = std::max(r[1][0], p[0]);
            r[1][1] = std::max(r[1][1], p[1]);
        };
        // Unturned, the local points are the document's.
        if (s->rotate != 0 || parentTurns)
            s->memoOutline.forEach([&](const Point& p) { take(s->localCoordTransform(p, true)); });
        else
            s->memoOutline.forEach(take);
        box = box ? geometry::unionRect(*box, r) : r;
    }
    return box ? *box : Rect { Point { 0, 0 }, Point { 0, 0 } };
}

Path SelectionManager::getEnclosure(const Canvas* canvas) const
{
    const Rect r = getBoundingRect(canvas);
    return { r[0], { r[1][0], r[0][1] }, r[1], { r[0][0], r[1][1] }, r[0] };
}

} // namespace brivo
