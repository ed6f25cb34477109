#pragma once

#include <QPainterPath>
#include <string_view>
#include <vector>

namespace brivo {

// Parses SVG path data (M L H V C S Q T A Z, relative forms, implicit
// repeats). Like a browser, it keeps what came before the first error.
// Arcs become cubic Beziers. closed, when given, gets the numbers of the
// subpaths a Z closed.
QPainterPath parseSvgPath(std::string_view data, std::vector<int>* closed = nullptr);

// Appends an SVG elliptical arc from the path's current point.
void appendSvgArc(QPainterPath& path, double rx, double ry, double rotationDegrees, bool largeArc, bool sweep,
    double x, double y);

} // namespace brivo
