#pragma once

// The shape "Path" (PathShape, as brivo::Path is the point list): a list of points; its box is the bounding
// rect of the points. The first point is the tail, the last the head.

#include "engine/model/shapes/Shape.h"

namespace brivo {

class PathShape : public Shape {
public:
    PathShape();
    static const FieldTable& fieldTable();
    const FieldTable& fields() const override { return fieldTable(); }

    bool pathEditable = true;
    brivo::Path path;

    bool isClosed() const;
    // [second to last, last] for the head, [second, first] for the tail.
    std::array<Point, 2> getEndSegment(bool isHead) const;
    bool containsPoint(double px, const Point& point, bool fillTest = true) override;
    bool overlapRect(double px, const Rect& rect) override;
    brivo::Path renderOutlineDefault(ShapeCanvas* canvas) override;

protected:
    // The points moved by the shadow offset.
    brivo::Path shadowPath() const;
};

} // namespace brivo
