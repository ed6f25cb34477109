#pragma once

// Paints the current page (background, page area, grid and shapes) for the
// editor. Only shapes that meet the view are drawn, found through the
// shape index, and a shape is recorded when it first meets the view or
// after it changed. The painted page is kept as pixels: a pan scrolls the
// previous image and paints the uncovered strips, an edit repaints the
// union of the changed shapes' old and new areas; the result equals a full
// repaint. Shapes that are slow to draw (hand-drawn figures, text, pictures)
// are also kept as pixels of their own at the view's scale, so a repaint
// copies them instead of drawing them again. When many such shapes are to be
// painted at once (a theme change, a zoom), worker threads paint them while
// this thread draws the others; when many others are drawn over the whole
// view, each thread then draws a band of its rows.
//
// Threads: the painter, its editor and the document belong to the thread
// that made the editor (the GUI thread). Workers run only inside paint():
// they read the shapes, their recordings and the view, none of which changes
// until paint() has waited for every one of them; each writes only its own
// painter and either the pixels of the shapes it took or the rows of its
// band. What a worker painted is kept by this thread after the wait. No
// worker outlives the frame but one freeing pixels let go of, which it owns
// (docs/threads.md).

#include "engine/editor/ShapeIndex.h"
#include "engine/model/OwnerThread.h"
#include "engine/model/core.h"
#include "engine/render/PixelCache.h"

#include <QImage>
#include <QRect>
#include <QRegion>
#include <memory>
#include <optional>
#include <semaphore>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QThreadPool;

namespace brivo {

class Canvas;
class CanvasShapeTarget;
class Editor;
class Page;
class QPainterContext2D;
class Shape;

// Counters of the last paint, for tests and benchmarks.
struct PagePainterStats {
    size_t drawn = 0; // top-level shapes drawn
    size_t recorded = 0; // top-level shapes recorded
    size_t recolored = 0; // top-level shapes whose recordings took new colours without recording again
    size_t copied = 0; // top-level shapes copied from their kept pixels
    size_t kept = 0; // top-level shapes painted into kept pixels
    bool full = false; // the whole view was painted
    size_t bands = 0; // bands of rows the shapes were drawn in by as many threads, when more than one
    QPoint scrolled; // device pixels the kept image moved by before painting
    QRegion painted; // device pixels of the view painted afresh
};

class PagePainter {
public:
    explicit PagePainter(Editor& editor);
    ~PagePainter();

    // Brings the kept page image up to date and copies it into the backing image.
    void paint();
    // The next paint draws everything again (theme, grid, size, page change).
    void invalidate();
    // Every shape is recorded again when it next meets the view.
    void forgetRecordings();
    // For new colours only (a theme change): each recorded shape takes the
    // new colours into its recording when it next meets the view, recorded
    // again only where that would not give what recording gives.
    void recolorRecordings();
    // Not kept between frames; every paint draws the whole view (for comparisons).
    void setKeepPixels(bool keep) { keepPixels_ = keep; }
    // Whether shapes are kept as pixels of their own; off, every shape is drawn
    // from its recording (for comparisons).
    void setKeepShapePixels(bool keep);
    // The most bytes the pixels of shapes take.
    void setShapePixelBudget(size_t bytes) { shapePixels_.setBudget(bytes); }
    const PixelCache& shapePixels() const { return shapePixels_; }
    static constexpr size_t SHAPE_PIXEL_BUDGET = size_t(96) << 20;

    using Stats = PagePainterStats;
    const Stats& stats() const { return stats_; }

private:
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
    View currentView() const;
    // Lets go of every shape's pixels; what they hold is freed after the frame.
    void dropShapePixels();
    void freeRetiredPixels();
    // Paints the document area of the device rect region into pageImage_.
    void paintRegion(const QRegion& region);
    Rect deviceToDocument(const QRect& rect) const;
    QRect documentToDevice(const Rect& rect) const;
    // Records a shape that has no current recording, and the subjects of
    // its mirrors, which may lie off the view.
    void recordIfNeeded(Shape& top);
    void record(Shape& top);
    void recordSubjects(Shape& top);
    // Gives the recordings of a shape and its children the colours of the
    // theme; false when one must be made again.
    bool recolor(Shape& top);
    // Draws the shapes in paint order under the target's view transform:
    // those kept as pixels from them, painting the pixels first where there
    // are none at this scale, many of them on worker threads meanwhile.
    // banded: the whole view is painted and every shape was recorded before
    // this pass, so several threads may draw it at once, each in a band of rows.
    void drawShapes(const std::vector<Shape*>& shapes, CanvasShapeTarget& target, bool banded);
    // The device pixels a shape's own pixels cover, with room for
    // antialiasing, by its indexed area.
    std::optional<QRect> pixelBounds(Shape& top, const QTransform& transform) const;
    // Forgets the recordings of changed shapes but current's, and damages their
    // areas; of current, being drawn in this pass, only what lies beyond it.
    void takeChanges(const std::vector<ShapeIndex::Change>& changes, const Shape* current);

    static constexpr int MARGIN = 64;
    QRect viewRect() const;

    Editor& editor_;
    OwnerThread owner_;
    QSize viewSize_;
    QImage pageImage_; // the view with MARGIN pixels around it
    std::unique_ptr<QPainterContext2D> pageContext_;
    std::unique_ptr<Canvas> pageCanvas_;
    std::optional<View> painted_;
    bool valid_ = false;
    bool keepPixels_ = true;
    struct Recorded {
        bool pixels = false; // kept as pixels
        bool mirrors = false; // draws other shapes (a mirror), which workers may be drawing
        bool alone = false; // shows a link badge or holds a frame: drawn by this thread, whole
        unsigned theme = 0; // the theme its colours are of
    };
    Recorded assess(Shape& top) const;
    std::unordered_map<const Shape*, Recorded> recorded_;
    std::unordered_set<const Shape*> mirrorTops_; // recorded shapes that hold mirrors
    std::vector<const Shape*> recordingSubjects_;
    unsigned theme_ = 0; // counts theme changes
    PixelCache shapePixels_ { SHAPE_PIXEL_BUDGET };
    std::shared_ptr<void> retiredPixels_; // pixels let go of, to free once a frame is painted
    bool keepShapePixels_ = true;
    // What paints the pixels of shapes, one for this thread and one for each worker.
    struct PixelPainter {
        std::unique_ptr<QPainterContext2D> context;
        std::unique_ptr<Canvas> canvas;
        bool ready = false; // has this frame's view and colours
    };
    std::vector<PixelPainter> pixelPainters_;
    // What paints a band of the page image's rows, through an image of its own on the same pixels.
    struct BandPainter {
        std::unique_ptr<QImage> image;
        std::unique_ptr<QPainterContext2D> context;
        std::unique_ptr<Canvas> canvas;
    };
    std::vector<BandPainter> bandPainters_;
    // Whether the shapes, with their device rects, are worth painting in
    // bands and may be, drawnWhole of them from their recordings; the band
    // edges in page-image rows when so.
    std::vector<int> bandEdges(
        const std::vector<Shape*>& shapes, const std::vector<QRect>& rects, size_t drawnWhole) const;
    std::counting_semaphore<> workersDone_ { 0 }; // released by each worker as it finishes its part of a frame
    std::unique_ptr<QThreadPool> workers_;
    std::vector<Shape*> visible_;
    QRegion damage_;
    QRegion painting_; // the region of the pass being painted
    Stats stats_;
};

} // namespace brivo
