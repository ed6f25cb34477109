#include "engine/editor/PagePainter.h"

#include "engine/editor/CanvasImage.h"
#include "engine/editor/Editor.h"
#include "engine/editor/EditorHost.h"
#include "engine/editor/ShapeIndex.h"
#include "engine/model/Geometry.h"
#include "engine/model/shapes/Doc.h"
#include "engine/model/shapes/Frame.h"
#include "engine/model/shapes/Mirror.h"
#include "engine/model/shapes/Page.h"
#include "engine/render/QPainterContext2D.h"
#include "engine/render/shapes/ShapeRecording.h"

#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <mutex>

namespace brivo {

namespace {

// A pixel shift is only exact when it is whole.
std::optional<int> wholePixels(double v)
{
    const double r = std::round(v);
    if (std::abs(v - r) > 1e-7 || std::abs(r) > 1e6)
        return std::nullopt;
    return int(r);
}

// Moves the image content by (dx, dy) pixels; what is uncovered keeps old pixels.
void scrollImage(QImage& image, int dx, int dy)
{
    const int w = image.width(), h = image.height();
    const qsizetype bpl = image.bytesPerLine();
    uchar* bits = image.bits();
    const int rows = h - std::abs(dy);
    const int cols = w - std::abs(dx);
    if (rows <= 0 || cols <= 0)
        return;
    const int srcX = dx < 0 ? -dx : 0, dstX = dx > 0 ? dx : 0;
    auto moveRow = [&](int srcY, int dstY) {
        std::memmove(bits + dstY * bpl + dstX * 4, bits + srcY * bpl + srcX * 4, size_t(cols) * 4);
    };
    if (dy > 0) {
        for (int y = h - 1; y >= dy; --y)
            moveRow(y - dy, y);
    } else {
        for (int y = 0; y < rows; ++y)
            moveRow(y - dy, y);
    }
}

// A second painter's canvas draws as the page's does: its style, view and colours.
void takeView(Canvas& to, const Canvas& from)
{
    static_cast<CanvasStyle&>(to) = static_cast<const CanvasStyle&>(from);
    to.origin = from.origin;
    to.scale = from.scale;
    to.colorVariables = from.colorVariables;
}

} // namespace

QRect PagePainter::viewRect() const
{
    return QRect(QPoint(0, 0), viewSize_);
}

PagePainter::PagePainter(Editor& editor)
    : editor_(editor)
{ }

PagePainter::~PagePainter() = default;

void PagePainter::invalidate()
{
    owner_.check();
    valid_ = false;
}

void PagePainter::dropShapePixels()
{
    // Freed once the frame is painted, by a worker if there is one.
    std::shared_ptr<void> old = shapePixels_.release();
    if (old && !retiredPixels_)
        retiredPixels_ = std::move(old);
}

void PagePainter::freeRetiredPixels()
{
    if (!retiredPixels_)
        return;
    if (workers_)
        workers_->start([old = std::move(retiredPixels_)]() mutable { old.reset(); });
    retiredPixels_.reset();
}

void PagePainter::forgetRecordings()
{
    recorded_.clear();
    mirrorTops_.clear();
    dropShapePixels();
    valid_ = false;
}

void PagePainter::setKeepShapePixels(bool keep)
{
    keepShapePixels_ = keep;
    dropShapePixels();
    valid_ = false;
}

void PagePainter::recolorRecordings()
{
    // Nothing for shapes off screen until they meet the view.
    ++theme_;
    dropShapePixels();
    valid_ = false;
}

PagePainter::View PagePainter::currentView() const
{
    View v;
    v.origin = editor_.canvas.origin;
    v.scale = editor_.canvas.scale;
    v.width = editor_.backing_.width();
    v.height = editor_.backing_.height();
    v.page = editor_.getCurrentPage();
    if (v.page)
        v.pageSize = v.page->size;
    v.showGrid = editor_.getShowGrid();
    v.gridSize = editor_.getGridSize();
    v.colors = editor_.options.blankColor + "|" + editor_.options.canvasColor + "|"
        + editor_.options.gridColor + (editor_.getDarkMode() ? "|dark" : "|light");
    return v;
}

Rect PagePainter::deviceToDocument(const QRect& r) const
{
    const Canvas& c = editor_.canvas;
    return { c.globalCoordTransformRev({ double(r.left()), double(r.top()) }),
        c.globalCoordTransformRev({ double(r.left() + r.width()), double(r.top() + r.height()) }) };
}

QRect PagePainter::documentToDevice(const Rect& r) const
{
    const Canvas& c = editor_.canvas;
    const Point a = c.globalCoordTransform(r[0]);
    const Point b = c.globalCoordTransform(r[1]);
    const double l = std::min(a[0], b[0]), t = std::min(a[1], b[1]);
    const double rr = std::max(a[0], b[0]), bb = std::max(a[1], b[1]);
    if (!std::isfinite(l) || !std::isfinite(t) || !std::isfinite(rr) || !std::isfinite(bb))
        return viewRect();
    // Antialiasing reaches into the next pixel.
    const double lim = 1e7;
    const int x1 = int(std::floor(std::clamp(l, -lim, lim))) - 2;
    const int y1 = int(std::floor(std::clamp(t, -lim, lim))) - 2;
    const int x2 = int(std::ceil(std::clamp(rr, -lim, lim))) + 2;
    const int y2 = int(std::ceil(std::clamp(bb, -lim, lim))) + 2;
    return QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)).intersected(viewRect());
}

PagePainter::Recorded PagePainter::assess(Shape& top) const
{
    bool worth = false, possible = true, mirrors = false, alone = false;
    auto slow = [](const ShapeCanvas* canvas) {
        const auto* recording = dynamic_cast<const ShapeRecording*>(canvas);
        if (!recording)
            return false;
        for (const DrawOp& op : recording->memo.ops) {
            if (std::holds_alternative<op::Rough>(op) || std::holds_alternative<op::FillText>(op)
                || std::holds_alternative<op::DrawImage>(op)
                || std::holds_alternative<op::StrokeFreehand>(op))
                return true;
        }
        return false;
    };
    top.visit([&](Shape& s, Shape*) {
        // A mirror shows its subject as the subject is now; a link badge is
        // placed as the shape is drawn.
        mirrors = mirrors || dynamic_cast<Mirror*>(&s);
        const bool badge = s.link.is_string()
            && s.link.get<std::string>().find_first_not_of(" \t\n\r\f\v") != std::string::npos;
        if (mirrors || badge)
            possible = false;
        alone = alone || badge;
        if (const auto* frame = dynamic_cast<Frame*>(&s)) {
            // Its clip of its children, met by a band's clip, could give other pixels.
            alone = true;
            worth = worth || frame->roughness > 0 || slow(frame->memoShadowCanvas.get());
        }
        worth = worth || slow(s.memoCanvas.get());
    });
    return { keepShapePixels_ && top.visible && worth && possible, mirrors, alone, theme_ };
}

bool PagePainter::recolor(Shape& top)
{
    bool done = true;
    auto take = [&](ShapeCanvas* canvas) {
        if (auto* recording = dynamic_cast<ShapeRecording*>(canvas))
            done = done && recording->memo.recolor(editor_.canvas);
    };
    top.visit([&](Shape& s, Shape*) {
        take(s.memoCanvas.get());
        if (auto* frame = dynamic_cast<Frame*>(&s))
            take(frame->memoShadowCanvas.get());
    });
    return done;
}

void PagePainter::recordIfNeeded(Shape& top)
{
    record(top);
    if (!mirrorTops_.empty() && mirrorTops_.contains(&top))
        recordSubjects(top);
}

void PagePainter::recordSubjects(Shape& top)
{
    // A chain of mirrors may lead back here.
    if (std::find(recordingSubjects_.begin(), recordingSubjects_.end(), &top) != recordingSubjects_.end())
        return;
    recordingSubjects_.push_back(&top);
    std::vector<Shape*> subjects;
    top.visit([&](Shape& s, Shape*) {
        if (const auto* mirror = dynamic_cast<Mirror*>(&s))
            if (Shape* subject = mirror->subjectShape())
                subjects.push_back(subject);
    });
    for (Shape* subject : subjects) {
        Shape* subjectTop = subject;
        for (Shape* up = asShape(subjectTop->parent); up && !dynamic_cast<Page*>(up);
             up = asShape(up->parent))
            subjectTop = up;
        if (subjectTop != &top)
            recordIfNeeded(*subjectTop);
    }
    recordingSubjects_.pop_back();
}

void PagePainter::record(Shape& top)
{
    if (const auto it = recorded_.find(&top); it != recorded_.end()) {
        if (it->second.theme == theme_)
            return;
        if (recolor(top)) {
            it->second.theme = theme_;
            ++stats_.recolored;
            return;
        }
        recorded_.erase(it);
        mirrorTops_.erase(&top);
    }
    top.update(&editor_.renderTarget_);
    top.visit([](Shape& s, Shape*) {
        if (auto* recording = dynamic_cast<ShapeRecording*>(s.memoCanvas.get()))
            recording->memo.compact();
    });
    shapePixels_.erase(&top);
    const Recorded& r = recorded_[&top] = assess(top);
    if (r.mirrors)
        mirrorTops_.insert(&top);
    ++stats_.recorded;
    // Some areas are measured only when drawn (a frame's title): the index
    // and the kept pixels follow, or the area would stay unhit and unpainted.
    const std::optional<Rect> indexed = editor_.index_->areaOf(top);
    if (indexed && *indexed != ShapeIndex::subtreeArea(top)) {
        editor_.index_->markChanged(top);
        takeChanges(editor_.index_->flush(), &top);
    }
}

void PagePainter::takeChanges(const std::vector<ShapeIndex::Change>& changes, const Shape* current)
{
    const Page* page = editor_.getCurrentPage();
    for (const ShapeIndex::Change& c : changes) {
        if (c.shape != current) {
            recorded_.erase(c.shape);
            mirrorTops_.erase(c.shape);
            shapePixels_.erase(c.shape);
        }
        if (c.page != page)
            continue;
        // A shape first recorded painted nothing before, and is drawn next within this pass.
        if (c.shape == current) {
            if (c.after)
                damage_ += QRegion(documentToDevice(*c.after)).subtracted(painting_);
            continue;
        }
        if (c.before)
            damage_ += documentToDevice(*c.before);
        if (c.after)
            damage_ += documentToDevice(*c.after);
    }
    // A mirror shows its subject as the subject is now, wherever it lies.
    if (changes.empty())
        return;
    for (const Shape* mirror : mirrorTops_) {
        if (mirror->parent != page)
            continue;
        if (const std::optional<Rect> area = editor_.index_->areaOf(*mirror))
            damage_ += documentToDevice(*area);
    }
}

void PagePainter::paint()
{
    owner_.check();
    stats_ = {};
    QImage& backing = editor_.backing_;
    if (backing.isNull())
        return;
    const std::vector<ShapeIndex::Change> changes = editor_.index_->flush();
    const View view = currentView();
    if (viewSize_ != backing.size()) {
        pageContext_.reset();
        bandPainters_.clear();
        viewSize_ = backing.size();
        pageImage_ = transparentCanvasImage(backing.size() + QSize(2 * MARGIN, 2 * MARGIN));
        pageContext_ = std::make_unique<QPainterContext2D>(pageImage_);
        pageCanvas_ = std::make_unique<Canvas>(pageContext_.get(), editor_.canvas.ratio, editor_.canvas.px);
        valid_ = false;
    }
    // Pixels of another scale are of no use at this one.
    if (painted_ && painted_->scale != view.scale)
        dropShapePixels();
    shapePixels_.nextFrame();
    for (PixelPainter& p : pixelPainters_)
        p.ready = false;
    takeChanges(changes, nullptr);
    pageCanvas_->origin = editor_.canvas.origin;
    pageCanvas_->scale = editor_.canvas.scale;
    pageCanvas_->colorVariables = editor_.canvas.colorVariables;

    QRegion region;
    const QRect all = viewRect();
    const bool dashedGrid = view.showGrid && view.scale >= 0.5;
    if (!keepPixels_ || !valid_ || !painted_ || painted_->scale != view.scale || painted_->page != view.page
        || painted_->pageSize != view.pageSize || painted_->showGrid != view.showGrid
        || painted_->gridSize != view.gridSize || painted_->colors != view.colors) {
        region = all;
    } else if (painted_->origin != view.origin) {
        const double k = view.scale * editor_.canvas.ratio;
        const auto dx = wholePixels((view.origin[0] - painted_->origin[0]) * k);
        const auto dy = wholePixels((view.origin[1] - painted_->origin[1]) * k);
        // Dashes of the minor grid start at the view's edge, so they do not scroll with the page.
        if (!dx || !dy || dashedGrid || std::abs(*dx) >= all.width() || std::abs(*dy) >= all.height()) {
            region = all;
        } else {
            scrollImage(pageImage_, *dx, *dy);
            stats_.scrolled = QPoint(*dx, *dy);
            region = QRegion(all).subtracted(QRegion(all.translated(*dx, *dy)));
            region += damage_;
        }
    } else {
        region = damage_;
    }
    damage_ = QRegion();
    region &= all;

    stats_.full = region == QRegion(all);
    // Shapes recorded in a pass may reach further than the index knew.
    while (!region.isEmpty()) {
        painting_ = region;
        paintRegion(region);
        stats_.painted += region;
        region = damage_ & all;
        damage_ = QRegion();
    }
    painting_ = QRegion();
    valid_ = true;
    painted_ = view;

    const size_t row = size_t(viewSize_.width()) * 4;
    for (int y = 0; y < viewSize_.height(); ++y)
        std::memcpy(backing.scanLine(y), pageImage_.constScanLine(y + MARGIN) + MARGIN * 4, row);
    freeRetiredPixels();
}

void PagePainter::paintRegion(const QRegion& region)
{
    Canvas& canvas = *pageCanvas_;
    Context2D& ctx = *canvas.context;
    const bool full = region == QRegion(viewRect());
    ctx.save();
    ctx.resetTransform();
    if (!full) {
        ctx.beginPath();
        for (const QRect& r : region)
            ctx.rect(r.x() + MARGIN, r.y() + MARGIN, r.width(), r.height());
        ctx.clip();
    }
    ctx.setGlobalAlpha(1);
    ctx.setFillStyle(canvas.resolveColor(editor_.backgroundColor()));
    ctx.fillRect(0, 0, pageImage_.width(), pageImage_.height());
    // The view sits inside a margin, so the image's own edge, where the
    // rasterizer clips figures, never touches what is shown.
    ctx.translate(MARGIN, MARGIN);
    // The shear leans about the document's own origin, so a pan by whole
    // pixels moves every figure by exactly whole pixels. A short thin stroke
    // that can be seen lies within MARGIN of the view, inside the image.
    pageContext_->setEdgeStableShear(
        MARGIN + editor_.canvas.origin[1] * editor_.canvas.scale * editor_.canvas.ratio, MARGIN - 4);
    Page* page = editor_.getCurrentPage();
    if (page) {
        editor_.drawPageAndGrid(canvas);
        if (page->visible) {
            std::vector<Shape*> shapes;
            const QRect bounds = region.boundingRect();
            if (full || region.rectCount() == 1) {
                shapes = editor_.index_->query(*page, deviceToDocument(bounds));
            } else {
                // Strips of a diagonal pan: the shapes of each, in paint order once.
                std::unordered_set<const Shape*> seen;
                std::vector<Shape*> any;
                for (const QRect& r : region) {
                    for (Shape* s : editor_.index_->query(*page, deviceToDocument(r))) {
                        if (seen.insert(s).second)
                            any.push_back(s);
                    }
                }
                shapes = editor_.index_->query(*page, deviceToDocument(bounds));
                std::erase_if(shapes, [&](Shape* s) { return !seen.count(s); });
            }
            CanvasShapeTarget target(canvas);
            target.overlay = editor_.host_ ? editor_.host_->overlayHost() : nullptr;
            target.save();
            target.applyViewTransform();
            const size_t recordedBefore = stats_.recorded;
            for (Shape* s : shapes)
                recordIfNeeded(*s);
            // A recording drawn for the first time fills caches of its own as it is drawn.
            drawShapes(shapes, target, full && stats_.recorded == recordedBefore);
            target.restore();
            stats_.drawn += shapes.size();
        }
    }
    pageContext_->clearEdgeStableShear();
    ctx.restore();
}

std::optional<QRect> PagePainter::pixelBounds(Shape& top, const QTransform& transform) const
{
    const std::optional<Rect> area = editor_.index_->areaOf(top);
    if (!area)
        return std::nullopt;
    const QRectF device = transform.mapRect(
        QRectF(QPointF(area->at(0)[0], area->at(0)[1]), QPointF(area->at(1)[0], area->at(1)[1])));
    const double lim = 1e7;
    if (!(std::abs(device.left()) < lim && std::abs(device.top()) < lim && std::abs(device.right()) < lim
            && std::abs(device.bottom()) < lim))
        return std::nullopt;
    // Antialiasing reaches into the next pixel.
    return QRect(QPoint(int(std::floor(device.left())) - 2, int(std::floor(device.top())) - 2),
        QPoint(int(std::ceil(device.right())) + 1, int(std::ceil(device.bottom())) + 1));
}

std::vector<int> PagePainter::bandEdges(
    const std::vector<Shape*>& shapes, const std::vector<QRect>& rects, size_t drawnWhole) const
{
    // Unscaled, thin strokes take the rasterizer's hairline way, whose pixels change under a clip.
    if (pageContext_->state().transform.type() <= QTransform::TxTranslate)
        return {};
    for (const Shape* s : shapes) {
        const auto recorded = recorded_.find(s);
        if (recorded == recorded_.end() || recorded->second.mirrors || recorded->second.alone)
            return {};
    }
    // Copies of kept pixels are quick and go on while workers paint more of
    // them: bands are for many shapes drawn from their recordings, which
    // fewer are drawn sooner by one thread than shared out.
    constexpr size_t SHAPES_A_BAND = 64;
    const size_t most = std::min({ pixelPainters_.size(), drawnWhole / SHAPES_A_BAND,
        size_t(std::max(0, viewSize_.height() / 32)) });
    // Each band draws the shapes it meets: fewer bands where too many shapes would be met twice.
    for (size_t count = most; count >= 2; --count) {
        std::vector<int> edges(count + 1);
        for (size_t i = 0; i <= count; ++i)
            edges[i] = MARGIN + int(qint64(viewSize_.height()) * qint64(i) / qint64(count));
        // The margins go with the outer bands, as they would with the whole view.
        edges.front() = 0;
        edges.back() = pageImage_.height();
        auto bandOf = [&](int y) {
            return std::upper_bound(edges.begin() + 1, edges.end() - 1, y) - edges.begin();
        };
        size_t crossing = 0;
        for (const QRect& r : rects)
            crossing += !r.isEmpty() && bandOf(r.top()) != bandOf(r.bottom());
        if (crossing * 4 <= shapes.size())
            return edges;
    }
    return {};
}

void PagePainter::drawShapes(const std::vector<Shape*>& shapes, CanvasShapeTarget& target, bool banded)
{
    // The view transform in page-image pixels.
    const QTransform transform = pageContext_->state().transform;
    const bool showDOM = editor_.options.showDOM;

    // Shapes kept as pixels that have none at this transform are painted
    // into pixels of their own, by workers ahead of the drawing here and by
    // this thread when it reaches one no worker took yet.
    enum : int { FREE, TAKEN, DONE, FAILED };
    struct Job {
        size_t shape;
        QRect bounds;
        std::optional<PixelCache::Pixels> pixels;
        std::atomic<int> state { FREE };
        bool settled = false; // kept or not, its reserved room given back
    };
    // How each shape is drawn: from pixels kept of it, from pixels to paint or from its recording.
    struct Way {
        const QImage* pixels = nullptr;
        QPoint at;
        Job* job = nullptr;
        bool drawsOthers = true;
    };
    std::vector<Way> ways(shapes.size());
    std::vector<std::pair<size_t, QRect>> wanted;
    for (size_t i = 0; i < shapes.size(); ++i) {
        Shape* s = shapes[i];
        const auto recorded = recorded_.find(s);
        if (recorded == recorded_.end())
            continue;
        Way& way = ways[i];
        way.drawsOthers = recorded->second.mirrors;
        // Found now, they stay until this frame ends.
        if (!recorded->second.pixels || (way.pixels = shapePixels_.find(s, transform, way.at)))
            continue;
        shapePixels_.erase(s);
        const std::optional<QRect> bounds = pixelBounds(*s, transform);
        if (!bounds || !shapePixels_.reserve(*bounds))
            continue;
        // Drawn without overlays, a shape lets go of its link badge: here,
        // on the thread its widget lives on, not on a worker.
        s->visit([](Shape& shape, Shape*) { shape.finalize(nullptr); });
        wanted.push_back({ i, *bounds });
    }
    const size_t jobCount = wanted.size();
    const auto jobs = std::make_unique<Job[]>(jobCount);
    for (size_t k = 0; k < jobCount; ++k) {
        jobs[k].shape = wanted[k].first;
        jobs[k].bounds = wanted[k].second;
        ways[wanted[k].first].job = &jobs[k];
    }

    // A worker is worth waking for a few shapes at least.
    constexpr size_t SHAPES_A_WORKER = 8;
    if ((jobCount || banded) && !workers_) {
        workers_ = std::make_unique<QThreadPool>();
        // Kept for good: a thread's fonts are loaded once.
        workers_->setExpiryTimeout(-1);
        workers_->setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 0, 7));
        pixelPainters_.resize(size_t(workers_->maxThreadCount()) + 1);
    }
    const size_t painters = jobCount ? std::min(pixelPainters_.size(), 1 + jobCount / SHAPES_A_WORKER) : 0;
    for (size_t i = 0; i < painters; ++i) {
        PixelPainter& p = pixelPainters_[i];
        if (!p.context) {
            QImage none;
            p.context = std::make_unique<QPainterContext2D>(none);
            p.context->setPathsShared(true);
            p.canvas = std::make_unique<Canvas>(p.context.get(), editor_.canvas.ratio, editor_.canvas.px);
        }
        if (!p.ready) {
            takeView(*p.canvas, *pageCanvas_);
            p.ready = true;
        }
    }
    // Unlike the page, the pixels of a shape never cut its figures, so thin
    // strokes take the rasterizer's fast way without the page's lean. Each
    // shape is drawn by one painter alone, and what this thread draws
    // meanwhile changes nothing a worker reads.
    std::mutex failing;
    std::exception_ptr failure;
    auto paint = [&](Job& job, PixelPainter& p) {
        int free = FREE;
        if (!job.state.compare_exchange_strong(free, TAKEN))
            return;
        try {
            job.pixels = PixelCache::render(transform, job.bounds, *p.context, [&] {
                CanvasShapeTarget shapeTarget(*p.canvas);
                shapes[job.shape]->draw(shapeTarget, showDOM);
                return true;
            });
            job.state = DONE;
        } catch (...) {
            std::lock_guard lock(failing);
            if (!failure)
                failure = std::current_exception();
            job.state = FAILED;
        }
        job.state.notify_all();
    };
    std::atomic<size_t> next;
    // Released here, so race checkers, which do not see the pool's own locks,
    // see all set up above before a worker reads it.
    next.store(0, std::memory_order_release);
    // Workers still to tell they are done; not the pool's waitForDone: that
    // ends its threads, and with them the fonts each one loaded.
    size_t running = 0;
    auto joinWorkers = [&] {
        for (; running; --running)
            workersDone_.acquire();
    };
    for (size_t i = 1; i < painters; ++i, ++running) {
        workers_->start([&, &p = pixelPainters_[i]] {
            for (size_t k; (k = next.fetch_add(1)) < jobCount;)
                paint(jobs[k], p);
            // The last this thread touches of the frame.
            workersDone_.release();
        });
    }

    // Until then a worker may be drawing any shape.
    size_t unfinished = 0;
    auto finishAll = [&] {
        for (; unfinished < jobCount; ++unfinished) {
            paint(jobs[unfinished], pixelPainters_[0]);
            jobs[unfinished].state.wait(TAKEN);
        }
    };
    auto drawAll = [&] {
        for (size_t i = 0; i < shapes.size(); ++i) {
            Shape& s = *shapes[i];
            Way& way = ways[i];
            if (way.drawsOthers)
                finishAll();
            QPoint at = way.at;
            const QImage* pixels = way.pixels;
            if (Job* job = way.job) {
                paint(*job, pixelPainters_[0]);
                job->state.wait(TAKEN);
                if (job->state == FAILED)
                    return;
                pixels = shapePixels_.keep(&s, std::move(job->pixels), job->bounds, at);
                job->settled = true;
                stats_.kept += pixels != nullptr;
            }
            if (!pixels) {
                s.draw(target, showDOM);
                continue;
            }
            if (!pixels->isNull())
                pageContext_->blit(*pixels, at);
            ++stats_.copied;
        }
    };
    // For a whole view: the pixels of shapes first, on every thread, then
    // bands of rows, each drawn by one thread under a clip of its rows, the
    // same way strips of a pan are.
    auto drawBanded = [&]() -> bool {
        // Where each shape paints, in page-image pixels.
        std::vector<QRect> rects(shapes.size());
        auto place = [&] {
            for (size_t i = 0; i < shapes.size(); ++i) {
                const Way& way = ways[i];
                if (way.job) {
                    rects[i] = way.job->bounds;
                } else if (way.pixels) {
                    rects[i] = way.pixels->isNull() ? QRect() : QRect(way.at, way.pixels->size());
                } else if (const std::optional<Rect> area = editor_.index_->areaOf(*shapes[i])) {
                    rects[i] = documentToDevice(*area).translated(MARGIN, MARGIN);
                } else {
                    rects[i] = pageImage_.rect();
                }
            }
        };
        // Chosen before the pixels of shapes are painted, which text may make a little larger.
        place();
        const size_t drawnWhole = size_t(std::count_if(
            ways.begin(), ways.end(), [](const Way& way) { return !way.job && !way.pixels; }));
        const std::vector<int> edges = bandEdges(shapes, rects, drawnWhole);
        if (edges.empty())
            return false;
        finishAll();
        joinWorkers();
        for (size_t k = 0; k < jobCount; ++k) {
            Job& job = jobs[k];
            if (job.state == FAILED)
                return false;
            Way& way = ways[job.shape];
            way.pixels = shapePixels_.keep(shapes[job.shape], std::move(job.pixels), job.bounds, way.at);
            way.job = nullptr;
            job.settled = true;
            stats_.kept += way.pixels != nullptr;
        }
        place();
        const size_t bands = edges.size() - 1;
        const double anchor = MARGIN + editor_.canvas.origin[1] * editor_.canvas.scale * editor_.canvas.ratio;
        while (bandPainters_.size() < bands) {
            BandPainter& b = bandPainters_.emplace_back();
            b.image = std::make_unique<QImage>(const_cast<uchar*>(pageImage_.constBits()), pageImage_.width(), pageImage_.height(),
                pageImage_.bytesPerLine(), pageImage_.format());
            b.context = std::make_unique<QPainterContext2D>(*b.image);
            // A shape across a band's edge is drawn by two threads at once.
            b.context->setPathsShared(true);
            b.canvas = std::make_unique<Canvas>(b.context.get(), editor_.canvas.ratio, editor_.canvas.px);
        }
        // Set up here, drawn on: each band draws as the page's own painter would.
        std::vector<std::unique_ptr<CanvasShapeTarget>> targets(bands);
        for (size_t b = 0; b < bands; ++b) {
            BandPainter& p = bandPainters_[b];
            Context2D& c = *p.context;
            takeView(*p.canvas, *pageCanvas_);
            c.save();
            c.resetTransform();
            c.beginPath();
            c.rect(0, edges[b], pageImage_.width(), edges[b + 1] - edges[b]);
            c.clip();
            c.beginPath();
            c.adoptState(pageContext_->state());
            p.context->setEdgeStableShear(anchor, MARGIN - 4);
            targets[b] = std::make_unique<CanvasShapeTarget>(*p.canvas);
            targets[b]->save();
        }
        auto finish = [&](size_t b) {
            targets[b]->restore();
            bandPainters_[b].context->clearEdgeStableShear();
            bandPainters_[b].context->restore();
        };
        // Drawn without overlays; none of them shows a badge, so each only lets go of a stale one, here.
        for (size_t i = 0; i < shapes.size(); ++i) {
            if (!ways[i].pixels)
                shapes[i]->visit([](Shape& shape, Shape*) { shape.finalize(nullptr); });
        }
        auto paintBand = [&](size_t b) {
            try {
                const QRect rows(0, edges[b], pageImage_.width(), edges[b + 1] - edges[b]);
                QPainterContext2D& c = *bandPainters_[b].context;
                for (size_t i = 0; i < shapes.size(); ++i) {
                    if (!rects[i].intersects(rows))
                        continue;
                    if (const QImage* pixels = ways[i].pixels)
                        c.blit(*pixels, ways[i].at);
                    else
                        shapes[i]->draw(*targets[b], showDOM);
                }
            } catch (...) {
                std::lock_guard lock(failing);
                if (!failure)
                    failure = std::current_exception();
            }
            finish(b);
        };
        std::atomic<bool> set;
        set.store(true, std::memory_order_release); // as next above
        for (size_t b = 1; b < bands; ++b, ++running) {
            workers_->start([&, b] {
                (void)set.load(std::memory_order_acquire);
                paintBand(b);
                workersDone_.release();
            });
        }
        paintBand(0);
        joinWorkers();
        for (const Way& way : ways)
            stats_.copied += way.pixels != nullptr;
        stats_.bands = bands;
        return true;
    };
    try {
        if (!(banded && workers_ && drawBanded()))
            drawAll();
    } catch (...) {
        std::lock_guard lock(failing);
        if (!failure)
            failure = std::current_exception();
    }
    joinWorkers();
    if (failure) {
        for (size_t k = 0; k < jobCount; ++k) {
            if (!jobs[k].settled) {
                QPoint at;
                shapePixels_.keep(shapes[jobs[k].shape], std::nullopt, jobs[k].bounds, at);
            }
        }
        std::rethrow_exception(failure);
    }
}

} // namespace brivo
