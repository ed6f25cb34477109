#pragma once

#include "engine/render/DrawOp.h"
#include "engine/render/RoughGenerator.h"
#include "engine/render/TextMetric.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace brivo {

class Canvas;

inline constexpr double MIN_HACHURE_GAP = 4;

// A shape's recorder: the drawing operations of Canvas, recorded as finished
// steps (colours resolved through the bound Canvas, hand-drawn figures
// generated) and replayed on every repaint without generating again.
class MemoCanvas : public CanvasStyle {
public:
    MemoCanvas() = default;

    Canvas* canvas = nullptr;
    std::vector<DrawOp> ops;
    std::vector<CanvasStyle> stateStack;
    RoughGenerator generator;

    void storeState();
    void restoreState();
    void clear();
    // Gives back the room the steps grew into, once the recording is complete.
    void compact();
    // Keeps the hand-drawn figures of this recording for the next one of the
    // same shape, which differs only in colours (a theme change): figures
    // whose generator settings match, colours aside, are taken over instead
    // of generated again. compact() lets go of what was not taken.
    void keepFiguresForRecolor();
    void setCanvas(Canvas* canvas);

    MemoCanvas& setStrokeColor(const std::string& value);
    MemoCanvas& setStrokeWidth(double value);
    MemoCanvas& setStrokePattern(const std::vector<double>& value);
    MemoCanvas& setFillColor(const std::string& value);
    MemoCanvas& setFillStyle(const std::string& value);
    MemoCanvas& setFontColor(const std::string& value);
    MemoCanvas& setFont(const std::string& value);
    MemoCanvas& setAlpha(double value);
    MemoCanvas& setRoughness(double value);

    MemoCanvas& line(double x1, double y1, double x2, double y2, double seed = 1);
    MemoCanvas& strokeRect(double x1, double y1, double x2, double y2, double seed = 1);
    MemoCanvas& fillRect(double x1, double y1, double x2, double y2, double seed = 1);
    MemoCanvas& rect(double x1, double y1, double x2, double y2, double seed = 1);
    MemoCanvas& strokeRoundRect(
        double x1, double y1, double x2, double y2, const Radii& radius, double seed = 1);
    MemoCanvas& fillRoundRect(
        double x1, double y1, double x2, double y2, const Radii& radius, double seed = 1);
    MemoCanvas& roundRect(double x1, double y1, double x2, double y2, const Radii& radius, double seed = 1);
    MemoCanvas& strokeEllipse(double x1, double y1, double x2, double y2, double seed = 1);
    MemoCanvas& fillEllipse(double x1, double y1, double x2, double y2, double seed = 1);
    MemoCanvas& ellipse(double x1, double y1, double x2, double y2, double seed = 1);
    MemoCanvas& polyline(const Path& points, double seed = 1);
    MemoCanvas& strokeCurve(const Path& points, double seed = 1);
    MemoCanvas& fillCurve(const Path& points, double seed = 1);
    MemoCanvas& curve(const Path& points, double seed = 1);
    MemoCanvas& strokePolygon(const Path& points, double seed = 1);
    MemoCanvas& fillPolygon(const Path& points, double seed = 1);
    MemoCanvas& polygon(const Path& points, double seed = 1);
    MemoCanvas& strokeArc(
        double cx, double cy, double r, double startDegrees, double endDegrees, double seed = 1);
    MemoCanvas& fillArc(
        double cx, double cy, double r, double startDegrees, double endDegrees, double seed = 1);
    MemoCanvas& arc(double cx, double cy, double r, double startDegrees, double endDegrees, double seed = 1);
    // Throws "Invalid path item: " while recording, never on replay.
    MemoCanvas& strokePath(const PathItems& items, double seed = 1);
    MemoCanvas& fillPath(const PathItems& items, double seed = 1);
    MemoCanvas& path(const PathItems& items, double seed = 1);
    // tailTaper and headTaper are fractions of the stroke's length.
    MemoCanvas& strokeFreehand(
        const Path& points, double thinning = 0, double startTaper = 0, double endTaper = 0);
    MemoCanvas& fillText(double x, double y, const std::string& text);
    MemoCanvas& drawImage(std::shared_ptr<const CanvasImage> image, double x, double y, double w, double h,
        const Radii& radius = Radii());
    // Measures through the bound Canvas with the recorder's font; the Canvas
    // keeps that font.
    TextMetric textMetric(const std::string& text);

    // Replays the ops onto the canvas's context in the current transform.
    void draw(Canvas& canvas) const;

private:
    std::string resolveColor(const std::string& color) const;
    op::Stroke strokeFields() const;
    bool recordRoughStroke(double seed, bool preserveVertices, bool multiStroke,
        const std::function<RoughDrawable(const RoughOptions&)>& generate);
    bool recordRoughFill(double seed, bool preserveVertices,
        const std::function<RoughDrawable(const RoughOptions&)>& generate);
    std::string fillColorFor() const;
    std::shared_ptr<const FlatRoughFigure> figureFor(
        const RoughOptions& o, const std::function<RoughDrawable(const RoughOptions&)>& generate);

    // One key per recorded figure: its generator settings but the colours.
    std::vector<std::uint64_t> figureKeys_;
    struct KeptFigure {
        std::uint64_t key;
        std::shared_ptr<const FlatRoughFigure> figure;
    };
    std::vector<KeptFigure> kept_;
    size_t nextKept_ = 0;
};

} // namespace brivo
