#pragma once

#include "engine/model/core.h"
#include "engine/render/CanvasStyle.h"

#include <string>

namespace brivo {

class Context2D;

// The plain (not hand-drawn) outlines of the figures, traced onto the
// context's current path after a beginPath. Canvas paints with them and
// MemoCanvas replays with them, so both give the same pixels.
namespace plain {

void rect(Context2D& c, double x, double y, double w, double h);
void roundRect(Context2D& c, double x, double y, double w, double h, const Radii& r);
void ellipse(Context2D& c, double x, double y, double w, double h);
void polyline(Context2D& c, const Path& points);
// Closes back to the first point when `close` is set (the stroke form).
void polygon(Context2D& c, const Path& points, bool close);
// The flattened smooth curve; `closed` appends the first point first.
void curve(Context2D& c, const Path& points, bool closed);
void roundRectLine(Context2D& c, const Path& points);
void arc(Context2D& c, double cx, double cy, double r, double startRadians, double endRadians);

// SVG path text of a round rectangle for the generator.
std::string roundRectSvgPath(double x, double y, double w, double h, const Radii& r);

} // namespace plain

// The box of two corners given in any order: left, top, width, height.
struct Box {
    double x, y, w, h;
};
Box normalizeBox(double x1, double y1, double x2, double y2);

} // namespace brivo
