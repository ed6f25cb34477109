#pragma once

// Vector icon items (path, rect, circle, ellipse, line, polyline, polygon in
// the icon's own view box) scaled into an icon shape's box and recorded with
// the shape's style.

#include "engine/model/core.h"

#include <string>

namespace brivo {

// What icons need of a recorder; path items are the engine's [letter, numbers...] arrays.
class IconRecorder {
public:
    virtual ~IconRecorder() = default;
    virtual void setFillColor(const std::string& color) = 0;
    virtual void setStrokeColor(const std::string& color) = 0;
    virtual void fillPath(const Json& items, double seed) = 0;
    virtual void strokePath(const Json& items, double seed) = 0;
    virtual void fillRoundRect(double x1, double y1, double x2, double y2, double radius, double seed) = 0;
    virtual void strokeRoundRect(double x1, double y1, double x2, double y2, double radius, double seed) = 0;
    virtual void fillEllipse(double x1, double y1, double x2, double y2, double seed) = 0;
    virtual void strokeEllipse(double x1, double y1, double x2, double y2, double seed) = 0;
    virtual void line(double x1, double y1, double x2, double y2, double seed) = 0;
    virtual void polyline(const Path& points, double seed) = 0;
    virtual void fillPolygon(const Path& points, double seed) = 0;
    virtual void strokePolygon(const Path& points, double seed) = 0;
};

// The colours "currentColor" stands for: the shape's own fill and stroke.
struct IconColors {
    std::string fillColor;
    std::string strokeColor;
};

// Records one item: a point (x, y) maps to (x sx + left, y sy + top).
void renderIconItem(const IconColors& shape, IconRecorder& recorder, Point offset, Point scale,
    const Json& item, double seed);

// Every item of data with the icon's box and view size; a view size of 0 draws nothing.
void renderIconItems(const IconColors& shape, IconRecorder& recorder, const Rect& box, double viewWidth,
    double viewHeight, const Json& data, double seed);

// The path items with absolute letters mapped and relative ones only scaled.
Json mapIconPathItems(const Json& items, Point offset, Point scale);

} // namespace brivo
