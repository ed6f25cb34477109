#pragma once

// The shapes of a view, or of a part of it, drawn in bands of rows, one
// thread a band, each through a painter of its own on the kept page's pixels
// under a clip of its rows (and of the part painted), the same way the
// strips of a pan are: the pixels are those one thread paints.
//
// Threads: the owner readies the bands (begin) before any worker starts
// and waits for all of them before it touches the page again. A band's
// painter writes only the rows of its band; the page's view and state, the
// clip, the shapes, their recordings and kept pixels are read by every band
// and changed by none meanwhile. A shape
// across a band's edge is drawn by two threads at once, so paths are drawn
// from copies of their own (setPathsShared).

#include "engine/model/OwnerThread.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <memory>
#include <optional>
#include <vector>

namespace brivo {

class Canvas;
class CanvasShapeTarget;
class FirstFailure;
class KeptPage;
class QPainterContext2D;
class Shape;

class PageBands {
public:
    PageBands();
    ~PageBands();

    // The band edges in page-image rows for shapes that paint within rects,
    // drawnWhole of them from their recordings, on at most threads threads,
    // split within the rows [top, bottom) painted so that each band meets
    // about as many shapes; the outer bands reach to the image's edges.
    // Empty when bands are not worth it.
    static std::vector<int> edges(const std::vector<QRect>& rects, size_t drawnWhole, size_t threads, int top,
        int bottom, int imageHeight);

    // What a band paints of a shape: its kept pixels at `at`, or else the
    // shape from its recording; rect is where either paints.
    struct Item {
        Shape* shape = nullptr;
        const QImage* pixels = nullptr;
        QPoint at;
        QRect rect;
    };
    // The owner: one painter a band between edges, each drawing as the page's
    // painter does now, in the pixel ratio of view, within clip (page-image
    // pixels) when there is one.
    void begin(KeptPage& page, const std::vector<int>& edges, const Canvas& view, const QRegion* clip);
    size_t size() const { return edges_.empty() ? 0 : edges_.size() - 1; }
    // One thread a band: paints the items that meet its part, in order, and
    // ends the band's frame. A failure is kept in failure.
    void paint(size_t band, const std::vector<Item>& items, bool showDOM, FirstFailure& failure);
    // Before the page's pixels go.
    void clear();

private:
    struct Band {
        QImage image; // on the page's pixels
        std::unique_ptr<QPainterContext2D> context;
        std::unique_ptr<Canvas> canvas;
        std::unique_ptr<CanvasShapeTarget> target; // this frame's
        QRect reach; // this frame's: the bounds of what it may paint
    };
    // The band's frame begun as the page's painter draws now, within its rows of the clip.
    void setUp(Band& band, size_t b);

    OwnerThread owner_;
    std::vector<std::unique_ptr<Band>> bands_;
    // This frame's, read by every band.
    KeptPage* page_ = nullptr;
    double anchorY_ = 0;
    std::vector<int> edges_;
    std::optional<QRegion> clip_;
    int width_ = 0;
};

} // namespace brivo
