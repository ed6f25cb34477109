#pragma once

// A shape's recording over the render library's recorder: what the model's
// shapes describe is recorded here with colours resolved, hand-drawn
// figures generated, text laid out and pictures decoded.

#include "engine/model/shapes/ShapeCanvas.h"
#include "engine/render/MemoCanvas.h"

namespace brivo {

class ShapeRecording final : public ShapeCanvas {
public:
    MemoCanvas memo;

    void clear() override { memo.clear(); }
    void storeState() override { memo.storeState(); }
    void restoreState() override { memo.restoreState(); }
    void setStrokeColor(const std::string& v) override { memo.setStrokeColor(v); }
    void setStrokeWidth(double v) override { memo.setStrokeWidth(v); }
    void setStrokePattern(const std::vector<double>& v) override { memo.setStrokePattern(v); }
    void setFillColor(const std::string& v) override { memo.setFillColor(v); }
    void setFillStyle(const std::string& v) override { memo.setFillStyle(v); }
    void setFontColor(const std::string& v) override { memo.setFontColor(v); }
    void setFont(const std::string& v) override { memo.setFont(v); }
    void setAlpha(double v) override { memo.setAlpha(v); }
    void setRoughness(double v) override { memo.setRoughness(v); }

    void line(double x1, double y1, double x2, double y2, double seed) override;
    void strokeRect(double x1, double y1, double x2, double y2, double seed) override;
    void strokeRoundRect(
        double x1, double y1, double x2, double y2, const CornerRadii& r, double seed) override;
    void fillRoundRect(
        double x1, double y1, double x2, double y2, const CornerRadii& r, double seed) override;
    void strokeEllipse(double x1, double y1, double x2, double y2, double seed) override;
    void fillEllipse(double x1, double y1, double x2, double y2, double seed) override;
    void ellipse(double x1, double y1, double x2, double y2, double seed) override;
    void polyline(const Path& points, double seed) override;
    void strokeCurve(const Path& points, double seed) override;
    void fillCurve(const Path& points, double seed) override;
    void strokePolygon(const Path& points, double seed) override;
    void fillPolygon(const Path& points, double seed) override;
    void polygon(const Path& points, double seed) override;
    void strokePath(const std::vector<ShapePathItem>& items, double seed) override;
    void fillRect(double x1, double y1, double x2, double y2, double seed) override;
    void fillPath(const std::vector<ShapePathItem>& items, double seed) override;
    void strokeArc(
        double cx, double cy, double r, double startDegrees, double endDegrees, double seed) override;
    void fillArc(
        double cx, double cy, double r, double startDegrees, double endDegrees, double seed) override;
    void strokeFreehand(const Path& points, double thinning, double startTaper, double endTaper) override;
    void fillText(double x, double y, const std::string& text) override;
    void drawImage(
        const std::string& imageData, double x, double y, double w, double h, const CornerRadii& r) override;
    ShapeTextMetric textMetric(const std::string& text) override;
    void renderText(const ShapeTextBox& box) override;
    void renderIconItem(const Json& item, const Point& offset, const Point& scale, double seed,
        const std::string& fillColor, const std::string& strokeColor) override;
    // Through the bound canvas's fonts; zero while no canvas is bound.
    TextMeasure measureText(const ShapeTextBox& box) override;
};

// A picture from a data URL, one per distinct text while shapes use it, decoded when drawn
// (DecodedPictures). Qt's allocation limit bounds what a document can make us allocate;
// data that names no size a decoder could give makes an incomplete (undrawn) picture.
std::shared_ptr<const CanvasImage> decodeDataUrlImage(const std::string& dataUrl);

} // namespace brivo
