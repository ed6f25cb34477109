/*
 * Transforms, styles and save/restore go straight to one Canvas, while a shape's content is
 * recorded first and replayed on that canvas later. Both roles, making recordings and drawing
 * them, sit in one object so that they share the same canvas.
 */
#pragma once

// Renders shapes for a Canvas and replays their recordings on it.

#include "engine/model/shapes/ShapeCanvas.h"
#include "engine/render/Canvas.h"

namespace brivo {

class CanvasShapeTarget final : public ShapeRenderTarget, public ShapeDrawTarget {
public:
    explicit CanvasShapeTarget(Canvas& canvas)
        : canvas(canvas)
    { }
    // Held by reference, not owned: the canvas must outlive this target.
    Canvas& canvas;

    std::unique_ptr<ShapeCanvas> createRecording() override;
    void bind(ShapeCanvas& recording) override;

    void save() override { canvas.save(); }
    void restore() override { canvas.restore(); }
    void translate(double dx, double dy) override { canvas.translateTransform(dx, dy); }
    void scale(double sx, double sy) override { canvas.scaleTransform(sx, sy); }
    void rotate(double degrees) override { canvas.rotateTransform(degrees); }
    // Applies the canvas's own global transform; the three calls above take their amounts from the
    // caller.
    void applyViewTransform() override { canvas.globalTransform(); }
    void replay(const ShapeCanvas& recording) override;
    void setFillColor(const std::string& v) override { canvas.setFillColor(v); }
    void setFillStyle(const std::string& v) override { canvas.setFillStyle(v); }
    void setStrokeWidth(double v) override { canvas.setStrokeWidth(v); }
    void setRoughness(double v) override { canvas.setRoughness(v); }
    void fillRoundRect(
        double x1, double y1, double x2, double y2, const CornerRadii& r, double seed) override;
    void clipRoundRect(double x1, double y1, double x2, double y2, const CornerRadii& r) override;
    // Null unless overlay was set, so callers must check the result.
    ShapeOverlayHost* overlayHost() override { return overlay; }

    // Where link badges go when drawing with showDOM; none for exports and previews.
    ShapeOverlayHost* overlay = nullptr;
};

} // namespace brivo
