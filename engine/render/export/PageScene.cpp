/*
 * Adapts live shapes to what an export or preview needs: an area, a recording and a drawing. A
 * page scene with chosen shapes draws them one by one, first repeating the transforms and clips of
 * their containers, which would otherwise be skipped with the containers themselves. Without
 * chosen shapes it leaves all of that to the page. A shapes scene does no such work and draws its
 * shapes directly.
 */
#include "engine/render/export/PageScene.h"

#include "engine/model/Geometry.h"
#include "engine/model/shapes/Frame.h"
#include "engine/model/shapes/Mirror.h"
#include "engine/model/shapes/Page.h"
#include "engine/render/Canvas.h"
#include "engine/render/shapes/CanvasShapeTarget.h"

namespace brivo {

namespace {

// Containers of a shape below its page, outermost first.
std::vector<const Shape*> containersOf(const Shape& shape)
{
    std::vector<const Shape*> chain;
    // The walk goes upwards, so each parent is put in front of the ones already found. It ends at
    // the page or at a shape without a parent.
    for (const Shape* p = shape.parentShape(); p && p->type != "Page"; p = p->parentShape())
        chain.insert(chain.begin(), p);
    return chain;
}

std::optional<Rect> intersect(const Rect& a, const Rect& b)
{
    const Rect r { Point { std::max(a[0][0], b[0][0]), std::max(a[0][1], b[0][1]) },
        Point { std::min(a[1][0], b[1][0]), std::min(a[1][1], b[1][1]) } };
    // Rectangles that merely touch don't overlap: x ranges 0 to 10 and 10 to 20 give 10 to 10,
    // hence none.
    if (!(r[0][0] < r[1][0]) || !(r[0][1] < r[1][1]))
        return std::nullopt;
    return r;
}

// A frame's clip on the page: its rectangle through its own and its
// containers' rotations.
Rect clipAreaOf(const Frame& frame)
{
    // The result is an upright box around the turned corners, so it can exceed the frame: a square
    // of side 10 turned by 45 degrees gives a box about 14.1 wide.
    Path corners;
    for (const Point& p : frame.getEnclosure())
        corners.push_back(frame.localCoordTransform(p, true));
    return geometry::boundingRect(corners);
}

} // namespace

std::optional<Rect> visibleViewport(const Shape& shape)
{
    std::optional<Rect> area = shape.getViewport();
    // The area holds a value at the start of each round, because the loop returns as soon as a
    // clip leaves nothing.
    for (const Shape* c : containersOf(shape)) {
        if (const auto* frame = dynamic_cast<const Frame*>(c))
            area = intersect(*area, clipAreaOf(*frame));
        if (!area)
            return std::nullopt;
    }
    return area;
}

// The page is held by reference and must outlive the scene, while the chosen shapes are kept alive
// by shared pointers.
PageScene::PageScene(Page& page, const std::vector<std::shared_ptr<Shape>>& shapes)
    : page_(page)
    , ordered_(page.getOrderedShapes(shapes))
{ }

std::optional<Rect> PageScene::viewport(Canvas&)
{
    if (ordered_.empty())
        return page_.children.empty() ? std::nullopt : std::optional<Rect>(page_.getViewport());
    std::optional<Rect> area;
    for (const auto& s : ordered_) {
        if (std::optional<Rect> a = visibleViewport(*s))
            area = area ? geometry::unionRect(*area, *a) : *a;
    }
    return area;
}

void PageScene::record(Canvas& canvas)
{
    CanvasShapeTarget target(canvas);
    page_.update(&target);
}

void PageScene::draw(Canvas& canvas)
{
    CanvasShapeTarget target(canvas);
    if (ordered_.empty()) {
        page_.draw(target, false);
        return;
    }
    // The page itself isn't drawn on this path, so its visibility has to be checked here.
    if (!page_.visible)
        return;
    target.save();
    target.applyViewTransform();
    for (const auto& s : ordered_) {
        // Each shape gets its own saved state, or its containers' transforms and clips would carry
        // over to the next one.
        target.save();
        for (const Shape* c : containersOf(*s)) {
            // As each container draws its children: a mirror leaves them unrotated.
            if (!dynamic_cast<const Mirror*>(c))
                c->localTransform(target);
            // The clip follows the frame's own transform, so the unrotated edges given here turn
            // with the frame.
            if (const auto* frame = dynamic_cast<const Frame*>(c))
                target.clipRoundRect(
                    frame->left, frame->top, frame->right(), frame->bottom(), frame->computeCorners());
        }
        s->draw(target, false);
        target.restore();
    }
    target.restore();
}

ShapesScene::ShapesScene(std::vector<std::shared_ptr<Shape>> shapes)
    : shapes_(std::move(shapes))
{ }

std::optional<Rect> ShapesScene::viewport(Canvas&)
{
    std::optional<Rect> area;
    for (const auto& s : shapes_) {
        // Descendants count too, as a child may reach beyond its parent. Objects that are not
        // shapes have no viewport and are skipped.
        for (const ObjPtr& obj : s->traverseSequence()) {
            const Shape* d = asShape(obj.get());
            if (!d)
                continue;
            const Rect r = d->getViewport();
            area = area ? geometry::unionRect(*area, r) : r;
        }
    }
    return area;
}

void ShapesScene::record(Canvas& canvas)
{
    CanvasShapeTarget target(canvas);
    for (const auto& s : shapes_)
        s->update(&target);
}

void ShapesScene::draw(Canvas& canvas)
{
    CanvasShapeTarget target(canvas);
    for (const auto& s : shapes_)
        s->draw(target, false);
}

bool ShapesScene::appliesViewTransform() const
{
    for (const auto& s : shapes_)
        if (s->type == "Page")
            return true;
    return false;
}

} // namespace brivo
