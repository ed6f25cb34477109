#pragma once

// Paints the current page (background, page area, grid and shapes) for the
// editor. Only shapes that meet the view are drawn, found through the
// editor's shape index, and a shape is recorded when it first meets the view
// or after it changed. The painted page is kept as pixels (KeptPage): a pan
// scrolls the previous image and paints the uncovered strips, an edit
// repaints the union of the changed shapes' old and new areas; the result
// equals a full repaint. Shapes that are slow to draw (hand-drawn figures,
// text, pictures) are also kept as pixels of their own at the view's scale,
// so a repaint copies them instead of drawing them again. When many such
// shapes are to be painted at once (a theme change, a zoom), workers paint
// them (ShapePixelJobs) while this thread draws the others; when many others
// are drawn over the view or the part of it repainted, each thread then
// draws a band of its rows (PageBands).
//
// Threads: the painter, its editor and the document belong to the thread
// that made the editor (the GUI thread). Workers run only inside paint() and
// are waited for before it returns, but one freeing pixels let go of, which
// it owns (docs/threads.md).

#include "engine/editor/ShapeIndex.h"
#include "engine/editor/painter/KeptPage.h"
#include "engine/model/OwnerThread.h"
#include "engine/render/PixelCache.h"

#include <QImage>
#include <QRect>
#include <QRegion>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace brivo {

class CanvasShapeTarget;
class Editor;
class PageBands;
class Shape;
class WorkerPool;
struct ShapePixelPainter;

// Counters of the last paint, for tests and benchmarks.
struct PagePainterStats {
    size_t drawn = 0; // top-level shapes drawn
    size_t recorded = 0; // top-level shapes recorded
    size_t recolored = 0; // top-level shapes whose recordings took new colours without recording again
    size_t moved = 0; // top-level shapes that only moved, kept recorded (the changes taken by this paint)
    size_t reused = 0; // shapes, members too, whose recordings stayed as a top-level shape was recorded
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

    // Brings the kept page image up to date and copies it into backing, the
    // editor's image of the view.
    void paint(QImage& backing);
    // The next paint draws everything again (theme, grid, size, page change).
    void invalidate();
    // Every shape is recorded again when it next meets the view.
    void forgetRecordings();
    // For new colours only (a theme change): each recorded shape takes the
    // new colours into its recording when it next meets the view, recorded
    // again only where that would not give what recording gives.
    void recolorRecordings();
    // Not kept between frames; every paint draws the whole view (for comparisons).
    void setKeepPixels(bool keep) { page_.setKeep(keep); }
    // Whether shapes are kept as pixels of their own; off, every shape is drawn
    // from its recording (for comparisons).
    void setKeepShapePixels(bool keep);
    // Off, one thread draws every shape in paint order (for comparisons).
    void setDrawInBands(bool bands) { drawInBands_ = bands; }
    // The most bytes the pixels of shapes take.
    void setShapePixelBudget(size_t bytes) { shapePixels_.setBudget(bytes); }
    const PixelCache& shapePixels() const { return shapePixels_; }
    static constexpr size_t SHAPE_PIXEL_BUDGET = size_t(96) << 20;
    // Shapes recorded or kept in one paint past which the heap is asked to
    // give back the pages it freed.
    static constexpr size_t MANY_SHAPES = 4096;
    // Past this many bytes of recordings, those of shapes far from the view
    // are let go of, the farthest first; a shape is recorded again when it
    // next meets the view. What is near the view stays, whatever it holds.
    void setRecordingBudget(size_t bytes);
    static constexpr size_t RECORDING_BUDGET = size_t(64) << 20;
    // About the bytes the recordings of shapes hold, counted anew.
    size_t recordingBytes() const;

    using Stats = PagePainterStats;
    const Stats& stats() const { return stats_; }

private:
    KeptPage::View currentView(const QImage& backing) const;
    // Lets go of every shape's pixels; what they hold is freed after the frame.
    void dropShapePixels();
    void freeRetiredPixels();
    // Paints the document area of the device rect region into the kept page.
    void paintRegion(const QRegion& region);
    std::vector<Shape*> shapesIn(Page& page, const QRegion& region, bool full);
    Rect deviceToDocument(const QRect& rect) const;
    QRect documentToDevice(const Rect& rect) const;
    struct Recorded;
    // Records a shape that has no current recording, and the subjects of
    // its mirrors, which may lie off the view.
    void recordIfNeeded(Shape& top);
    void record(Shape& top);
    // The view, grown a little: of a shape with many children, those beyond
    // it are recorded when they come near it.
    Rect nearView() const;
    // Whether a child of a shape being recorded is left out of the recording
    // for now (into pending), beyond near.
    bool leaveOut(Shape& child, const Rect& near, std::vector<Shape*>& pending);
    // Records the children left out that come near the view (all of them
    // when whole).
    void recordPending(Shape& top, bool whole);
    // Whether a shape with children left out only moved, as movesExactly
    // tells of the others, the children left out unrecorded still.
    bool movedWithPending(Shape& top, Recorded& recorded, const Rect& area);
    // Marks the recordings just made below shape as of the present colours;
    // their bytes.
    size_t takeRecorded(Shape& shape);
    // The index follows areas measured only as they were recorded.
    void followArea(Shape& top);
    void recordSubjects(Shape& top);
    // Gives the recordings of a shape and its children the colours of the
    // theme; false when one must be made again.
    bool recolor(Shape& top);
    static size_t recordingBytesOf(Shape& top);
    // Empties what changed shapes whose changes were taken still hold but
    // no shape recorded since kept.
    void forgetUnclaimed();
    // Within the budget again, by letting go of the recordings of shapes
    // beyond a view's width or height from the view.
    void dropFarRecordings();

    // One pass of drawShapes.
    struct Pass;
    // Draws the shapes in paint order under the target's view transform:
    // those kept as pixels from them, painting the pixels first where there
    // are none at this scale, many of them on worker threads meanwhile.
    // banded: several threads may draw them at once, each in a band of rows;
    // region: the view's pixels painted when not all of them, to which each band keeps.
    void drawShapes(
        const std::vector<Shape*>& shapes, CanvasShapeTarget& target, bool banded, const QRegion* region);
    // How each shape is drawn; the shapes whose pixels are to paint, with their device rects.
    std::vector<std::pair<size_t, QRect>> chooseWays(Pass& pass);
    void startWorkers();
    // One thread, in paint order; stops at a shape whose pixels failed.
    void drawInOrder(Pass& pass);
    // Several threads, a band of rows each; false when that is not worth it
    // or pixels failed, and nothing was drawn.
    bool drawInBands(Pass& pass);
    bool mayDrawInBands(const std::vector<Shape*>& shapes) const;
    // Where each shape of the pass paints, in page-image pixels.
    std::vector<QRect> placeShapes(const Pass& pass) const;
    // The device pixels a shape's own pixels cover, with room for
    // antialiasing, by its indexed area.
    std::optional<QRect> pixelBounds(Shape& top, const QTransform& transform) const;
    // Forgets the recordings of changed shapes but current's and those of
    // shapes that only moved, and damages their areas; of current, being
    // drawn in this pass, only what lies beyond it.
    // Shapes in remeasured were counted as moved already, by the changes
    // that had them indexed again.
    void takeChanges(const std::vector<ShapeIndex::Change>& changes, const Shape* current,
        const std::vector<Shape*>& remeasured = {});
    // Whether a shape that lay as before and lies as after is seen in the view.
    bool meetsView(const Rect& before, const Rect& after) const;
    // Whether its recordings, moved, draw just what recording it again
    // would, area being where it lies now.
    // Children skip takes are not looked at.
    static bool movesExactly(
        Shape& top, const Rect& area, const std::function<bool(const Shape&)>& skip = {});
    // Where the shape's recording shows it (where it was recorded, moved as
    // the shape moved since); none when its children did not all move alike.
    static std::optional<Point> shownAt(Shape& top);
    // The kept pixels of a shape, made before it moved or not: those would show now.
    const QImage* findPixels(Shape& top, const QTransform& transform, QPoint& at);

    Editor& editor_;
    OwnerThread owner_;
    KeptPage page_;
    struct Recorded {
        bool pixels = false; // kept as pixels
        bool mirrors = false; // draws other shapes (a mirror), which workers may be drawing
        bool alone = false; // shows a link badge or holds a frame: drawn by this thread, whole
        unsigned theme = 0; // the theme its colours are of
        std::optional<Point> pixelsAt; // where its recording showed it when its pixels were made
        // Children left unrecorded beyond the view, and the document area
        // within which every child is recorded.
        std::vector<Shape*> pending;
        Rect covered {};
    };
    // A shape with this many children or more is recorded only as far as it is near the view.
    static constexpr size_t MANY_CHILDREN = 64;
    Recorded assess(Shape& top) const;
    std::unordered_map<const Shape*, Recorded> recorded_;
    std::unordered_set<const Shape*> mirrorTops_; // recorded shapes that hold mirrors
    std::vector<const Shape*> recordingSubjects_;
    unsigned theme_ = 0; // counts theme changes
    // Counts the colours recordings are made with, and recordings forgotten
    // (never 0, which no recording made here carries).
    unsigned looks_ = 1;
    std::vector<Shape*> unclaimed_; // changed shapes of the changes taken in this paint
    size_t recordingBudget_ = RECORDING_BUDGET;
    size_t recordedBytes_ = 0; // as last counted, and what was recorded since: never less than held
    size_t countedBytes_ = 0; // as last counted
    PixelCache shapePixels_ { SHAPE_PIXEL_BUDGET };
    std::shared_ptr<void> retiredPixels_; // pixels let go of, to free once a frame is painted
    bool keepShapePixels_ = true;
    bool drawInBands_ = true;
    // One for this thread and one for each worker once there are workers.
    std::vector<ShapePixelPainter> pixelPainters_;
    std::unique_ptr<PageBands> bands_;
    std::unique_ptr<WorkerPool> workers_;
    bool workersStarted_ = false;
    QRegion damage_;
    QRegion painting_; // the region of the pass being painted
    Stats stats_;
};

} // namespace brivo
