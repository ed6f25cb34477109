/*
 * Turns each end of a connector into a point on the page, from a reference to a shape and a pair
 * of fractions called its anchor. Both ends go through one helper, which falls back to the end's
 * own path point when nothing is attached. The stored path is only read here, never moved to meet
 * the anchors.
 */
#include "engine/model/shapes/Connector.h"

#include "engine/model/Geometry.h"
#include "engine/model/shapes/Path.h"

#include <algorithm>

namespace brivo {

namespace {

Point anchorPoint(const Shape* target, const Point& anchor, const Point& own)
{
    if (!target)
        return own;
    // An open path is anchored along its line rather than in its box, so only the first anchor
    // value counts, and the path's own transform is applied.
    if (auto* open = dynamic_cast<const PathShape*>(target); open && !open->isClosed()) {
        brivo::Path points = open->localCoordTransformPath(open->path, true);
        if (points.empty())
            return own;
        double u = std::clamp(anchor[0], 0.0, 1.0);
        // std::clamp lets NaN through, and u == u is false only for NaN, so that case becomes 0.
        return geometry::getPointOnPath(points, u == u ? u : 0);
    }
    Rect r = target->getBoundingRect();
    // A box from (10, 20) to (110, 60) with anchor (0.5, 0.5) gives (60, 40). Values outside 0 to
    // 1 are not clamped here and land outside the box.
    const Point inFrame { r[0][0] + (r[1][0] - r[0][0]) * anchor[0],
        r[0][1] + (r[1][1] - r[0][1]) * anchor[1] };
    // The point does not turn with the shape, but it does with the frames around it: the
    // route meets the outline where the page shows it.
    if (const Shape* parent = target->parentShape())
        return parent->localCoordTransform(inFrame, true);
    return inFrame;
}

} // namespace

Connector::Connector()
{
    type = atom<"Connector">();
}

const FieldTable& Connector::fieldTable()
{
    static const FieldTable table(Line::fieldTable(),
        {
            refField("head", &Connector::head),
            refField("tail", &Connector::tail),
            field("headAnchor", &Connector::headAnchor, Json::array({ 0.5, 0.5 }), readPoint, 3),
            field("tailAnchor", &Connector::tailAnchor, Json::array({ 0.5, 0.5 }), readPoint, 3),
            field("headMargin", &Connector::headMargin, 0, readNumber),
            field("tailMargin", &Connector::tailMargin, 0, readNumber),
        });
    return table;
}

Shape* Connector::headShape() const
{
    return asShape(head.object().get());
}

Shape* Connector::tailShape() const
{
    return asShape(tail.object().get());
}

Rect Connector::getBoundingRect(bool includeAnchors) const
{
    Rect r = Shape::getBoundingRect();
    if (!includeAnchors)
        return r;
    // The two anchors may lie in any order, so the rectangle is normalized before the union.
    Rect anchors = geometry::normalizeRect({ getTailAnchorPoint(), getHeadAnchorPoint() });
    return geometry::unionRect(r, anchors);
}

Point Connector::getHeadAnchorPoint() const
{
    // The head is the last point of the path and the tail is the first.
    Point own = path.empty() ? Point { 0, 0 } : path.back();
    return anchorPoint(headShape(), headAnchor, own);
}

Point Connector::getTailAnchorPoint() const
{
    Point own = path.empty() ? Point { 0, 0 } : path.front();
    return anchorPoint(tailShape(), tailAnchor, own);
}

std::optional<brivo::Path> Connector::getHeadOutline() const
{
    if (Shape* s = headShape())
        return s->getOutline();
    return std::nullopt;
}

std::optional<brivo::Path> Connector::getTailOutline() const
{
    if (Shape* s = tailShape())
        return s->getOutline();
    return std::nullopt;
}

} // namespace brivo
