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
    if (const Shape* tail = connector.tailShape()) {
        if (auto p = endPoint(*tail, connector.getTailAnchorPoint(), route[1], connector.tailMargin))
            route.front() = *p;
    }
    if (const Shape* head = connector.headShape()) {
        if (auto p
            = endPoint(*head, connector.getHeadAnchorPoint(), route[route.size() - 2], connector.headMargin))
            route.back() = *p;
    }
    return route;
}

} // namespace brivo::operations
