/*
 * Runs the passes over a page's tree: finalize, update, draw, bounds and ordering. Finalizing and
 * the bounds walk all descendants from here, while update and draw call just the direct child
 * shapes. The page gives no area of its own to the bounds, and both hit tests answer false, so it
 * is not picked itself.
 */
#include "engine/model/shapes/Page.h"

#include "engine/model/Geometry.h"

#include <unordered_set>

namespace brivo {

Page::Page()
{
    type = atom<"Page">();
    enable = false;
}

const FieldTable& Page::fieldTable()
{
    static const FieldTable table(Shape::fieldTable(),
        {
            field("size", &Page::size, nullptr, readPointOrNull),
            field("pageOrigin", &Page::pageOrigin, nullptr, readPointOrNull),
            field("pageScale", &Page::pageScale, 1, readNumber),
        });
    return table;
}

namespace {

// In the order traverse visits them. No finalizer edits the tree, so the
// walk holds no counted pointers: a document's pages are walked as it is
// replaced, and touching every count there is slow.
void finalizeDescendants(Obj& obj, ShapeRenderTarget* target)
{
    // The end is taken once, which holds only while no finalizer changes this list.
    const auto end = obj.children.rend();
    for (auto it = obj.children.rbegin(); it != end; ++it) {
        // The test keeps the lookahead inside the list: with a lookahead of 2 and 3 entries left,
        // it[2] is the last one.
        if (end - it > PREFETCH_AHEAD_LIGHT)
            prefetchObject(*it[PREFETCH_AHEAD_LIGHT]);
        Obj& child = **it;
        // A child that is no shape is not finalized, but the walk still goes down into it.
        if (Shape* s = asShape(&child))
            s->finalize(target);
        finalizeDescendants(child, target);
    }
}

} // namespace

void Page::finalize(ShapeRenderTarget* target)
{
    finalizeDescendants(*this, target);
}

void Page::update(ShapeRenderTarget* target)
{
    // Iterates over a copy that keeps the children alive, so an update may add or remove children
    // without breaking the loop.
    for (const ObjPtr& child : std::vector<ObjPtr>(children)) {
        if (Shape* s = asShape(child.get()))
            s->update(target);
    }
}

void Page::draw(ShapeDrawTarget& target, bool showDOM)
{
    draw(target, showDOM, {});
}

void Page::draw(ShapeDrawTarget& target, bool showDOM, const std::vector<ShapePtr>& shapes)
{
    // Leaves before save, so that save and restore stay paired.
    if (!visible)
        return;
    target.save();
    target.applyViewTransform();
    if (shapes.empty()) {
        for (const ObjPtr& child : std::vector<ObjPtr>(children)) {
            if (Shape* s = asShape(child.get()))
                s->draw(target, showDOM);
        }
    } else {
        for (const ShapePtr& s : shapes)
            s->draw(target, showDOM);
    }
    target.restore();
}

namespace {

template <typename F> std::optional<Rect> unionOfDescendants(const Obj& root, F rectOf)
{
    // Stays empty until the first shape, so no zero rect is merged in: a lone shape at [[50, 50],
    // [80, 80]] gives just that rect, not one stretched to the origin.
    std::optional<Rect> result;
    std::vector<const Obj*> stack { &root };
    while (!stack.empty()) {
        const Obj* obj = stack.back();
        stack.pop_back();
        for (const ObjPtr& child : obj->children) {
            stack.push_back(child.get());
            if (const Shape* s = asShape(child.get())) {
                Rect r = rectOf(*s);
                result = result ? geometry::unionRect(*result, r) : r;
            }
        }
    }
    return result;
}

} // namespace

Rect Page::getBoundingRect(bool) const
{
    auto r = unionOfDescendants(*this, [](const Shape& s) { return s.getBoundingRect(); });
    return r ? *r : Rect { Point { 0, 0 }, Point { 0, 0 } };
}

Rect Page::getViewport() const
{
    auto r = unionOfDescendants(*this, [](const Shape& s) { return s.getViewport(); });
    return r ? *r : Rect { Point { 0, 0 }, Point { 0, 0 } };
}

Rect Page::getViewport(const std::vector<ShapePtr>& shapes) const
{
    // Must come before front(), which is undefined on an empty list.
    if (shapes.empty())
        return getViewport();
    Rect r = shapes.front()->getViewport();
    for (size_t i = 1; i < shapes.size(); ++i)
        r = geometry::unionRect(r, shapes[i]->getViewport());
    return r;
}

std::vector<ShapePtr> Page::getOrderedShapes(const std::vector<ShapePtr>& shapes)
{
    std::unordered_set<const Obj*> wanted;
    for (const ShapePtr& s : shapes)
        wanted.insert(s.get());
    // The page's own order drives the result, so a shape listed twice comes out once and one
    // outside this page is dropped.
    std::vector<ObjPtr> sequence = traverseSequence();
    std::vector<ShapePtr> out;
    for (auto it = sequence.rbegin(); it != sequence.rend(); ++it) {
        if (wanted.count(it->get()))
            out.push_back(asShapePtr(*it));
    }
    return out;
}

bool Page::containsPoint(double, const Point&, bool)
{
    return false;
}

bool Page::overlapRect(double, const Rect&)
{
    return false;
}

} // namespace brivo
