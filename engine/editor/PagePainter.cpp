#include "engine/editor/PagePainter.h"

#include "engine/editor/Editor.h"
#include "engine/editor/EditorHost.h"
#include "engine/editor/ShapeIndex.h"
#include "engine/editor/painter/PageBands.h"
#include "engine/editor/painter/RegionBuilder.h"
#include "engine/editor/painter/ShapePixelJobs.h"
#include "engine/model/Geometry.h"
#include "engine/model/WorkerPool.h"
#include "engine/model/shapes/Doc.h"
#include "engine/model/shapes/Frame.h"
#include "engine/model/shapes/Group.h"
#include "engine/model/shapes/Mirror.h"
#include "engine/model/shapes/Page.h"
#include "engine/render/QPainterContext2D.h"
#include "engine/render/shapes/ShapeRecording.h"

#include <QThread>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <typeinfo>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace brivo {

namespace {

// Whether fn holds for the shape and every shape below it (a group's visit
// stops at the group).
template <typename Fn> bool allInSubtree(const Shape& top, const Fn& fn)
{
    if (!fn(top))
        return false;
    for (const ObjPtr& child : top.children) {
        if (const Shape* s = asShape(child.get()); s && !allInSubtree(*s, fn))
            return false;
    }
    return true;
}

// Every shape drawn as part of a top-level one: a group's members too,
// which visit does not enter.
template <typename Fn> void eachDrawn(Shape& shape, const Fn& fn)
{
    fn(shape);
    for (const ObjPtr& child : shape.children)
        if (Shape* s = asShape(child.get()))
            eachDrawn(*s, fn);
}

} // namespace

PagePainter::PagePainter(Editor& editor)
    : editor_(editor)
    , pixelPainters_(1)
    , bands_(std::make_unique<PageBands>())
{ }

PagePainter::~PagePainter() = default;

void PagePainter::invalidate()
{
    owner_.check();
    page_.invalidate();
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
    // The task owns what it frees; no one waits for it.
    if (workers_)
        workers_->start([old = std::move(retiredPixels_)]() mutable { old.reset(); });
    retiredPixels_.reset();
}

void PagePainter::forgetRecordings()
{
    ++looks_;
    recorded_.clear();
    recordedBytes_ = countedBytes_ = 0;
    mirrorTops_.clear();
    dropShapePixels();
    page_.invalidate();
}

void PagePainter::setKeepShapePixels(bool keep)
{
    keepShapePixels_ = keep;
    dropShapePixels();
    page_.invalidate();
}

void PagePainter::recolorRecordings()
{
    // Nothing for shapes off screen until they meet the view.
    ++theme_;
    ++looks_;
    dropShapePixels();
    page_.invalidate();
}

KeptPage::View PagePainter::currentView(const QImage& backing) const
{
    KeptPage::View v;
    v.origin = editor_.canvas.origin;
    v.scale = editor_.canvas.scale;
    v.width = backing.width();
    v.height = backing.height();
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
        return page_.viewRect();
    // Antialiasing reaches into the next pixel.
    const double lim = 1e7;
    const int x1 = int(std::floor(std::clamp(l, -lim, lim))) - 2;
    const int y1 = int(std::floor(std::clamp(t, -lim, lim))) - 2;
    const int x2 = int(std::ceil(std::clamp(rr, -lim, lim))) + 2;
    const int y2 = int(std::ceil(std::clamp(bb, -lim, lim))) + 2;
    return QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)).intersected(page_.viewRect());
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
    eachDrawn(top, [&](Shape& s) {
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
    return { keepShapePixels_ && top.visible && worth && possible, mirrors, alone, theme_, std::nullopt, {},
        {} };
}

bool PagePainter::recolor(Shape& top)
{
    bool done = true;
    auto take = [&](ShapeCanvas* canvas) {
        if (auto* recording = dynamic_cast<ShapeRecording*>(canvas))
            done = done && recording->memo.recolor(editor_.canvas);
    };
    eachDrawn(top, [&](Shape& s) {
        take(s.memoCanvas.get());
        if (auto* frame = dynamic_cast<Frame*>(&s))
            take(frame->memoShadowCanvas.get());
    });
    return done;
}

size_t PagePainter::recordingBytesOf(Shape& top)
{
    size_t n = 0;
    auto add = [&](const ShapeCanvas* canvas) {
        if (const auto* recording = dynamic_cast<const ShapeRecording*>(canvas))
            n += sizeof(ShapeRecording) + recording->memo.bytes();
    };
    eachDrawn(top, [&](Shape& s) {
        add(s.memoCanvas.get());
        if (const auto* frame = dynamic_cast<Frame*>(&s))
            add(frame->memoShadowCanvas.get());
    });
    return n;
}

size_t PagePainter::recordingBytes() const
{
    size_t n = 0;
    for (const auto& [shape, recorded] : recorded_)
        n += recordingBytesOf(*const_cast<Shape*>(shape));
    return n;
}

void PagePainter::setRecordingBudget(size_t bytes)
{
    owner_.check();
    recordingBudget_ = bytes;
    // Counted again at the end of the next paint.
    countedBytes_ = 0;
}

void PagePainter::dropFarRecordings()
{
    recordedBytes_ = countedBytes_ = recordingBytes();
    if (recordedBytes_ <= recordingBudget_)
        return;
    const Rect view = deviceToDocument(page_.viewRect());
    const double w = view[1][0] - view[0][0], h = view[1][1] - view[0][1];
    const Rect near { Point { view[0][0] - w, view[0][1] - h }, Point { view[1][0] + w, view[1][1] + h } };
    const Point centre { (view[0][0] + view[1][0]) / 2, (view[0][1] + view[1][1]) / 2 };
    auto isNear = [&](const Shape& shape) {
        const std::optional<Rect> area = editor_.shapeIndex().areaOf(shape);
        if (!area)
            return true;
        const Rect& a = *area;
        return a[1][0] >= near[0][0] && a[0][0] <= near[1][0] && a[1][1] >= near[0][1]
            && a[0][1] <= near[1][1];
    };
    // What a mirror near the view shows is in use, wherever it lies.
    std::unordered_set<const Shape*> shown;
    for (const Shape* top : mirrorTops_) {
        if (!isNear(*top))
            continue;
        eachDrawn(*const_cast<Shape*>(top), [&](Shape& s) {
            if (const auto* mirror = dynamic_cast<Mirror*>(&s))
                if (Shape* subject = mirror->subjectShape()) {
                    Shape* subjectTop = subject;
                    for (Shape* up = asShape(subjectTop->parent); up && !dynamic_cast<Page*>(up);
                         up = asShape(up->parent))
                        subjectTop = up;
                    shown.insert(subjectTop);
                }
        });
    }
    struct Far {
        Shape* shape;
        double distance;
    };
    std::vector<Far> far;
    for (const auto& [shape, recorded] : recorded_) {
        // A mirror records its subjects when it is drawn, not they it.
        if (recorded.mirrors || shown.contains(shape) || isNear(*shape))
            continue;
        const Rect a = *editor_.shapeIndex().areaOf(*shape);
        const double dx = std::max({ a[0][0] - centre[0], centre[0] - a[1][0], 0.0 });
        const double dy = std::max({ a[0][1] - centre[1], centre[1] - a[1][1], 0.0 });
        far.push_back({ const_cast<Shape*>(shape), dx * dx + dy * dy });
    }
    std::sort(far.begin(), far.end(), [](const Far& a, const Far& b) { return a.distance > b.distance; });
    // Down to three quarters, so that the next count waits for as much recorded again.
    const size_t target = recordingBudget_ / 4 * 3;
    for (const Far& f : far) {
        if (recordedBytes_ <= target)
            break;
        recordedBytes_ -= std::min(recordedBytes_, recordingBytesOf(*f.shape));
        eachDrawn(*f.shape, [](Shape& s) {
            s.memoCanvas.reset();
            if (auto* frame = dynamic_cast<Frame*>(&s))
                frame->memoShadowCanvas.reset();
        });
        recorded_.erase(f.shape);
        shapePixels_.erase(f.shape);
    }
    countedBytes_ = recordedBytes_;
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
    eachDrawn(top, [&](Shape& s) {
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
    // A mirror shows its subject whole, wherever it lies.
    const bool whole = !recordingSubjects_.empty();
    if (const auto it = recorded_.find(&top); it != recorded_.end()) {
        bool kept = it->second.theme == theme_;
        if (!kept && recolor(top)) {
            it->second.theme = theme_;
            eachDrawn(top, [&](Shape& s) {
                if (s.memoCanvas)
                    s.memoCanvas->placement.look = looks_;
            });
            ++stats_.recolored;
            kept = true;
        }
        if (kept) {
            if (!it->second.pending.empty())
                recordPending(top, whole);
            return;
        }
        recorded_.erase(it);
        mirrorTops_.erase(&top);
    }
    // Of many children, those far from the view wait until they come near it.
    std::vector<Shape*> pending;
    std::function<bool(Shape&)> recordChild;
    Rect near {};
    if (!whole && top.children.size() >= MANY_CHILDREN && top.rotate == 0) {
        near = nearView();
        recordChild = [&](Shape& child) { return !leaveOut(child, near, pending); };
    }
    // What only joined or left a group, or came back, draws as it did.
    top.updateKeeping(editor_.renderTarget(), looks_, recordChild);
    // What was kept was counted when it was recorded.
    recordedBytes_ += takeRecorded(top);
    shapePixels_.erase(&top);
    Recorded& r = recorded_[&top] = assess(top);
    if (!pending.empty()) {
        // Its pixels would miss the children left out.
        r.pixels = false;
        r.pending = std::move(pending);
        r.covered = near;
    }
    if (r.mirrors)
        mirrorTops_.insert(&top);
    ++stats_.recorded;
    followArea(top);
}

size_t PagePainter::takeRecorded(Shape& shape)
{
    size_t bytes = 0;
    eachDrawn(shape, [&](Shape& s) {
        if (s.memoCanvas && s.memoCanvas->placement.look == looks_) {
            ++stats_.reused;
            return;
        }
        if (s.memoCanvas)
            s.memoCanvas->placement.look = looks_;
        auto take = [&](ShapeCanvas* canvas) {
            if (auto* recording = dynamic_cast<ShapeRecording*>(canvas)) {
                recording->memo.compact();
                bytes += sizeof(ShapeRecording) + recording->memo.bytes();
            }
        };
        take(s.memoCanvas.get());
        if (auto* frame = dynamic_cast<Frame*>(&s))
            take(frame->memoShadowCanvas.get());
    });
    return bytes;
}

void PagePainter::followArea(Shape& top)
{
    // Some areas are measured only when drawn (a frame's title): the index
    // and the kept pixels follow, or the area would stay unhit and unpainted.
    const std::optional<Rect> indexed = editor_.shapeIndex().areaOf(top);
    if (indexed && *indexed != ShapeIndex::subtreeArea(top)) {
        editor_.shapeIndex().markChanged(top);
        takeChanges(editor_.shapeIndex().flush(), &top);
    }
}

namespace {

bool rectsMeet(const Rect& a, const Rect& b)
{
    return a[1][0] >= b[0][0] && a[0][0] <= b[1][0] && a[1][1] >= b[0][1] && a[0][1] <= b[1][1];
}

bool finiteRect(const Rect& a)
{
    return std::isfinite(a[0][0]) && std::isfinite(a[0][1]) && std::isfinite(a[1][0])
        && std::isfinite(a[1][1]);
}

} // namespace

Rect PagePainter::nearView() const
{
    // Beyond the margin the kept page paints around the view, and what
    // antialiasing reaches past it.
    const int grow = KeptPage::MARGIN + 8;
    const Rect r = deviceToDocument(page_.viewRect().adjusted(-grow, -grow, grow, grow));
    return { Point { std::min(r[0][0], r[1][0]), std::min(r[0][1], r[1][1]) },
        Point { std::max(r[0][0], r[1][0]), std::max(r[0][1], r[1][1]) } };
}

bool PagePainter::leaveOut(Shape& child, const Rect& near, std::vector<Shape*>& pending)
{
    // One that may draw beyond its area, or that is drawn as it would be
    // recorded, is recorded (kept) now.
    if (!allInSubtree(child, [](const Shape& s) { return s.recordsOwnFields(); }))
        return false;
    if (const Rect area = ShapeIndex::subtreeArea(child); !finiteRect(area) || rectsMeet(area, near))
        return false;
    if (allInSubtree(child, [&](const Shape& s) {
            const ShapeCanvas* c = s.memoCanvas.get();
            return c && c->placement.current && c->placement.look == looks_ && !c->placement.changed
                && c->placement.offset == Point { 0, 0 };
        }))
        return false;
    // What it holds may not be what it would record now; without it, its text
    // is measured as far as it may reach.
    eachDrawn(child, [](Shape& s) { s.memoCanvas.reset(); });
    const Rect area = ShapeIndex::subtreeArea(child);
    if (!finiteRect(area) || rectsMeet(area, near))
        return false;
    pending.push_back(&child);
    return true;
}

bool PagePainter::movedWithPending(Shape& top, Recorded& recorded, const Rect& area)
{
    std::unordered_set<const Shape*> pending;
    for (const Shape* s : recorded.pending)
        pending.insert(s);
    // Only those found among its children are looked at: one that left may be gone.
    size_t found = 0;
    for (const ObjPtr& child : top.children) {
        const Shape* s = asShape(child.get());
        if (!s || !pending.contains(s))
            continue;
        // One that changed so that it may draw beyond its area is recorded now, with the rest.
        if (!allInSubtree(*s, [](const Shape& d) { return !d.memoCanvas && d.recordsOwnFields(); }))
            return false;
        ++found;
    }
    if (found != pending.size())
        return false;
    const auto skip = [&](const Shape& s) { return pending.contains(&s); };
    if (!top.recordedButMoved(skip))
        return false;
    // Only what was recorded is replayed moved, not the children left out, whose text is
    // measured as far as it may reach. A group draws nothing of its own.
    Rect drawn = area;
    if (typeid(top) == typeid(Group)) {
        drawn = geometry::unionRect(top.getBoundingRect(), top.getViewport());
        for (const ObjPtr& child : top.children) {
            if (const Shape* s = asShape(child.get()); s && !pending.contains(s))
                drawn = geometry::unionRect(drawn, ShapeIndex::subtreeArea(*s));
        }
    }
    if (!movesExactly(top, drawn, skip))
        return false;
    // Those left out that now meet what was covered are looked for again.
    const double inf = std::numeric_limits<double>::infinity();
    recorded.covered = { Point { inf, inf }, Point { -inf, -inf } };
    return true;
}

void PagePainter::recordPending(Shape& top, bool whole)
{
    Recorded& r = recorded_.at(&top);
    const Rect near = nearView();
    if (!whole && near[0][0] >= r.covered[0][0] && near[0][1] >= r.covered[0][1]
        && near[1][0] <= r.covered[1][0] && near[1][1] <= r.covered[1][1])
        return;
    size_t bytes = 0;
    bool recorded = false;
    std::erase_if(r.pending, [&](Shape* child) {
        // Where it lies now: the shape may have moved since, and a waiting child on its own.
        const Rect area = ShapeIndex::subtreeArea(*child);
        if (!whole && finiteRect(area) && !rectsMeet(area, near))
            return false;
        child->updateKeeping(editor_.renderTarget(), looks_);
        bytes += takeRecorded(*child);
        recorded = true;
        return true;
    });
    recordedBytes_ += bytes;
    r.covered = near;
    if (r.pending.empty())
        r.pixels = assess(top).pixels;
    if (!recorded)
        return;
    // Drawn for the first time, as a shape just recorded is.
    ++stats_.recorded;
    followArea(top);
}

void PagePainter::takeChanges(const std::vector<ShapeIndex::Change>& changes, const Shape* current,
    const std::vector<Shape*>& remeasured)
{
    std::vector<Shape*> remeasure;
    const Page* page = editor_.getCurrentPage();
    // Looked up once per change: as many as the changes at most.
    std::vector<const Shape*> counted(remeasured.begin(), remeasured.end());
    std::sort(counted.begin(), counted.end());
    RegionBuilder damage;
    for (const ShapeIndex::Change& c : changes) {
        if (c.shape != current) {
            // A shape that only moved replays its recording where it is now;
            // one that lies off the view is recorded again when it comes back.
            const auto it = c.alive && c.before && c.after && c.page == page ? recorded_.find(c.shape)
                                                                             : recorded_.end();
            if (it != recorded_.end() && !it->second.mirrors && meetsView(*c.before, *c.after)
                && (it->second.pending.empty()
                        ? c.shape->recordedButMoved() && movesExactly(*c.shape, *c.after)
                        : movedWithPending(*c.shape, it->second, *c.after))) {
                if (!std::binary_search(counted.begin(), counted.end(), c.shape))
                    ++stats_.moved;
                // Indexed while it might have changed otherwise, its text was measured as far
                // as it may reach; kept, it is measured where its recording shows it.
                if (ShapeIndex::subtreeArea(*c.shape) != *c.after)
                    remeasure.push_back(c.shape);
            } else {
                recorded_.erase(c.shape);
                mirrorTops_.erase(c.shape);
                shapePixels_.erase(c.shape);
                // What a changed shape recorded goes, as it would have gone when it changed,
                // once its new top had the chance to keep it (forgetUnclaimed).
                if (c.alive)
                    unclaimed_.push_back(c.shape);
            }
        }
        if (c.page != page)
            continue;
        // A shape first recorded painted nothing before, and is drawn next within this pass.
        if (c.shape == current) {
            if (c.after)
                damage.add(QRegion(documentToDevice(*c.after)).subtracted(painting_));
            continue;
        }
        if (c.before)
            damage.add(documentToDevice(*c.before));
        if (c.after)
            damage.add(documentToDevice(*c.after));
    }
    if (!damage.isEmpty())
        damage_ += damage.take();
    if (!remeasure.empty()) {
        for (Shape* s : remeasure)
            editor_.shapeIndex().markChanged(*s);
        takeChanges(editor_.shapeIndex().flush(), current, remeasure);
    }
    // A mirror shows its subject as the subject is now, wherever it lies.
    if (changes.empty())
        return;
    for (const Shape* mirror : mirrorTops_) {
        if (mirror->parent != page)
            continue;
        if (const std::optional<Rect> area = editor_.shapeIndex().areaOf(*mirror))
            damage.add(documentToDevice(*area));
    }
    if (!damage.isEmpty())
        damage_ += damage.take();
}

bool PagePainter::meetsView(const Rect& before, const Rect& after) const
{
    return !documentToDevice(before).isEmpty() || !documentToDevice(after).isEmpty();
}

bool PagePainter::movesExactly(Shape& top, const Rect& area, const std::function<bool(const Shape&)>& skip)
{
    // Of the shape and its children but those skipped.
    const auto allDrawn = [&](const auto& fn) {
        if (!fn(top))
            return false;
        for (const ObjPtr& child : top.children) {
            if (const Shape* s = asShape(child.get()); s && !(skip && skip(*s)) && !allInSubtree(*s, fn))
                return false;
        }
        return true;
    };
    // Moved by whole units, every figure's points move exactly as the
    // shape's own do when it is recorded again, while none of them passes a
    // power of two (where the spacing of doubles changes) on the way. A
    // turn about a moved centre is not exact.
    const Point offset = top.memoCanvas ? top.memoCanvas->placement.offset : Point { 0, 0 };
    if (offset == Point { 0, 0 })
        return allDrawn([](const Shape& s) {
            return s.memoCanvas && s.memoCanvas->placement.offset == Point { 0, 0 };
        });
    for (const double v : offset) {
        if (v != std::floor(v) || !(std::abs(v) < 1e9))
            return false;
    }
    // Hatch lines are found on the figure turned by their angle, which is not
    // exact under a move: a hatched shape is recorded again.
    if (!allDrawn([&](const Shape& s) {
            return s.rotate == 0 && s.fillStyle != "hachure" && s.fillStyle != "cross-hatch" && s.memoCanvas
                && s.memoCanvas->placement.offset == offset;
        }))
        return false;
    // The area holds the text too, as far as it may reach.
    for (int axis = 0; axis < 2; ++axis) {
        const double a = std::min(area[0][axis], area[0][axis] - offset[axis]);
        const double b = std::max(area[1][axis], area[1][axis] - offset[axis]);
        if (!(a < b) || !std::isfinite(a) || !std::isfinite(b) || (a <= 0 && b >= 0))
            return false;
        int ea = 0, eb = 0;
        std::frexp(std::abs(a), &ea);
        std::frexp(std::abs(b), &eb);
        if (ea != eb)
            return false;
    }
    return true;
}

std::optional<Point> PagePainter::shownAt(Shape& top)
{
    static const ShapeCanvas::Placement unplaced;
    auto placementOf = [](const Shape& s) -> const ShapeCanvas::Placement& {
        return s.memoCanvas ? s.memoCanvas->placement : unplaced;
    };
    const ShapeCanvas::Placement& placed = placementOf(top);
    if (!allInSubtree(top, [&](const Shape& s) { return placementOf(s).offset == placed.offset; }))
        return std::nullopt;
    return Point { placed.at[0] + placed.offset[0], placed.at[1] + placed.offset[1] };
}

const QImage* PagePainter::findPixels(Shape& top, const QTransform& transform, QPoint& at)
{
    const auto recorded = recorded_.find(&top);
    if (recorded == recorded_.end())
        return nullptr;
    const std::optional<Point> then = recorded->second.pixelsAt;
    const std::optional<Point> now = shownAt(top);
    if (!then || !now)
        return nullptr;
    if (*now == *then)
        return shapePixels_.find(&top, transform, at);
    // The pixels were made under the transform that showed the shape where
    // it was: they still show it while it moved by whole device pixels.
    return shapePixels_.find(
        &top, QTransform(transform).translate((*now)[0] - (*then)[0], (*now)[1] - (*then)[1]), at);
}

void PagePainter::forgetUnclaimed()
{
    for (Shape* shape : unclaimed_)
        allInSubtree(*shape, [](const Shape& s) {
            if (s.memoCanvas && s.memoCanvas->placement.changed) {
                s.memoCanvas->clear();
                s.memoCanvas->placement = {};
            }
            return true;
        });
    unclaimed_.clear();
}

void PagePainter::paint(QImage& backing)
{
    owner_.check();
    stats_ = {};
    if (backing.isNull())
        return;
    // Also when the paint fails: the shapes may be gone by the next.
    struct Unclaimed {
        PagePainter& painter;
        ~Unclaimed() { painter.forgetUnclaimed(); }
    } unclaimed { *this };
    const std::vector<ShapeIndex::Change> changes = editor_.shapeIndex().flush();
    const KeptPage::View view = currentView(backing);
    if (backing.size() != page_.viewSize()) {
        // Bands paint on the page's pixels, which are to go.
        bands_->clear();
        page_.resize(backing.size(), editor_.canvas);
    }
    // Pixels of another scale are of no use at this one.
    if (page_.painted() && page_.painted()->scale != view.scale)
        dropShapePixels();
    shapePixels_.nextFrame();
    for (ShapePixelPainter& p : pixelPainters_)
        p.ready = false;
    takeChanges(changes, nullptr);
    Canvas& pageCanvas = page_.canvas();
    pageCanvas.origin = editor_.canvas.origin;
    pageCanvas.scale = editor_.canvas.scale;
    pageCanvas.colorVariables = editor_.canvas.colorVariables;

    const QRect all = page_.viewRect();
    QRegion region = page_.moveTo(view, editor_.canvas.ratio, damage_, stats_.scrolled);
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
    page_.paintedFor(view);
    page_.show(backing);
    freeRetiredPixels();
    // Counted again once a quarter of the budget more was recorded.
    if (recordedBytes_ > recordingBudget_ && recordedBytes_ - countedBytes_ >= recordingBudget_ / 4)
        dropFarRecordings();
#if defined(__GLIBC__)
    // Shapes recorded or kept by the thousand leave as many blocks freed
    // among those that stay (the pixels they had before, the layouts made to
    // record them), which the heap keeps in memory: it gives their pages back
    // in a few milliseconds, against the hundreds the frame took.
    if (stats_.recorded + stats_.kept >= MANY_SHAPES)
        malloc_trim(0);
#endif
}

void PagePainter::paintRegion(const QRegion& region)
{
    Canvas& canvas = page_.canvas();
    Context2D& ctx = *canvas.context;
    const QImage& image = page_.image();
    const bool full = region == QRegion(page_.viewRect());
    ctx.save();
    ctx.resetTransform();
    if (!full) {
        ctx.beginPath();
        for (const QRect& r : region)
            ctx.rect(r.x() + KeptPage::MARGIN, r.y() + KeptPage::MARGIN, r.width(), r.height());
        // Unscaled, short thin strokes take the rasterizer's hairline way, which
        // cuts their lines at the clip's bounds and so shifts the shades along a
        // slanting one: a pixel in two far corners of the margin makes those
        // bounds the whole image's, as when the view is painted whole.
        if (editor_.canvas.scale * editor_.canvas.ratio == 1) {
            ctx.rect(0, 0, 1, 1);
            ctx.rect(image.width() - 1, image.height() - 1, 1, 1);
        }
        ctx.clip();
    }
    ctx.setGlobalAlpha(1);
    ctx.setFillStyle(canvas.resolveColor(editor_.backgroundColor()));
    ctx.fillRect(0, 0, image.width(), image.height());
    // The view sits inside the margin, away from the image's edge.
    ctx.translate(KeptPage::MARGIN, KeptPage::MARGIN);
    // The shear leans about the document's own origin, so a pan by whole
    // pixels moves every figure by exactly whole pixels. A short thin stroke
    // that can be seen lies within the margin of the view, inside the image.
    page_.context().setEdgeStableShear(
        KeptPage::MARGIN + editor_.canvas.origin[1] * editor_.canvas.scale * editor_.canvas.ratio,
        KeptPage::MARGIN - 4);
    Page* page = editor_.getCurrentPage();
    if (page) {
        editor_.drawPageAndGrid(canvas);
        if (page->visible) {
            const std::vector<Shape*> shapes = shapesIn(*page, region, full);
            CanvasShapeTarget target(canvas);
            target.overlay = editor_.host() ? editor_.host()->overlayHost() : nullptr;
            target.save();
            target.applyViewTransform();
            const size_t recordedBefore = stats_.recorded;
            for (Shape* s : shapes)
                recordIfNeeded(*s);
            // Recordings fill no caches as they are drawn (bands draw their paths from copies), so
            // what was recorded now may be drawn in bands; but a page's first frame, which records
            // everything it shows, stays on one thread as it always was.
            const bool shownBefore = page_.painted() && page_.painted()->page == page;
            drawShapes(shapes, target, !full || shownBefore || stats_.recorded == recordedBefore,
                full ? nullptr : &region);
            target.restore();
            stats_.drawn += shapes.size();
        }
    }
    page_.context().clearEdgeStableShear();
    ctx.restore();
}

std::vector<Shape*> PagePainter::shapesIn(Page& page, const QRegion& region, bool full)
{
    ShapeIndex& index = editor_.shapeIndex();
    const QRect bounds = region.boundingRect();
    if (full || region.rectCount() == 1)
        return index.query(page, deviceToDocument(bounds));
    // Strips of a diagonal pan: the shapes of each, in paint order once.
    std::unordered_set<const Shape*> seen;
    for (const QRect& r : region) {
        for (Shape* s : index.query(page, deviceToDocument(r)))
            seen.insert(s);
    }
    std::vector<Shape*> shapes = index.query(page, deviceToDocument(bounds));
    std::erase_if(shapes, [&](Shape* s) { return !seen.count(s); });
    return shapes;
}

std::optional<QRect> PagePainter::pixelBounds(Shape& top, const QTransform& transform) const
{
    const std::optional<Rect> area = editor_.shapeIndex().areaOf(top);
    if (!area)
        return std::nullopt;
    const QRectF device = transform.mapRect(
        QRectF(QPointF(area->at(0)[0], area->at(0)[1]), QPointF(area->at(1)[0], area->at(1)[1])));
    const double lim = 1e7;
    if (!(std::abs(device.left()) < lim && std::abs(device.top()) < lim && std::abs(device.right()) < lim
            && std::abs(device.bottom()) < lim))
        return std::nullopt;
    const int room = ShapePixelJobs::ROOM;
    return QRect(QPoint(int(std::floor(device.left())), int(std::floor(device.top()))),
        QPoint(int(std::ceil(device.right())) - 1, int(std::ceil(device.bottom())) - 1))
        .adjusted(-room, -room, room, room);
}

// How a shape is drawn: from pixels kept of it, from pixels to paint (a job) or from its recording.
struct ShapeWay {
    const QImage* pixels = nullptr;
    QPoint at;
    size_t job = ShapePixelJobs::NONE;
    bool drawsOthers = true;
};

struct PagePainter::Pass {
    const std::vector<Shape*>& shapes;
    CanvasShapeTarget& target;
    const QTransform transform; // the view's, in page-image pixels
    const bool showDOM;
    const QRegion* region; // the view's pixels painted, null for all of them
    std::vector<ShapeWay> ways;
    FirstFailure failure;
    std::optional<ShapePixelJobs> jobs;
    std::optional<WorkerPool::Group> workers; // declared last, so it is waited for first
};

std::vector<std::pair<size_t, QRect>> PagePainter::chooseWays(Pass& pass)
{
    std::vector<std::pair<size_t, QRect>> wanted;
    for (size_t i = 0; i < pass.shapes.size(); ++i) {
        Shape* s = pass.shapes[i];
        const auto recorded = recorded_.find(s);
        if (recorded == recorded_.end())
            continue;
        ShapeWay& way = pass.ways[i];
        way.drawsOthers = recorded->second.mirrors;
        // Found now, they stay until this frame ends.
        if (!recorded->second.pixels || (way.pixels = findPixels(*s, pass.transform, way.at)))
            continue;
        shapePixels_.erase(s);
        // Made as the recording shows the shape now.
        recorded->second.pixelsAt = shownAt(*s);
        const std::optional<QRect> bounds = pixelBounds(*s, pass.transform);
        if (!bounds || !shapePixels_.reserve(*bounds))
            continue;
        // Drawn without overlays, a shape lets go of its link badge: here,
        // on the thread its widget lives on, not on a worker.
        eachDrawn(*s, [](Shape& shape) { shape.finalize(nullptr); });
        wanted.push_back({ i, *bounds });
    }
    return wanted;
}

void PagePainter::startWorkers()
{
    // Kept for good: a thread's fonts are loaded once. On one core this
    // thread paints alone.
    workersStarted_ = true;
    const int threads = std::clamp(QThread::idealThreadCount() - 1, 0, 7);
    if (threads > 0)
        workers_ = std::make_unique<WorkerPool>(unsigned(threads));
    pixelPainters_.resize(threads + 1);
}

void PagePainter::drawShapes(
    const std::vector<Shape*>& shapes, CanvasShapeTarget& target, bool banded, const QRegion* region)
{
    Pass pass { shapes, target, page_.context().state().transform, editor_.options.showDOM, region,
        std::vector<ShapeWay>(shapes.size()), {}, {}, {} };
    pass.jobs.emplace(shapes, chooseWays(pass), pass.transform, pass.showDOM, pass.failure);
    ShapePixelJobs& jobs = *pass.jobs;
    for (size_t k = 0; k < jobs.size(); ++k)
        pass.ways[jobs.shapeOf(k)].job = k;

    if ((jobs.size() || banded) && !workersStarted_)
        startWorkers();
    if (workers_)
        pass.workers.emplace(*workers_);
    // A worker is worth waking for a few shapes at least.
    constexpr size_t SHAPES_A_WORKER = 8;
    const size_t painters
        = jobs.size() ? std::min(pixelPainters_.size(), 1 + jobs.size() / SHAPES_A_WORKER) : 0;
    for (size_t i = 0; i < painters; ++i)
        pixelPainters_[i].prepare(page_.canvas(), editor_.canvas);
    // What this thread draws meanwhile changes nothing a worker reads.
    for (size_t i = 1; i < painters; ++i)
        pass.workers->start([&jobs, &p = pixelPainters_[i]] { jobs.work(p); });

    try {
        if (!(banded && drawInBands_ && workers_ && drawInBands(pass)))
            drawInOrder(pass);
    } catch (...) {
        pass.failure.catchCurrent();
    }
    if (pass.workers)
        pass.workers->wait();
    if (pass.failure.happened()) {
        jobs.giveBackUnkept(shapePixels_);
        pass.failure.rethrow();
    }
}

void PagePainter::drawInOrder(Pass& pass)
{
    ShapePixelJobs& jobs = *pass.jobs;
    ShapePixelPainter& mine = pixelPainters_[0];
    for (size_t i = 0; i < pass.shapes.size(); ++i) {
        Shape& s = *pass.shapes[i];
        const ShapeWay& way = pass.ways[i];
        // Until then a worker may be drawing any shape.
        if (way.drawsOthers)
            jobs.finishAll(mine);
        QPoint at = way.at;
        const QImage* pixels = way.pixels;
        if (way.job != ShapePixelJobs::NONE) {
            if (!jobs.finish(way.job, mine))
                return;
            pixels = jobs.keep(way.job, shapePixels_, at);
            stats_.kept += pixels != nullptr;
        }
        if (!pixels) {
            s.draw(pass.target, pass.showDOM);
            continue;
        }
        if (!pixels->isNull())
            page_.context().blit(*pixels, at);
        ++stats_.copied;
    }
}

bool PagePainter::mayDrawInBands(const std::vector<Shape*>& shapes) const
{
    // Unscaled, thin strokes take the rasterizer's hairline way, whose pixels change under a clip.
    if (page_.context().state().transform.type() <= QTransform::TxTranslate)
        return false;
    for (const Shape* s : shapes) {
        const auto recorded = recorded_.find(s);
        if (recorded == recorded_.end() || recorded->second.mirrors || recorded->second.alone)
            return false;
    }
    return true;
}

std::vector<QRect> PagePainter::placeShapes(const Pass& pass) const
{
    std::vector<QRect> rects(pass.shapes.size());
    for (size_t i = 0; i < pass.shapes.size(); ++i) {
        const ShapeWay& way = pass.ways[i];
        if (way.job != ShapePixelJobs::NONE) {
            rects[i] = pass.jobs->boundsOf(way.job);
        } else if (way.pixels) {
            rects[i] = way.pixels->isNull() ? QRect() : QRect(way.at, way.pixels->size());
        } else if (const std::optional<Rect> area = editor_.shapeIndex().areaOf(*pass.shapes[i])) {
            rects[i] = documentToDevice(*area).translated(KeptPage::MARGIN, KeptPage::MARGIN);
        } else {
            rects[i] = page_.image().rect();
        }
    }
    return rects;
}

namespace {

// A group that is not turned and draws nothing of its own draws its members
// one after another, each as it would draw alone: each may be a band's item.
bool drawsOnlyMembers(const Shape& s)
{
    if (typeid(s) != typeid(Group) || !s.visible || s.rotate != 0)
        return false;
    const auto* recording = dynamic_cast<const ShapeRecording*>(s.memoCanvas.get());
    return !s.memoCanvas || (recording && recording->memo.ops.empty());
}

} // namespace

bool PagePainter::drawInBands(Pass& pass)
{
    // The pixels of shapes first, on every thread, then the bands.
    ShapePixelJobs& jobs = *pass.jobs;
    // Chosen before the pixels of shapes are painted, which text may make a little larger.
    const std::vector<QRect> placed = placeShapes(pass);
    std::vector<PageBands::Item> items;
    items.reserve(pass.shapes.size());
    // Where a top-level shape's item is; none for a group drawn as its members.
    std::vector<size_t> itemOf(pass.shapes.size(), ShapePixelJobs::NONE);
    size_t drawnWhole = 0;
    auto addMembers = [&](auto& self, Shape& group) -> void {
        for (const ObjPtr& child : std::vector<ObjPtr>(group.children)) {
            Shape* s = asShape(child.get());
            if (!s) {
                continue;
            } else if (drawsOnlyMembers(*s)) {
                self(self, *s);
            } else {
                const QRect rect = documentToDevice(ShapeIndex::subtreeArea(*s))
                                       .translated(KeptPage::MARGIN, KeptPage::MARGIN);
                items.push_back({ s, nullptr, QPoint(), rect });
                ++drawnWhole;
            }
        }
    };
    for (size_t i = 0; i < pass.shapes.size(); ++i) {
        const ShapeWay& way = pass.ways[i];
        const bool whole = way.job == ShapePixelJobs::NONE && !way.pixels;
        if (whole && drawsOnlyMembers(*pass.shapes[i])) {
            addMembers(addMembers, *pass.shapes[i]);
            continue;
        }
        itemOf[i] = items.size();
        items.push_back({ pass.shapes[i], nullptr, QPoint(), placed[i] });
        drawnWhole += whole;
    }
    // In page-image pixels, as the bands clip.
    const std::optional<QRegion> clip = pass.region
        ? std::optional<QRegion>(pass.region->translated(KeptPage::MARGIN, KeptPage::MARGIN))
        : std::nullopt;
    const QRect rows = clip
        ? clip->boundingRect()
        : QRect(QPoint(0, KeptPage::MARGIN), QSize(page_.image().width(), page_.viewSize().height()));
    std::vector<int> edges;
    if (mayDrawInBands(pass.shapes)) {
        std::vector<QRect> rects(items.size());
        for (size_t k = 0; k < items.size(); ++k)
            rects[k] = items[k].rect;
        edges = PageBands::edges(
            rects, drawnWhole, pixelPainters_.size(), rows.top(), rows.bottom() + 1, page_.image().height());
    }
    if (edges.empty())
        return false;
    jobs.finishAll(pixelPainters_[0]);
    pass.workers->wait();
    for (size_t k = 0; k < jobs.size(); ++k) {
        ShapeWay& way = pass.ways[jobs.shapeOf(k)];
        if (jobs.failed(k))
            return false;
        way.pixels = jobs.keep(k, shapePixels_, way.at);
        way.job = ShapePixelJobs::NONE;
        stats_.kept += way.pixels != nullptr;
    }
    const std::vector<QRect> rects = placeShapes(pass);
    bands_->begin(page_, edges, editor_.canvas, clip ? &*clip : nullptr);
    // Drawn without overlays; none of them shows a badge, so each only lets go of a stale one, here.
    for (size_t i = 0; i < pass.shapes.size(); ++i) {
        const ShapeWay& way = pass.ways[i];
        if (itemOf[i] != ShapePixelJobs::NONE)
            items[itemOf[i]] = { pass.shapes[i], way.pixels, way.at, rects[i] };
        if (!way.pixels)
            eachDrawn(*pass.shapes[i], [](Shape& shape) { shape.finalize(nullptr); });
    }
    for (size_t b = 1; b < bands_->size(); ++b)
        pass.workers->start(
            [this, &items, &pass, b] { bands_->paint(b, items, pass.showDOM, pass.failure); });
    bands_->paint(0, items, pass.showDOM, pass.failure);
    pass.workers->wait();
    for (const ShapeWay& way : pass.ways)
        stats_.copied += way.pixels != nullptr;
    stats_.bands = bands_->size();
    return true;
}

} // namespace brivo
