#pragma once

// What a shape records its drawing into. The model only describes drawing;
// the render library implements this over its recorder (colours resolved,
// hand-drawn figures generated, text laid out) and replays the result.

#include "engine/model/core.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace brivo {

class ShapeOverlayHost;

using CornerRadii = std::array<double, 4>; // left-top, right-top, right-bottom, left-bottom

// One step of a stroked path: "M" x y, "L" x y, or "A" rx ry rotation large-arc sweep x y.
struct ShapePathItem {
    char command = 'M';
    std::vector<double> values;
    bool operator==(const ShapePathItem&) const = default;
};

struct ShapeTextMetric {
    double width = 0;
    double ascent = 0; // the font's bounding-box ascent
    double descent = 0;
};

// A box's text, laid out in its inner box.
struct ShapeTextBox {
    Json text;
    double innerLeft = 0;
    double innerTop = 0;
    double innerWidth = 0;
    double innerHeight = 0;
    bool wordWrap = false;
    double lineHeight = 1.2;
    double paragraphSpacing = 0;
    std::string vertAlign = "middle";
    std::string fontFamily = "Inter";
    double fontSize = 16;
    std::string fontStyle = "normal";
    double fontWeight = 400;
    std::string fontColor = "$foreground";
    // Every run drawn in fontColor, their own colours ignored (text shadows).
    bool ignoreRunColors = false;
    double seed = 1;
};

class ShapeCanvas {
public:
    virtual ~ShapeCanvas() = default;

    // Where the shape lay when this was recorded, and a digest of all else
    // the recording came from. A shape that has only moved since keeps it:
    // it is replayed moved by offset, in the shape's own coordinates.
    struct Placement {
        Point at { 0, 0 };
        Point offset { 0, 0 };
        std::uint64_t rest = 0;
        bool current = false; // what the shape would record now, but for the offset
        bool changed = false; // the shape changed since current and offset were found
        // Which colours of its recorder it was recorded or recoloured with (none: 0); a
        // recording of the recorder's present colours may be kept when only the shape's
        // parent or place in the tree changed.
        unsigned look = 0;
    };
    Placement placement;

    virtual void clear() = 0;
    virtual void storeState() = 0;
    virtual void restoreState() = 0;

    virtual void setStrokeColor(const std::string& value) = 0;
    virtual void setStrokeWidth(double value) = 0;
    virtual void setStrokePattern(const std::vector<double>& value) = 0;
    virtual void setFillColor(const std::string& value) = 0;
    virtual void setFillStyle(const std::string& value) = 0;
    virtual void setFontColor(const std::string& value) = 0;
    virtual void setFont(const std::string& value) = 0;
    virtual void setAlpha(double value) = 0;
    virtual void setRoughness(double value) = 0;

    virtual void line(double x1, double y1, double x2, double y2, double seed) = 0;
    virtual void strokeRect(double x1, double y1, double x2, double y2, double seed) = 0;
    virtual void strokeRoundRect(
        double x1, double y1, double x2, double y2, const CornerRadii& radii, double seed)
        = 0;
    virtual void fillRoundRect(
        double x1, double y1, double x2, double y2, const CornerRadii& radii, double seed)
        = 0;
    virtual void strokeEllipse(double x1, double y1, double x2, double y2, double seed) = 0;
    virtual void fillEllipse(double x1, double y1, double x2, double y2, double seed) = 0;
    virtual void ellipse(double x1, double y1, double x2, double y2, double seed) = 0;
    virtual void polyline(const Path& points, double seed) = 0;
    virtual void strokeCurve(const Path& points, double seed) = 0;
    virtual void fillCurve(const Path& points, double seed) = 0;
    virtual void strokePolygon(const Path& points, double seed) = 0;
    virtual void fillPolygon(const Path& points, double seed) = 0;
    virtual void polygon(const Path& points, double seed) = 0;
    virtual void strokePath(const std::vector<ShapePathItem>& items, double seed) = 0;
    // Drawn by shape scripts only. The defaults trace the figure with the
    // operations above; a recorder overrides them with its own figures.
    virtual void fillRect(double x1, double y1, double x2, double y2, double seed);
    virtual void fillPath(const std::vector<ShapePathItem>& items, double seed);
    // Clockwise from start to end, in degrees.
    virtual void strokeArc(
        double cx, double cy, double r, double startDegrees, double endDegrees, double seed);
    virtual void fillArc(double cx, double cy, double r, double startDegrees, double endDegrees, double seed);
    // Tapers are lengths along the stroke; 0 is none.
    virtual void strokeFreehand(const Path& points, double thinning, double startTaper, double endTaper) = 0;
    virtual void fillText(double x, double y, const std::string& text) = 0;
    virtual void drawImage(
        const std::string& imageData, double x, double y, double w, double h, const CornerRadii& radii)
        = 0;
    // In the current font.
    virtual ShapeTextMetric textMetric(const std::string& text) = 0;
    virtual void renderText(const ShapeTextBox& box) = 0;
    // One icon item scaled into a box; "currentColor" takes the given colours.
    virtual void renderIconItem(const Json& item, const Point& offset, const Point& scale, double seed,
        const std::string& fillColor, const std::string& strokeColor)
        = 0;

    struct TextMeasure {
        double width = 0; // the larger of the inner width and the widest line
        double minWidth = 0; // the widest line
        double height = 0;
    };
    // box.text laid out as the box would draw it. Zero where nothing can
    // measure, so canvases that only record need not implement it.
    virtual TextMeasure measureText(const ShapeTextBox& box)
    {
        (void)box;
        return {};
    }
};

// The canvas shapes are rendered for: it makes and binds their recordings.
class ShapeRenderTarget {
public:
    virtual ~ShapeRenderTarget() = default;
    virtual std::unique_ptr<ShapeCanvas> createRecording() = 0;
    // Clears the recording and binds it to this target.
    virtual void bind(ShapeCanvas& recording) = 0;
};

} // namespace brivo

namespace brivo {

// The canvas recordings are replayed on, with the current transform.
class ShapeDrawTarget {
public:
    virtual ~ShapeDrawTarget() = default;
    virtual void save() = 0;
    virtual void restore() = 0;
    virtual void translate(double dx, double dy) = 0;
    virtual void scale(double sx, double sy) = 0;
    // Clockwise on screen, in degrees.
    virtual void rotate(double degrees) = 0;
    // The view transform (origin, scale and pixel ratio).
    virtual void applyViewTransform() = 0;
    virtual void replay(const ShapeCanvas& recording) = 0;

    virtual void setFillColor(const std::string& value) = 0;
    virtual void setFillStyle(const std::string& value) = 0;
    virtual void setStrokeWidth(double value) = 0;
    virtual void setRoughness(double value) = 0;
    virtual void fillRoundRect(
        double x1, double y1, double x2, double y2, const CornerRadii& radii, double seed)
        = 0;
    // Intersects the clip with the rounded rect.
    virtual void clipRoundRect(double x1, double y1, double x2, double y2, const CornerRadii& radii) = 0;
    // Where elements over the canvas go; none when the target has no screen.
    virtual ShapeOverlayHost* overlayHost() { return nullptr; }
};

} // namespace brivo
