#include "engine/editor/PagePainter.h"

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

#include <cmath>
#include <cstring>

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
    valid_ = false;
}

void PagePainter::forgetRecordings()
{
    recorded_.clear();
    shapePixels_.clear();
    valid_ = false;
}

void PagePainter::setKeepShapePixels(bool keep)
{
    keepShapePixels_ = keep;
    shapePixels_.clear();
    valid_ = false;
}

void PagePainter::recolorRecordings()
{
    // Only recordings that are current: a changed shape's stale figures must not come back.
    if (Doc* doc = editor_.getDoc()) {
        for (const ObjPtr& page : doc->children) {
            for (const ObjPtr& child : page->children) {
                auto* top = dynamic_cast<Shape*>(child.get());
                if (!top || !recorded_.contains(top))
                    continue;
                top->visit([](Shape& s, Shape*) {
                    if (auto* recording = dynamic_cast<ShapeRecording*>(s.memoCanvas.get()))
                        recording->memo.keepFiguresForRecolor();
                });
            }
        }
    }
    forgetRecordings();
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

bool PagePainter::isWorthPixels(Shape& top)
{
    if (!top.visible)
        return false;
    bool worth = false, possible = true;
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
        if (dynamic_cast<Mirror*>(&s)
            || (s.link.is_string()
                && s.link.get<std::string>().find_first_not_of(" \t\n\r\f\v") != std::string::npos))
            possible = false;
        if (const auto* frame = dynamic_cast<Frame*>(&s))
            worth = worth || frame->roughness > 0 || slow(frame->memoShadowCanvas.get());
        worth = worth || slow(s.memoCanvas.get());
    });
    return worth && possible;
}

void PagePainter::recordIfNeeded(Shape& top)
{
    if (recorded_.contains(&top))
        return;
    top.update(&editor_.renderTarget_);
    top.visit([](Shape& s, Shape*) {
        if (auto* recording = dynamic_cast<ShapeRecording*>(s.memoCanvas.get()))
            recording->memo.compact();
    });
    shapePixels_.erase(&top);
    recorded_[&top] = keepShapePixels_ && isWorthPixels(top);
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
}

void PagePainter::paint()
{
    stats_ = {};
    QImage& backing = editor_.backing_;
    if (backing.isNull())
        return;
    const std::vector<ShapeIndex::Change> changes = editor_.index_->flush();
    const View view = currentView();
    if (viewSize_ != backing.size()) {
        pageContext_.reset();
        viewSize_ = backing.size();
        pageImage_
            = QImage(backing.size() + QSize(2 * MARGIN, 2 * MARGIN), QImage::Format_ARGB32_Premultiplied);
        pageContext_ = std::make_unique<QPainterContext2D>(pageImage_);
        pageCanvas_ = std::make_unique<Canvas>(pageContext_.get(), editor_.canvas.ratio, editor_.canvas.px);
        valid_ = false;
    }
    if (!shapeContext_) {
        QImage none;
        shapeContext_ = std::make_unique<QPainterContext2D>(none);
        shapeCanvas_ = std::make_unique<Canvas>(shapeContext_.get(), editor_.canvas.ratio, editor_.canvas.px);
    }
    // Pixels of another scale are of no use at this one.
    if (painted_ && painted_->scale != view.scale)
        shapePixels_.clear();
    shapePixels_.nextFrame();
    shapeCanvasReady_ = false;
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
            for (Shape* s : shapes) {
                recordIfNeeded(*s);
                if (!drawFromPixels(*s))
                    s->draw(target, editor_.options.showDOM);
            }
            target.restore();
            stats_.drawn += shapes.size();
        }
    }
    pageContext_->clearEdgeStableShear();
    ctx.restore();
}

bool PagePainter::drawFromPixels(Shape& top)
{
    const auto recorded = recorded_.find(&top);
    if (recorded == recorded_.end() || !recorded->second)
        return false;
    // The view transform in page-image pixels.
    const QTransform transform = pageContext_->state().transform;
    QPoint at;
    const QImage* pixels = shapePixels_.find(&top, transform, at);
    if (!pixels) {
        const std::optional<Rect> area = editor_.index_->areaOf(top);
        if (!area)
            return false;
        const QRectF device = transform.mapRect(
            QRectF(QPointF(area->at(0)[0], area->at(0)[1]), QPointF(area->at(1)[0], area->at(1)[1])));
        const double lim = 1e7;
        if (!(std::abs(device.left()) < lim && std::abs(device.top()) < lim && std::abs(device.right()) < lim
                && std::abs(device.bottom()) < lim))
            return false;
        // Antialiasing reaches into the next pixel.
        const QRect bounds(QPoint(int(std::floor(device.left())) - 2, int(std::floor(device.top())) - 2),
            QPoint(int(std::ceil(device.right())) + 1, int(std::ceil(device.bottom())) + 1));
        if (!shapeCanvasReady_) {
            static_cast<CanvasStyle&>(*shapeCanvas_) = static_cast<const CanvasStyle&>(*pageCanvas_);
            shapeCanvas_->origin = pageCanvas_->origin;
            shapeCanvas_->scale = pageCanvas_->scale;
            shapeCanvas_->colorVariables = pageCanvas_->colorVariables;
            shapeCanvasReady_ = true;
        }
        // Unlike the page, the pixels of a shape never cut its figures, so
        // thin strokes take the rasterizer's fast way without the page's lean.
        pixels = shapePixels_.paint(
            &top, transform, bounds, *shapeContext_,
            [&] {
                CanvasShapeTarget target(*shapeCanvas_);
                top.draw(target, editor_.options.showDOM);
                return true;
            },
            at);
        if (!pixels)
            return false;
        ++stats_.kept;
    }
    pageContext_->blit(*pixels, at);
    ++stats_.copied;
    return true;
}

} // namespace brivo
