/*
 * Maps points between a shape's own space, the document, canvas pixels and canvas pixels divided
 * by the ratio, and formats colours, fonts and outlines as CSS or SVG text. The longer conversions
 * chain the shorter ones, so the shape's and the canvas's transforms are each applied in one
 * place.
 */
#include "engine/render/Coords.h"

#include "engine/model/JsonWriter.h"
#include "engine/model/shapes/Shape.h"
#include "engine/render/JsNumber.h"

namespace brivo::coords {

Point gcs2ccs(const Canvas& canvas, const Point& p)
{
    return canvas.globalCoordTransform(p);
}

Point ccs2gcs(const Canvas& canvas, const Point& p)
{
    return canvas.globalCoordTransformRev(p);
}

Point gcs2dcs(const Canvas& canvas, const Point& p)
{
    Point c = gcs2ccs(canvas, p);
    // At a ratio of 2, canvas pixel 300 becomes 150.
    return { c[0] / canvas.ratio, c[1] / canvas.ratio };
}

Point lcs2gcs(const Canvas*, const Shape& shape, const Point& p)
{
    return shape.localCoordTransform(p, true);
}

Point gcs2lcs(const Canvas*, const Shape& shape, const Point& p)
{
    return shape.localCoordTransformRev(p, true);
}

Point lcs2ccs(const Canvas& canvas, const Shape& shape, const Point& p)
{
    return gcs2ccs(canvas, lcs2gcs(&canvas, shape, p));
}

Point ccs2lcs(const Canvas& canvas, const Shape& shape, const Point& p)
{
    return gcs2lcs(&canvas, shape, ccs2gcs(canvas, p));
}

double angleInCCS(const Canvas& canvas, const Shape& shape)
{
    Path box = geometry::rectToPolygon(geometry::expandRect(shape.getBoundingRect(), 10));
    // The corners are mapped before the angle is taken, so it includes any turning by the shape's
    // and the view's transforms.
    for (Point& corner : box)
        corner = lcs2ccs(canvas, shape, corner);
    return geometry::angle(box[2], box[1]);
}

Rect boxInCCS(const Canvas& canvas, const Shape& shape)
{
    Path points = shape.getOutline();
    // Mapping the outline before bounding it keeps the box tight around a turned shape.
    for (Point& p : points)
        p = lcs2ccs(canvas, shape, p);
    return geometry::boundingRect(points);
}

Rect boxInGCS(const Canvas* canvas, const Shape& shape)
{
    Path points = shape.getOutline();
    for (Point& p : points)
        p = lcs2gcs(canvas, shape, p);
    return geometry::boundingRect(points);
}

std::string toCssColor(const std::string& color)
{
    // "$foreground" becomes "var(--colors-foreground)"; other text passes unchanged.
    if (!color.empty() && color[0] == '$')
        return "var(--colors-" + color.substr(1) + ")";
    return color;
}

std::string toCssFont(const std::string& style, double weight, double size, const std::string& family)
{
    return toCssFont(style, weight, jsNumberText(size) + "px", family);
}

std::string toCssFont(
    const std::string& style, double weight, std::string_view size, const std::string& family)
{
    return style + " " + jsNumberText(weight) + " " + std::string(size) + " \"" + family + "\"";
}

std::string getSvgPathFromStroke(const Path& points, bool closed)
{
    size_t n = points.size();
    if (n < 4)
        return "";
    auto point = [](double x, double y) { return jsToFixed(x, 2) + "," + jsToFixed(y, 2); };
    auto mid = [&](size_t i, size_t j) {
        return point((points[i][0] + points[j][0]) / 2, (points[i][1] + points[j][1]) / 2);
    };
    std::string out;
    out.reserve(n * 16);
    out += "M" + point(points[0][0], points[0][1]);
    out += " Q" + point(points[1][0], points[1][1]) + " " + mid(1, 2);
    // Each T mirrors the last control point over the last midpoint, which gives the next outline
    // point: (0, 0) over the midpoint (2, 1) is (4, 2). Writing midpoints alone therefore bends
    // the curve by every point in turn.
    out += " T";
    for (size_t k = 2; k + 1 < n; ++k)
        out += mid(k, k + 1) + " ";
    if (closed)
        out += "Z";
    return out;
}

} // namespace brivo::coords
