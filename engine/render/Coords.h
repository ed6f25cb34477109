#pragma once

#include "engine/model/Geometry.h"
#include "engine/model/core.h"
#include "engine/render/Canvas.h"

#include <string>
#include <string_view>

namespace brivo {
class Shape;
}

// The engine's four coordinate systems: GCS (document), CCS (canvas pixels),
// DCS (element pixels, CCS / ratio) and a shape's LCS (its own frame before
// its rotation and those of its containers).
namespace brivo::coords {

Point gcs2ccs(const Canvas& canvas, const Point& p);
Point ccs2gcs(const Canvas& canvas, const Point& p);
Point gcs2dcs(const Canvas& canvas, const Point& p);

// Through the shape's rotation and those of all its containers; the canvas
// may be null.
Point lcs2gcs(const Canvas* canvas, const Shape& shape, const Point& p);
Point gcs2lcs(const Canvas* canvas, const Shape& shape, const Point& p);
Point lcs2ccs(const Canvas& canvas, const Shape& shape, const Point& p);
Point ccs2lcs(const Canvas& canvas, const Shape& shape, const Point& p);

// The shape's rotation as seen on the canvas, in degrees.
double angleInCCS(const Canvas& canvas, const Shape& shape);
// The bounding box of the shape's outline on the canvas and in the document.
Rect boxInCCS(const Canvas& canvas, const Shape& shape);
Rect boxInGCS(const Canvas* canvas, const Shape& shape);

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
