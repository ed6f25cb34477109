#include "engine/editor/painter/ShapePixelJobs.h"

#include "engine/editor/painter/KeptPage.h"
#include "engine/model/shapes/Shape.h"
#include "engine/render/Canvas.h"
#include "engine/render/QPainterContext2D.h"
#include "engine/render/shapes/CanvasShapeTarget.h"

#include <QImage>

namespace brivo {

namespace {

// The part of pixels within rect, in device pixels.
void keepWithin(PixelCache::Pixels& pixels, const QRect& rect)
{
    const QRect placed(pixels.at, pixels.image.size());
    if (pixels.image.isNull() || rect.contains(placed))
        return;
    const QRect kept = placed & rect;
    pixels.image = kept.isEmpty() ? QImage() : pixels.image.copy(kept.translated(-pixels.at));
    pixels.at = kept.isEmpty() ? pixels.at : kept.topLeft();
    pixels.ink = QRect(QPoint(0, 0), pixels.image.size());
}

} // namespace

void ShapePixelPainter::prepare(const Canvas& page, const Canvas& view)
{
    if (!context) {
        QImage none;
        context = std::make_unique<QPainterContext2D>(none);
        context->setPathsShared(true);
        canvas = std::make_unique<Canvas>(context.get(), view.ratio, view.px);
    }
    if (!ready) {
        takeCanvasView(*canvas, page);
        ready = true;
    }
}

void FirstFailure::catchCurrent()
{
    std::lock_guard lock(mutex_);
    if (!failure_)
        failure_ = std::current_exception();
}

ShapePixelJobs::ShapePixelJobs(const std::vector<Shape*>& shapes,
    const std::vector<std::pair<size_t, QRect>>& wanted, const QTransform& transform, bool showDOM,
    FirstFailure& failure)
    : shapes_(shapes)
    , transform_(transform)
    , showDOM_(showDOM)
    , failure_(failure)
    , count_(wanted.size())
    , jobs_(std::make_unique<Job[]>(wanted.size()))
{
    for (size_t k = 0; k < count_; ++k) {
        jobs_[k].shape = wanted[k].first;
        jobs_[k].bounds = wanted[k].second;
    }
}

void ShapePixelJobs::paint(Job& job, ShapePixelPainter& painter)
{
    int free = FREE;
    if (!job.state.compare_exchange_strong(free, TAKEN))
        return;
    // Unlike the page, the pixels of a shape never cut its figures, so thin
    // strokes take the rasterizer's fast way without the page's lean.
    try {
        job.pixels = PixelCache::render(transform_, job.bounds, *painter.context, [&] {
            CanvasShapeTarget target(*painter.canvas);
            shapes_[job.shape]->draw(target, showDOM_);
            return true;
        });
        // Only what the shape's area covers is kept: the page culls the shape by
        // that area, and the fast way inks up to half a pixel past a thin
        // stroke's edge, which a frame that culled the shape would not show.
        if (job.pixels)
            keepWithin(*job.pixels, job.bounds.adjusted(ROOM, ROOM, -ROOM, -ROOM));
        job.state = DONE;
    } catch (...) {
        failure_.catchCurrent();
        job.state = FAILED;
    }
    job.state.notify_all();
}

void ShapePixelJobs::work(ShapePixelPainter& painter)
{
    for (size_t k; (k = next_.fetch_add(1)) < count_;)
        paint(jobs_[k], painter);
}

bool ShapePixelJobs::finish(size_t job, ShapePixelPainter& painter)
{
    owner_.check();
    Job& j = jobs_[job];
    paint(j, painter);
    j.state.wait(TAKEN);
    return j.state != FAILED;
}

void ShapePixelJobs::finishAll(ShapePixelPainter& painter)
{
    owner_.check();
    for (; finished_ < count_; ++finished_) {
        paint(jobs_[finished_], painter);
        jobs_[finished_].state.wait(TAKEN);
    }
}

const QImage* ShapePixelJobs::keep(size_t job, PixelCache& cache, QPoint& at)
{
    owner_.check();
    Job& j = jobs_[job];
    const QImage* pixels = cache.keep(shapes_[j.shape], std::move(j.pixels), j.bounds, at);
    j.settled = true;
    return pixels;
}

void ShapePixelJobs::giveBackUnkept(PixelCache& cache)
{
    owner_.check();
    for (size_t k = 0; k < count_; ++k) {
        if (!jobs_[k].settled) {
            QPoint at;
            cache.keep(shapes_[jobs_[k].shape], std::nullopt, jobs_[k].bounds, at);
        }
    }
}

} // namespace brivo
