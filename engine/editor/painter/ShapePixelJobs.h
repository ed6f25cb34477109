#pragma once

// Pixels of shapes painted ahead of the drawing that shows them. The owner
// lists the shapes whose kept pixels are missing at this scale; workers take
// them in list order, and the owner paints one itself when it reaches it
// before any worker did. Each job is painted by one thread alone, through
// that thread's own ShapePixelPainter.
//
// Threads: the jobs are listed before any worker starts. A worker reads the
// shapes, their recordings and the transform, which the owner does not change
// until every worker has returned, and writes only the job it took and its own
// painter. The owner reads a job's pixels only after finish() said it is done
// (the job's state is the hand-over).

#include "engine/model/OwnerThread.h"
#include "engine/render/PixelCache.h"

#include <QRect>
#include <QTransform>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace brivo {

class Canvas;
class QPainterContext2D;
class Shape;

// What paints the pixels of shapes on one thread.
struct ShapePixelPainter {
    std::unique_ptr<QPainterContext2D> context;
    std::unique_ptr<Canvas> canvas;
    bool ready = false; // has this frame's view and colours

    // Made at the first use in the pixel ratio of view, then given the
    // page's view and colours once a frame.
    void prepare(const Canvas& page, const Canvas& view);
};

// The first failure of any thread, rethrown on the owner's.
class FirstFailure {
public:
    // Inside a catch block.
    void catchCurrent();
    // Only once every thread that may fail has been waited for.
    bool happened() const { return bool(failure_); }
    [[noreturn]] void rethrow() const { std::rethrow_exception(failure_); }

private:
    std::mutex mutex_;
    std::exception_ptr failure_;
};

class ShapePixelJobs {
public:
    static constexpr size_t NONE = size_t(-1);
    // Device pixels the bounds of a job reach past the pixels its shape's
    // area covers, so the image's edge never cuts a stroke.
    static constexpr int ROOM = 2;

    // One job for each (index into shapes, device bounds to paint) of wanted.
    ShapePixelJobs(const std::vector<Shape*>& shapes, const std::vector<std::pair<size_t, QRect>>& wanted,
        const QTransform& transform, bool showDOM, FirstFailure& failure);

    size_t size() const { return count_; }
    size_t shapeOf(size_t job) const { return jobs_[job].shape; }
    const QRect& boundsOf(size_t job) const { return jobs_[job].bounds; }

    // Any thread: paints the jobs no one took yet, in order, until none is left.
    void work(ShapePixelPainter& painter);
    // The owner: paints the job unless a worker took it, and waits until it
    // is painted; false when painting it failed.
    bool finish(size_t job, ShapePixelPainter& painter);
    // The owner: finishes every job, after which no worker is drawing a shape.
    void finishAll(ShapePixelPainter& painter);
    // The owner, once the job is finished.
    bool failed(size_t job) const { return jobs_[job].state == FAILED; }
    // The owner, once the job is finished: keeps its pixels, which gives their room back.
    const QImage* keep(size_t job, PixelCache& cache, QPoint& at);
    // The owner, once every worker returned: gives back the room of the jobs not kept.
    void giveBackUnkept(PixelCache& cache);

private:
    enum : int { FREE, TAKEN, DONE, FAILED };
    struct Job {
        size_t shape = 0;
        QRect bounds;
        std::optional<PixelCache::Pixels> pixels;
        std::atomic<int> state { FREE };
        bool settled = false; // kept or not, its reserved room given back
    };
    void paint(Job& job, ShapePixelPainter& painter);

    OwnerThread owner_;
    const std::vector<Shape*>& shapes_;
    const QTransform transform_;
    const bool showDOM_;
    FirstFailure& failure_;
    const size_t count_;
    const std::unique_ptr<Job[]> jobs_;
    std::atomic<size_t> next_ { 0 }; // the next job a worker takes
    size_t finished_ = 0; // jobs before this one are finished
};

} // namespace brivo
