#pragma once

// The page as last painted, kept as pixels with a margin around the view: a
// pan scrolls them and paints only the uncovered strips, an edit repaints
// only what it damaged, and each frame copies the view out into the
// editor's backing image.
//
// Threads: the owner's. Bands of rows paint into it through images of
// their own on its pixels (sharedPixels()), each within its rows, while the
// owner waits for them.

#include "engine/model/core.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <memory>
#include <optional>
#include <string>

namespace brivo {

class Canvas;
class Page;
class QPainterContext2D;

// A second painter's canvas draws as the page's does: its style, view and colours.
void takeCanvasView(Canvas& to, const Canvas& from);

class KeptPage {
public:
    // Device pixels around the view, so the image's own edge, where the
    // rasterizer clips figures, never touches what is shown.
    static constexpr int MARGIN = 64;

    // What the pixels were painted for; any change but the origin paints all.
    struct View {
        Point origin { 0, 0 };
        double scale = 1;
        int width = 0;
        int height = 0;
        const Page* page = nullptr;
        std::optional<Point> pageSize;
        bool showGrid = false;
        Point gridSize { 0, 0 };
        std::string colors; // background, canvas and grid colours, theme
        bool operator==(const View&) const = default;
    };

    KeptPage();
    ~KeptPage();

    // Makes pixels for a view of size, drawn as view draws, unless they are
    // of that size already; true when made. Images on the old pixels must be
    // gone by then.
    bool resize(QSize size, const Canvas& view);
    QSize viewSize() const { return viewSize_; }
    QRect viewRect() const { return QRect(QPoint(0, 0), viewSize_); }
    const QImage& image() const { return image_; }
    QPainterContext2D& context() { return *context_; }
    const QPainterContext2D& context() const { return *context_; }
    Canvas& canvas() { return *canvas_; }

    // The next frame paints all.
    void invalidate() { valid_ = false; }
    // Off, every frame paints all (for comparisons).
    void setKeep(bool keep) { keep_ = keep; }
    const std::optional<View>& painted() const { return painted_; }
    // Moves the kept pixels as far as view moved from the painted one, in
    // device pixels of ratio, when that is exact; scrolled tells by how much.
    // The device region of the view to paint afresh, with damage when it scrolled or stayed.
    QRegion moveTo(const View& view, double ratio, const QRegion& damage, QPoint& scrolled);
    // The pixels now show view.
    void paintedFor(const View& view);
    // Copies the view into backing, which has its size.
    void show(QImage& backing) const;

    // An image on these pixels for a painter of its own, valid until the next
    // resize; writes through it go into this page.
    QImage sharedPixels();

private:
    QSize viewSize_;
    QImage image_;
    std::unique_ptr<QPainterContext2D> context_;
    std::unique_ptr<Canvas> canvas_;
    std::optional<View> painted_;
    bool valid_ = false;
    bool keep_ = true;
};

} // namespace brivo
