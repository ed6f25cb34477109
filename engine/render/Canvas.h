#pragma once

#include "engine/model/core.h"
#include "engine/render/CanvasStyle.h"
#include "engine/render/Path2D.h"
#include "engine/render/PathItem.h"
#include "engine/render/RoughGenerator.h"
#include "engine/render/TextMetric.h"

#include <QImage>
#include <string>
#include <vector>

namespace brivo {

class CanvasElement;
class Context2D;

// The one object the engine paints through. Its style colours may be tokens,
// resolved through colorVariables; roughness > 0 draws every figure with the
// hand-drawn generator. origin, scale and ratio form the view transform.
// Drawing operations return the Canvas so that calls chain.
class Canvas : public CanvasStyle {
public:
    // Throws "Failed to create context2d" when the element has no 2D context.
    explicit Canvas(CanvasElement& element, double ratio = 1, double px = 1);
    explicit Canvas(Context2D* context, double ratio = 1, double px = 1);

    CanvasElement* element = nullptr;
    Context2D* context = nullptr;
    ColorVariables colorVariables;
    RoughGenerator generator;
    double ratio = 1;
    double px = 1;
    std::vector<CanvasStyle> stateStack;
    Point origin { 0, 0 };
    double scale = 1;

    // "$name" through colorVariables ("#7f7f7f" when missing or empty);
    // other texts unchanged.
    std::string resolveColor(const std::string& color) const;

    Canvas& storeState();
    Canvas& restoreState();
    Canvas& globalTransform();
    Point globalCoordTransform(const Point& p) const;
    Point globalCoordTransformRev(const Point& p) const;
    Canvas& save();
    Canvas& restore();
    void translateTransform(double dx, double dy);
    void rotateTransform(double degrees);
    void scaleTransform(double sx, double sy);

    Canvas& setStrokeColor(const std::string& value);
    Canvas& setStrokeWidth(double value);
    Canvas& setStrokePattern(const std::vector<double>& value);
    Canvas& setFillColor(const std::string& value);
    Canvas& setFillStyle(const std::string& value);
    Canvas& setFontColor(const std::string& value);
    Canvas& setFont(const std::string& value);
    Canvas& setAlpha(double value);
    Canvas& setRoughness(double value);

    Canvas& line(double x1, double y1, double x2, double y2, double seed = 1);
    Canvas& strokeRect(double x1, double y1, double x2, double y2, double seed = 1);
    Canvas& fillRect(double x1, double y1, double x2, double y2, double seed = 1);
    Canvas& rect(double x1, double y1, double x2, double y2, double seed = 1);
    Canvas& strokeRoundRect(double x1, double y1, double x2, double y2, const Radii& radius, double seed = 1);
    Canvas& fillRoundRect(double x1, double y1, double x2, double y2, const Radii& radius, double seed = 1);
    Canvas& roundRect(double x1, double y1, double x2, double y2, const Radii& radius, double seed = 1);
    Canvas& strokeEllipse(double x1, double y1, double x2, double y2, double seed = 1);
    Canvas& fillEllipse(double x1, double y1, double x2, double y2, double seed = 1);
    Canvas& ellipse(double x1, double y1, double x2, double y2, double seed = 1);
    Canvas& polyline(const Path& points, double seed = 1);
    Canvas& roundRectLine(const Path& points, double seed = 1);
    Canvas& strokeCurve(const Path& points, double seed = 1);
    Canvas& fillCurve(const Path& points, double seed = 1);
    Canvas& curve(const Path& points, double seed = 1);
    Canvas& strokePolygon(const Path& points, double seed = 1);
    Canvas& fillPolygon(const Path& points, double seed = 1);
    Canvas& polygon(const Path& points, double seed = 1);
    Canvas& strokeArc(
        double cx, double cy, double r, double startDegrees, double endDegrees, double seed = 1);
    Canvas& fillArc(double cx, double cy, double r, double startDegrees, double endDegrees, double seed = 1);
    Canvas& arc(double cx, double cy, double r, double startDegrees, double endDegrees, double seed = 1);
    Canvas& strokePath(const PathItems& items, double seed = 1);
    Canvas& fillPath(const PathItems& items, double seed = 1);
    Canvas& path(const PathItems& items, double seed = 1);
    Canvas& fillText(double x, double y, const std::string& text);
    Canvas& drawImage(const QImage& image, double x, double y, double w, double h);
    TextMetric textMetric(const std::string& text);

    // The scaled dash pattern: strokePattern times strokeWidth.
    std::vector<double> scaledPattern() const;

private:
    // The plain branch traces the figure, or paints `object` as itself.
    template <class Trace, class Generate>
    Canvas& strokeFigure(double seed, bool preserveVertices, Trace trace, Generate generate,
        bool roundCapsAndJoins = true, const Path2D* object = nullptr);
    template <class Trace, class Generate>
    Canvas& fillFigure(
        double seed, bool preserveVertices, Trace trace, Generate generate, const Path2D* object = nullptr);
};

// Generator settings of a stroke and of a fill for the given style; colours
// already resolved.
RoughOptions roughStrokeSettings(const RoughOptions& defaults, const CanvasStyle& style,
    const std::string& stroke, double seed, bool preserveVertices, bool disableMultiStroke);
RoughOptions roughFillSettings(const RoughOptions& defaults, const CanvasStyle& style,
    const std::string& fill, const std::string& transparent, double seed, bool preserveVertices);

// Fill arcs move each angle into [0, 360): a negative one gains a turn, one
// of 360 or more loses a turn, so 0 to 360 covers nothing.
double fillArcAngle(double degrees);

} // namespace brivo
