#pragma once

#include "engine/model/Geometry.h"
#include "engine/model/core.h"
#include "engine/render/Canvas.h"

#include <string>
#include <string_view>

// The engine's four coordinate systems: GCS (document), CCS (canvas pixels),
// DCS (element pixels, CCS / ratio) and a shape's LCS (before rotations).
// Shape functions take any shape type with localCoordTransform,
// localCoordTransformRev, getOutline and getBoundingRect; the canvas may be
// null for them.
namespace brivo::coords {

Point gcs2ccs(const Canvas& canvas, const Point& p);
Point ccs2gcs(const Canvas& canvas, const Point& p);
Point gcs2dcs(const Canvas& canvas, const Point& p);

template <class Shape> Point lcs2gcs(const Canvas* canvas, const Shape& shape, const Point& p)
{
    return shape.localCoordTransform(canvas, p, true);
}

template <class Shape> Point gcs2lcs(const Canvas* canvas, const Shape& shape, const Point& p)
{
    return shape.localCoordTransformRev(canvas, p, true);
}

template <class Shape> Point lcs2ccs(const Canvas& canvas, const Shape& shape, const Point& p)
{
    return gcs2ccs(canvas, lcs2gcs(&canvas, shape, p));
}

template <class Shape> Point ccs2lcs(const Canvas& canvas, const Shape& shape, const Point& p)
{
    return gcs2lcs(&canvas, shape, ccs2gcs(canvas, p));
}

// The shape's rotation as seen on the canvas, in degrees.
template <class Shape> double angleInCCS(const Canvas& canvas, const Shape& shape)
{
    Path box = geometry::rectToPolygon(geometry::expandRect(shape.getBoundingRect(), 10));
    for (Point& corner : box)
        corner = lcs2ccs(canvas, shape, corner);
    return geometry::angle(box[2], box[1]);
}

template <class Shape> Rect boxInCCS(const Canvas& canvas, const Shape& shape)
{
    Path points = shape.getOutline();
    for (Point& p : points)
        p = lcs2ccs(canvas, shape, p);
    return geometry::boundingRect(points);
}

template <class Shape> Rect boxInGCS(const Canvas* canvas, const Shape& shape)
{
    Path points = shape.getOutline();
    for (Point& p : points)
        p = lcs2gcs(canvas, shape, p);
    return geometry::boundingRect(points);
}

// "$name" becomes "var(--colors-name)"; other colours stay as they are.
std::string toCssColor(const std::string& color);

// normal 400 16px "Inter"; a size given as text is used unchanged.
std::string toCssFont(const std::string& style, double weight, double size, const std::string& family);
std::string toCssFont(
    const std::string& style, double weight, std::string_view size, const std::string& family);

// Smooth closed outline through the points as SVG path data, numbers with two
// decimals; "" under four points.
std::string getSvgPathFromStroke(const Path& points, bool closed = true);

} // namespace brivo::coords
