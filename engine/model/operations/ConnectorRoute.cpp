#include "engine/model/operations/ConnectorRoute.h"

#include "engine/model/Constants.h"
#include "engine/model/Geometry.h"
#include "engine/model/shapes/Connector.h"
#include "engine/model/shapes/Path.h"

namespace brivo::operations {

namespace {

// Where an end attached to `target` starts: `next` is the route's vertex
// beside that end, `anchor` the anchor point on the target.
std::optional<Point> endPoint(const Shape& target, const Point& anchor, const Point& next, double margin)
{
    if (auto* open = dynamic_cast<const PathShape*>(&target); open && !open->isClosed())
        return geometry::getPointAtDistance(anchor, next, margin);
    Path outline = target.localCoordTransformPath(target.getOutline(), true);
    auto crossing = geometry::pathIntersect(outline, { next, anchor }, true, false);
    if (!crossing)
        return std::nullopt;
    return geometry::getPointAtDistance(*crossing, next, margin);
}

} // namespace

Path computeConnectorRoute(const Connector& connector)
{
    if (connector.path.size() < 2)
        return connector.path;
    Path route = geometry::reduceObliquePath(connector.path, STRAIGHT_ANGLE_TOLERANCE);
    const Shape* tail = connector.tailShape();
    const Shape* head = connector.headShape();
    const Point tailAnchor = connector.getTailAnchorPoint();
    const Point headAnchor = connector.getHeadAnchorPoint();
    // A straight route between two shapes would aim each end at the other end, which
    // moves with it: every pass would only draw nearer to the line between the anchors,
    // slowly when the shapes are close, and the constraint passes run out. Aiming at the
    // other anchor gives that line at once.
    const bool straight = route.size() == 2 && tail && head && tail != head
        && geometry::distance(tailAnchor, headAnchor) > 1e-9;
    if (tail) {
        const Point next = straight ? headAnchor : route[1];
        if (auto p = endPoint(*tail, tailAnchor, next, connector.tailMargin))
            route.front() = *p;
    }
    if (head) {
        const Point next = straight ? tailAnchor : route[route.size() - 2];
        if (auto p = endPoint(*head, headAnchor, next, connector.headMargin))
            route.back() = *p;
    }
    return route;
}

} // namespace brivo::operations
