#pragma once

#include "engine/render/Context2D.h"

#include <QPainter>
#include <optional>

namespace brivo {

// The raster backend: paints onto a QImage with antialiasing, smooth image
// scaling and antialiased text always on. It paints nothing when the image
// could not be opened for painting (null or empty).
class QPainterContext2D : public Context2D {
public:
    explicit QPainterContext2D(QImage& image);
    // Ends painting on the old image and begins on this one, state reset.
    void begin(QImage& image);
    ~QPainterContext2D() override;
    QPainterContext2D(const QPainterContext2D&) = delete;
    QPainterContext2D& operator=(const QPainterContext2D&) = delete;

    bool isActive() const { return painter.isActive(); }

    // For pixels kept between frames and scrolled: while set, figures are
    // painted under a shear far below a pixel that leans about device row
    // anchorY. It keeps thin strokes off the rasterizer's hairline path,
    // whose pixels change where the device edge cuts a line. Thin strokes
    // whose device bounds span at most hairlineExtent pixels keep that
    // faster path: while any of their pixels can be seen, the caller
    // guarantees that they lie inside the device.
    void setEdgeStableShear(double anchorY, double hairlineExtent);
    void clearEdgeStableShear();
    // Copies image onto the device with its top-left at the device pixel
    // at, over what is there, inside the clip; the transform and alpha in
    // force play no part.
    void blit(const QImage& image, const QPoint& at);
    // Finishes painting; the image is complete afterwards.
    void end();

    // While on, the device bounds of everything painted are gathered, so a
    // screen showing the image learns what changed without comparing it.
    void setTrackPainted(bool track) { trackPainted_ = track; }
    const QRect& painted() const { return painted_; }
    // The part of painted() that text took: its extent is known only once it is laid out.
    const QRect& paintedText() const { return paintedText_; }
    void clearPainted()
    {
        painted_ = QRect();
        paintedText_ = QRect();
    }

    std::optional<QRectF> reachInUser() const override;
    void noteTextOutOfReach(const QRectF& user) override;

protected:
    void paintFill(const QPainterPath& userPath, const Path2D* source) override;
    void paintStroke(const QPainterPath& userPath, const Path2D* source) override;
    void paintClip(const QPainterPath& userPath) override;
    void paintText(const std::string& text, double x, double y) override;
    void paintImage(const QImage& image, double x, double y, double w, double h) override;
    void onSave() override;
    void onRestore() override;

private:
    bool prepare(bool shear = true);
    bool isShortHairline(const QPainterPath& userPath) const;
    QPen currentPen() const;
    // Adds a rect in the painter's user space, grown by margin units, to
    // painted_, and gives the device pixels it added.
    QRect notePainted(const QRectF& user, double margin = 0);

    QPainter painter;
    std::optional<QTransform> edgeShear_;
    double hairlineExtent_ = 0;
    bool trackPainted_ = false;
    QRect painted_;
    QRect paintedText_;
};

} // namespace brivo
