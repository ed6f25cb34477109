/*
 * Implements the geometry of a shape made of points: end segments, hit tests, outline and shadow.
 * Hit testing picks between an area test and a distance test by whether the path is closed and
 * filled.
 */
#include "engine/model/shapes/Path.h"

#include "engine/model/Constants.h"
#include "engine/model/Geometry.h"

namespace brivo {

PathShape::PathShape()
{
    type = atom<"Path">();
}

const FieldTable& PathShape::fieldTable()
{
    static const FieldTable table(Shape::fieldTable(),
        {
            field("pathEditable", &PathShape::pathEditable, true, readBoolean),
            field("path", &PathShape::path, Json::array(), readArrayPoint, 2),
        });
    return table;
}

bool PathShape::isClosed() const
{
    return geometry::isClosed(path);
}

std::array<Point, 2> PathShape::getEndSegment(bool isHead) const
{
    size_t n = path.size();
    if (n == 0)
        return { Point { 0, 0 }, Point { 0, 0 } };
    if (n == 1)
        return { path[0], path[0] };
    // For [A, B, C] the head gives [B, C] and the tail [B, A]: both run outward and finish on the
    // end point.
    if (isHead)
        return { path[n - 2], path[n - 1] };
    return { path[1], path[0] };
}

bool PathShape::containsPoint(double px, const Point& point, bool)
{
    brivo::Path outline = outlineInDocument();
    if (isClosed() && fillStyle != "none")
        return geometry::inPolygon(point, outline);
    // A negative index means no segment is near enough; the reach grows with px.
    return geometry::getNearSegment(point, outline, LINE_SELECTION_THRESHOLD * px) >= 0;
}

bool PathShape::overlapRect(double, const Rect& rect)
{
    // Starting at 1 means that fewer than two points overlap nothing.
    for (size_t i = 1; i < path.size(); ++i) {
        if (geometry::lineOverlapRect({ path[i - 1], path[i] }, rect))
            return true;
    }
    return false;
}

brivo::Path PathShape::renderOutlineDefault(ShapeCanvas*)
{
    return path;
}

brivo::Path PathShape::shadowPath() const
{
    return geometry::movePoints(path, shadowOffset[0], shadowOffset[1]);
}

} // namespace brivo
