#pragma once

#include "engine/render/DrawOp.h"
#include "engine/render/RoughGenerator.h"
#include "engine/render/TextMetric.h"

#include <QRectF>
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
    // About the bytes the recording holds besides the recorder itself
    // (figures and pictures counted whole, though others may share them).
    std::size_t bytes() const;
    void setCanvas(Canvas* canvas);
    // For a theme change: gives every recorded colour that came from a token
    // the value canvas resolves it to, as recording again against canvas
    // would, without laying out or generating anything. False when only
    // recording again gives that: a token the themes lack, or a hand-drawn
    // figure whose colour turns visible or invisible (the generator leaves
    // out outlines that paint nothing); the recording is then to be made again.
    bool recolor(const Canvas& canvas);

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
    // The colour a fill op takes, before resolving.
    std::string fillSource() const;
    // Notes that the colour of the last op (or its figure's fill) came from color.
    enum class ColorField : std::uint8_t { Main, FigureFill };
    void noteColor(const std::string& color, ColorField field = ColorField::Main);

    struct TokenColor {
        std::uint32_t op;
        ColorField field;
        const std::string* token;
    };
    std::vector<TokenColor> tokenColors_;
    bool otherTokens_ = false;

    // Runs of measured text steps in one font and colour and where they may paint, so
    // that a replay steps over the lines of a long text beyond its reach a block at a time.
    struct TextBlock {
        std::uint32_t first, end; // steps [first, end)
        QRectF reach; // the steps' boxes, each grown by its height
        QRectF noted; // the boxes of those with text, each grown by half its height
    };
    struct TextBlocks {
        size_t steps = 0; // ops.size() when made
        std::vector<TextBlock> blocks;
    };
    // One pointer, as most recordings have no blocks; copied with the recording.
    struct TextBlocksPtr {
        std::unique_ptr<const TextBlocks> blocks;
        TextBlocksPtr() = default;
        TextBlocksPtr(const TextBlocksPtr& o)
            : blocks(o.blocks ? std::make_unique<const TextBlocks>(*o.blocks) : nullptr)
        { }
        TextBlocksPtr(TextBlocksPtr&&) noexcept = default;
        TextBlocksPtr& operator=(const TextBlocksPtr& o)
        {
            if (this != &o)
                blocks = o.blocks ? std::make_unique<const TextBlocks>(*o.blocks) : nullptr;
            return *this;
        }
        TextBlocksPtr& operator=(TextBlocksPtr&&) noexcept = default;
    };
    TextBlocksPtr textBlocks_;
    void makeTextBlocks();
};

} // namespace brivo
