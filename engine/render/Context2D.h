#pragma once

#include "engine/render/CssFont.h"
#include "engine/render/Path2D.h"

#include <QColor>
#include <QFontMetricsF>
#include <QImage>
#include <QPainterPath>
#include <QTransform>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brivo {

class CanvasImage;

enum class FillRule { NonZero, EvenOdd };
enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };

// What measureText gives: the advance, the font box and the ink box.
struct TextMetrics {
    double width = 0;
    double fontBoundingBoxAscent = 0;
    double fontBoundingBoxDescent = 0;
    double actualBoundingBoxAscent = 0;
    double actualBoundingBoxDescent = 0;
    double actualBoundingBoxLeft = 0;
    double actualBoundingBoxRight = 0;
};

// The drawing state that save and restore bracket.
struct Context2DState {
    std::string strokeStyle = "#000000";
    QColor strokeColor = Qt::black;
    std::string fillStyle = "#000000";
    QColor fillColor = Qt::black;
    double lineWidth = 1;
    LineCap lineCap = LineCap::Butt;
    LineJoin lineJoin = LineJoin::Miter;
    double miterLimit = 10;
    double globalAlpha = 1;
    std::vector<double> lineDash;
    double lineDashOffset = 0;
    std::string fontText = "10px sans-serif";
    CssFont font;
    QTransform transform;
};

// The 2D drawing context with a browser's semantics: invalid colours, fonts,
// widths, alpha and dash lists are ignored; fills are nonzero unless asked
// otherwise; arcs turn clockwise on screen; the current path is kept in
// device space, each point mapped by the transform in force when it was
// added. Backends (raster, vector) only paint what this class hands them.
class Context2D {
public:
    virtual ~Context2D();

    const Context2DState& state() const { return current; }
    // Back to the initial state with an empty path and stack.
    void reset();
    // Takes another context's drawing state as its own, so that a second
    // painter on the same pixels draws what the first would; the clip,
    // which the backend holds, stays.
    void adoptState(const Context2DState& state) { current = state; }

    void setStrokeStyle(std::string_view color);
    void setFillStyle(std::string_view color);
    void setLineWidth(double width);
    void setLineCap(std::string_view cap);
    void setLineJoin(std::string_view join);
    void setMiterLimit(double limit);
    void setGlobalAlpha(double alpha);
    void setLineDash(const std::vector<double>& segments);
    void setLineDashOffset(double offset);
    void setFont(std::string_view font);
    const std::string& strokeStyle() const { return current.strokeStyle; }
    const std::string& fillStyle() const { return current.fillStyle; }
    double lineWidth() const { return current.lineWidth; }
    double globalAlpha() const { return current.globalAlpha; }
    const std::vector<double>& lineDash() const { return current.lineDash; }
    const std::string& font() const { return current.fontText; }

    void save();
    void restore();
    void translate(double dx, double dy);
    void rotate(double radians);
    void scale(double sx, double sy);
    void transform(double a, double b, double c, double d, double e, double f);
    void setTransform(double a, double b, double c, double d, double e, double f);
    void setTransform(const QTransform& transform);
    void resetTransform();
    QTransform getTransform() const { return current.transform; }

    void beginPath();
    void closePath();
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void quadraticCurveTo(double cpx, double cpy, double x, double y);
    void bezierCurveTo(double cp1x, double cp1y, double cp2x, double cp2y, double x, double y);
    void arc(
        double x, double y, double radius, double startAngle, double endAngle, bool counterclockwise = false);
    void arcTo(double x1, double y1, double x2, double y2, double radius);
    void rect(double x, double y, double w, double h);
    // The current path in device coordinates.
    const QPainterPath& currentPath() const { return path; }

    void fill(FillRule rule = FillRule::NonZero);
    void stroke();
    void clip(FillRule rule = FillRule::NonZero);
    void fill(const Path2D& path, FillRule rule = FillRule::NonZero);
    void stroke(const Path2D& path);
    void clip(const Path2D& path, FillRule rule = FillRule::NonZero);
    // For a context that draws on a worker while other threads draw the same recordings:
    // painting a path fills caches inside it, shared with every copy, so each path
    // object is drawn from a copy of its own.
    void setPathsShared(bool shared) { pathsShared_ = shared; }

    void fillRect(double x, double y, double w, double h);
    void strokeRect(double x, double y, double w, double h);
    void fillText(const std::string& text, double x, double y);
    // The advance and font extent of a text measured before in some font,
    // so that what paints it need not lay it out again to learn its extent.
    struct MeasuredText {
        const std::string* font;
        double width, ascent, descent; // in pixels of that font
    };
    // As fillText; measured holds for the text only while font() is its font.
    void fillText(const std::string& text, double x, double y, const MeasuredText& measured);
    void drawImage(const QImage& image, double x, double y, double w, double h);
    // With as many of the picture's pixels as the transform in force shows of it.
    void drawImage(const CanvasImage& image, double x, double y, double w, double h);
    TextMetrics measureText(const std::string& text) const;
    // Where painting can reach, in user space under the transform in force, with room
    // for antialiasing; none when that is not known as an upright rect. A replay tests
    // a long text's lines against it without handing each one to the backend.
    virtual std::optional<QRectF> reachInUser() const { return std::nullopt; }
    // Counts measured text left out beyond reachInUser() as painted, as paintText counts
    // one out of view; user bounds the texts' boxes, each grown by half its height.
    virtual void noteTextOutOfReach(const QRectF& user) { (void)user; }

protected:
    // Hooks; the state in force is state(). Paths are in user space, that is
    // before state().transform. `source` is the path object when one was
    // painted, so its pathData can be kept.
    virtual void paintFill(const QPainterPath& userPath, const Path2D* source) = 0;
    virtual void paintStroke(const QPainterPath& userPath, const Path2D* source) = 0;
    virtual void paintClip(const QPainterPath& userPath) = 0;
    virtual void paintText(const std::string& text, double x, double y) = 0;
    virtual void paintImage(const QImage& image, double x, double y, double w, double h) = 0;
    // A target that may be shown at any scale later takes whole pictures.
    virtual bool takesWholePictures() const { return false; }
    virtual void onSave() { }
    virtual void onRestore() { }
    // While paintText runs: the text's measure, when the caller knew it for the font in force.
    const MeasuredText* measuredText() const
    {
        return measured_ && *measured_->font == current.fontText ? measured_ : nullptr;
    }

private:
    bool pathsShared_ = false;
    void ensureSubpath(double x, double y);
    void appendUserPath(const QPainterPath& userSegment, bool connect);
    bool userPathOf(QPainterPath& out) const;
    // Whether the user-space copy of the path can take an element under the
    // transform in force.
    bool keepsUserPath();
    QPointF lastUserPoint() const;

    Context2DState current;
    std::vector<Context2DState> stack;
    const MeasuredText* measured_ = nullptr;
    QPainterPath path; // device space
    // Metrics of the last measured font; text layout measures word by word.
    mutable std::string metricsFont;
    mutable std::optional<QFontMetricsF> metrics;
    bool hasSubpath = false;
    QPointF subpathStart; // device space
    // The subpaths closePath closed, by number, and the count behind the numbers.
    std::vector<int> closedSubpaths;
    SubpathCounter subpathCounter;
    // The path before the transform, while all of it came under one transform.
    enum class UserPath { Empty, Exact, Mixed };
    QPainterPath userPath;
    QTransform userPathTransform;
    UserPath userPathState = UserPath::Empty;
    QPointF userSubpathStart;
};

} // namespace brivo
