/*
 * Ties a document store, its current page, the view and the active tool to one backing image that
 * a host shows. Changes to stored objects arrive through the store hooks, which refresh shape
 * outlines and mark the spatial index; transactions and selection changes then ask for a paint.
 * That paint is posted to the event loop and merged with others, while view changes paint directly
 * unless repaintHeld_ is above 0. Loads follow a fixed order: free old leftovers, swap the root,
 * drop recordings and history, choose a page, then free what was replaced after the new page is
 * painted.
 */
#include "engine/editor/Editor.h"

#include "engine/editor/CanvasImage.h"
#include "engine/editor/EditorHost.h"
#include "engine/editor/PagePainter.h"
#include "engine/editor/ShapeIndex.h"
#include "engine/editor/constraints/BuiltinConstraints.h"
#include "engine/editor/tools/Handler.h"
#include "engine/model/Constants.h"
#include "engine/model/Geometry.h"
#include "engine/model/JsonWriter.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/operations/ConstraintResolution.h"
#include "engine/model/shapes/Doc.h"
#include "engine/model/shapes/Page.h"
#include "engine/render/QPainterContext2D.h"
#include "engine/render/ThemeColorVariables.h"
#include "engine/render/shapes/ShapeRecording.h"
#include "engine/render/text/QtFontMetrics.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <utility>

namespace brivo {

namespace {

// A function-local static, so it exists from the first call on and is shared by the whole process.
// An Editor reads it while being constructed, so an override has to be set before that.
std::optional<std::string>& platformOverride()
{
    static std::optional<std::string> value;
    return value;
}

// No -0 and nothing that is not finite reaches the page's view fields.
double clean(double v)
{
    // Adding positive zero turns -0 into +0 and leaves other numbers as they are. Callers deal
    // with NaN and infinity themselves.
    return v + 0.0;
}

// Infinity ends at 10 and negative values at 0.1; callers must rule out NaN first, because
// clamping cannot order it.
double clampScale(double s)
{
    return std::clamp(s, 0.1, 10.0);
}

// The remainder with the sign of the dividend.
double jsMod(double a, double b)
{
    return std::fmod(a, b);
}

} // namespace

// Members are built in the order the header declares them, so the backing context exists before
// the canvas that takes its pointer. The store hooks use the selection, render target and index,
// which are built after the store, so no object may enter the store before the body runs. A
// missing host or a ratio that is not positive gives ratio 1.
Editor::Editor(EditorHost* host, EditorOptions givenOptions, std::vector<EditorPlugin> givenPlugins)
    : options(std::move(givenOptions))
    , host_(host)
    , backingContext_(std::make_unique<QPainterContext2D>(backing_))
    , canvas(backingContext_.get(), host && host->devicePixelRatio() > 0 ? host->devicePixelRatio() : 1,
          host && host->devicePixelRatio() > 0 ? host->devicePixelRatio() : 1)
    , store(shapeInstantiator(),
          StoreOptions { [this](Obj& o) { onObjInitialize(o); }, [this](Obj& o) { onObjFinalize(o); },
              [this](Obj& o) { onObjUpdate(o); } })
    , transform(store)
    , clipboard(store)
    , selection(*this)
    , factory(*this)
    , actions(*this)
    , keymap(*this)
    , autoScroller(*this)
    , input(*this)
    , platform_(detectPlatform())
    , renderTarget_(canvas)
    , measureRecording_(std::make_unique<ShapeRecording>())
    , index_(std::make_unique<ShapeIndex>(store))
    , painter_(std::make_unique<PagePainter>(*this))
{
    // Once per process, before the first document: the shape types and the
    // document format, and the constraints documents name.
    installDocumentFormat();
    constraints::ensureBuiltinConstraints();
    // Ready before the first text a document shows.
    textLayout::prepareFontsAhead();

    // Of two plugins with the same id, the later one replaces the earlier.
    for (EditorPlugin& plugin : givenPlugins)
        plugins_[plugin.id] = std::move(plugin);
    // overlayBounds reads this tracking; repaint resets it between the page and its overlays.
    backingContext_->setTrackPainted(true);
    autoScroller.setEnabled(options.allowAutoScroll);

    // The selection as it was before an undo or redo took some of its shapes off the page;
    // any other change of the selection forgets it.
    struct SetAside {
        // Empty while no undo or redo has taken selected shapes away.
        std::vector<ShapePtr> shapes;
        // True while afterHistory itself changes the selection, so that the listener below does
        // not take it for the user's choice.
        bool ours = false;
    };
    // Shared ownership, because the listeners that use it outlive this constructor.
    auto aside = std::make_shared<SetAside>();
    selection.onChange.addListener([this, aside](const std::vector<ShapePtr>&) {
        if (!aside->ours)
            aside->shapes.clear();
        requestRepaint();
    });
    transform.onTransaction.addListener([this](const Transaction&) { requestRepaint(); });
    auto afterHistory = [this, aside](const Action&) {
        // Shapes off the page are neither drawn as selected nor reached by the next edit; the
        // ones a redo or undo brings back are selected again while the user chose nothing else.
        std::vector<ShapePtr> from = aside->shapes.empty() ? selection.getShapes() : aside->shapes;
        // With A and B selected, an undo that removes B selects A and sets {A, B} aside. A redo
        // that brings B back starts from {A, B}, keeps both, selects both and leaves nothing set
        // aside.
        std::vector<ShapePtr> kept;
        for (const ShapePtr& s : from)
            if (store.has(*s))
                kept.push_back(s);
        // An unchanged selection is not set again.
        if (kept != selection.getShapes()) {
            aside->ours = true;
            selection.select(kept);
            aside->ours = false;
        }
        aside->shapes = kept.size() < from.size() ? std::move(from) : std::vector<ShapePtr> {};
        if (activeHandler_)
            activeHandler_->onActionPerformed(*this);
        // The undone or redone action may have added or removed pages, including the current one.
        checkCurrentPage();
        requestRepaint();
    };
    transform.onUndo.addListener(afterHistory);
    transform.onRedo.addListener(afterHistory);
    transform.onAction.addListener([this](const Action&) {
        if (activeHandler_)
            activeHandler_->onActionPerformed(*this);
        checkCurrentPage();
    });

    // The map holds plain pointers, so options.handlers must keep its handlers alive and in place
    // for as long as the editor uses them.
    for (const auto& handler : options.handlers)
        handlers_[handler->id] = handler.get();
    if (options.defaultHandlerId.empty() && !options.handlers.empty())
        options.defaultHandlerId = options.handlers.front()->id;

    canvas.colorVariables = ThemeColorVariables::light();
    // Done before plugins or onReady can load a document, since onObjInitialize hands this target
    // to each entering shape.
    renderTarget_.bind(*measureRecording_);

    keymap.bind(options.keymap);

    // Plugins start in the order of their ids, not in the order given, because the map is sorted.
    // Handlers and key map are already in place for them.
    for (auto& [id, plugin] : plugins_) {
        if (plugin.activate)
            plugin.activate(*this);
    }
    // Last, so the callback sees an editor whose plugins are active.
    if (options.onReady)
        options.onReady(*this);
}

Editor::~Editor()
{
    // Pairs with prepareFontsAhead in the constructor: font preparation must not still be running
    // when the editor goes.
    textLayout::waitForFontsAhead();
    // Old pages and actions go while the members they might reach still exist.
    freeRetired();
    // Shapes must not call back into a half-destroyed editor.
    store.options = {};
}

// Takes over a reference so that the object's destruction can wait for freeRetired. A
// shared_ptr<void> still destroys the object as its real type.
void Editor::retire(std::shared_ptr<void> leftover)
{
    if (leftover)
        retired_.push_back(std::move(leftover));
}

void Editor::retireHistory()
{
    // Popping empties both stacks now, while the actions and the shapes they hold stay alive in
    // retired_.
    for (auto* history : { &transform.undoHistory, &transform.redoHistory }) {
        while (!history->isEmpty())
            retire(history->pop());
    }
    retire(std::move(transform.action));
    transform.action.reset();
}

void Editor::freeRetiredLater()
{
    // One queued call is enough: whatever is retired before it runs is freed along with it.
    if (retired_.empty() || retiredFreeQueued_)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    // Without an event loop on this thread a queued call might not run, so the leftovers are freed
    // at once.
    if (!app || QThread::currentThread() != app->thread()) {
        freeRetired();
        return;
    }
    // The timer is tied to this object, so destroying the editor cancels a call that would use a
    // dead pointer.
    if (!retiredContext_)
        retiredContext_ = std::make_unique<QObject>();
    retiredFreeQueued_ = true;
    // Queued after the repaint that shows the new page.
    QTimer::singleShot(0, retiredContext_.get(), [this] {
        retiredFreeQueued_ = false;
        freeRetired();
    });
}

void Editor::freeRetired()
{
    // The list is emptied before the destructors run, so one that retires something more adds to
    // retired_ and not to the vector being destroyed.
    std::vector<std::shared_ptr<void>> leftovers;
    leftovers.swap(retired_);
}

const EditorPlugin* Editor::getPlugin(const std::string& id) const
{
    // Map nodes do not move, so the returned pointer stays good until that plugin is erased.
    auto it = plugins_.find(id);
    return it == plugins_.end() ? nullptr : &it->second;
}

void Editor::deactivatePlugins()
{
    for (auto& [id, plugin] : plugins_) {
        if (plugin.deactivate)
            plugin.deactivate(*this);
    }
}

void Editor::setEnabled(bool value)
{
    enabled_ = value;
    if (host_)
        host_->setCanvasOpacity(value ? 1 : 0.5);
}

// Store hooks. Entering and changed shapes get their outline and area at
// once (hit tests and the index need them); their drawing is recorded when
// they next meet the view. A page's own change (a child added or removed)
// records nothing: its children did not change.
void Editor::onObjInitialize(Obj& obj)
{
    Shape* shape = asShape(&obj);
    if (!shape)
        return;
    // Order matters: the shape gets its render target first, then its outline, and only then is it
    // marked for the index, which needs the outline.
    shape->initialze(&renderTarget_);
    selection.shapeChanged();
    // The exact type: a failing dynamic_cast for each entering shape is slow.
    if (typeid(*shape) != typeid(Page))
        shape->update(nullptr);
    index_->markChanged(obj);
}

void Editor::onObjFinalize(Obj& obj)
{
    Shape* shape = asShape(&obj);
    if (!shape)
        return;
    shape->finalize(&renderTarget_);
    selection.shapeChanged();
    index_->markChanged(obj);
}

void Editor::onObjUpdate(Obj& obj)
{
    Shape* shape = asShape(&obj);
    if (!shape)
        return;
    selection.shapeChanged();
    if (typeid(*shape) != typeid(Page))
        shape->update(nullptr);
    index_->markChanged(obj);
}

std::vector<std::shared_ptr<Page>> Editor::getPages() const
{
    std::vector<std::shared_ptr<Page>> pages;
    if (!store.root)
        return pages;
    for (const ObjPtr& child : store.root->children) {
        // Children of the root that are not pages are skipped, and document order is kept.
        if (auto page = std::dynamic_pointer_cast<Page>(child))
            pages.push_back(page);
    }
    return pages;
}

void Editor::setCurrentPage(Page* page)
{
    // self() gives a pointer that shares the page's existing ownership; a new shared_ptr made from
    // the raw pointer would free the page twice.
    setCurrentPage(page ? std::static_pointer_cast<Page>(page->self()) : nullptr);
}

void Editor::setCurrentPage(const std::shared_ptr<Page>& page)
{
    // Choosing the page already shown neither paints nor emits an event.
    if (page == currentPage_)
        return;
    if (currentPage_) {
        // A page that left the store had its shapes finalized as they left.
        if (store.has(*currentPage_))
            currentPage_->finalize(&renderTarget_);
        else
            retire(currentPage_);
        selection.deselectAll();
    }
    currentPage_ = page;
    // The pixels the painter kept belong to the page being left.
    painter_->invalidate();
    if (page) {
        // The page is drawn once, at its own origin and scale.
        struct Hold {
            // Counts the hold down when the block ends, even if a scroll or zoom listener throws,
            // so later repaints are not blocked.
            int& held;
            explicit Hold(int& h)
                : held(++h)
            { }
            ~Hold() { --held; }
        } hold(repaintHeld_);
        if (page->pageOrigin) {
            setOrigin((*page->pageOrigin)[0], (*page->pageOrigin)[1]);
        } else {
            // Centred at its own scale, not at the last page's; the zoom is announced after.
            if (!std::isnan(page->pageScale))
                canvas.scale = clean(clampScale(page->pageScale));
            scrollToCenter();
            // Also gives the page an origin when setOrigin refused a point that is not finite.
            page->pageOrigin = canvas.origin;
        }
        // Writes the clamped scale back to the page and emits onZoom. A page whose scale is NaN
        // keeps the scale the canvas already has.
        setScale(page->pageScale);
    }
    // The hold ended with the block above, so this is the one paint of the switch. Listeners of
    // onCurrentPageChange run after it.
    repaint();
    onCurrentPageChange.emit(page.get());
    freeRetiredLater();
}

// Called after edits, undo, redo and setDoc. It does nothing while the current page is in the
// store; otherwise the first page takes its place.
void Editor::checkCurrentPage()
{
    if (currentPage_ && store.has(*currentPage_))
        return;
    const auto pages = getPages();
    if (!currentPage_ && pages.empty())
        return;
    // Edits never go to a page that is not saved: with no page left there is no current page.
    setCurrentPage(pages.empty() ? nullptr : pages.front());
}

void Editor::focus()
{
    if (host_)
        host_->focusCanvas();
}

void Editor::setDarkMode(bool value)
{
    const ColorVariables& colors = value ? ThemeColorVariables::dark() : ThemeColorVariables::light();
    // Settings changes of every kind pass the theme along again.
    if (value == darkMode_ && canvas.colorVariables == colors)
        return;
    darkMode_ = value;
    canvas.colorVariables = colors;
    // Recordings are recoloured, not dropped, so shapes need not be recorded again for a theme
    // change.
    painter_->recolorRecordings();
    repaint();
}

void Editor::update()
{
    // Recorded again as each shape next meets the view.
    painter_->forgetRecordings();
}

void Editor::setGridSize(const Point& size)
{
    // Any size is stored; drawPageAndGrid draws no grid unless both sides are above 0.
    gridSize_ = size;
    repaint();
}

void Editor::setShowGrid(bool value)
{
    showGrid_ = value;
    repaint();
}

void Editor::fit()
{
    const Point size = host_ ? host_->parentSize() : Point { 0, 0 };
    setSize(size[0], size[1]);
}

void Editor::resizeBacking(int width, int height)
{
    // The painter has to leave the old image before it is replaced, and starts again on the new
    // one.
    backingContext_->end();
    backing_ = transparentCanvasImage(QSize(width, height));
    backingContext_->begin(backing_);
}

void Editor::setSize(double w, double h)
{
    if (!std::isfinite(w) || w < 0)
        w = 0;
    if (!std::isfinite(h) || h < 0)
        h = 0;
    // Rounded down to whole canvas pixels: a width of 100.5 at ratio 1.5 is 150.75 and becomes
    // 150.
    int width = int(std::floor(w * canvas.ratio));
    int height = int(std::floor(h * canvas.ratio));
    // One empty side empties both, so the backing image is either usable or has no pixels.
    if (width <= 0 || height <= 0)
        width = height = 0;
    // At the size it has, the image keeps its pixels: nothing drawn on them moved.
    const bool resized = QSize(width, height) != backing_.size();
    if (resized)
        resizeBacking(width, height);
    // Told even when the pixel size stays the same, since the CSS size can differ: 100.3 and 100.6
    // at ratio 1 both give 100 pixels.
    if (host_)
        host_->setCanvasSize(w, h);
    if (resized)
        repaint();
}

void Editor::setOrigin(double x, double y)
{
    // One coordinate that is not finite rejects the pair, so the canvas and the page keep their
    // last good origin.
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    canvas.origin = { clean(x), clean(y) };
    if (currentPage_) {
        // The page remembers its origin, which setCurrentPage restores on return.
        currentPage_->pageOrigin = canvas.origin;
        repaint();
    }
    onScroll.emit(canvas.origin);
}

void Editor::moveOrigin(double dx, double dy)
{
    setOrigin(canvas.origin[0] + dx, canvas.origin[1] + dy);
}

void Editor::setScale(double scale)
{
    // NaN leaves the scale alone and emits nothing; infinity passes and is clamped to 10.
    if (std::isnan(scale))
        return;
    const double s = clean(clampScale(scale));
    canvas.scale = s;
    if (currentPage_) {
        currentPage_->pageScale = s;
        repaint();
    }
    onZoom.emit(s);
}

Point Editor::getCenter() const
{
    return canvas.globalCoordTransformRev({ backing_.width() / 2.0, backing_.height() / 2.0 });
}

Rect Editor::getBoundingRect() const
{
    return { canvas.globalCoordTransformRev({ 0, 0 }),
        canvas.globalCoordTransformRev({ double(backing_.width()), double(backing_.height()) }) };
}

Rect Editor::pageRect(const Page& page) const
{
    // A sized page spans its size from the document origin; one without a size is measured by its
    // viewport.
    if (page.size)
        return { Point { 0, 0 }, *page.size };
    return page.getViewport();
}

void Editor::scrollCenterTo(std::optional<Point> point)
{
    if (!currentPage_)
        return;
    const Point p = point ? *point : geometry::center(pageRect(*currentPage_));
    // Canvas pixels become CSS pixels, then document units. With 1600 pixels, ratio 2 and scale 2,
    // that is 800, then 400. To centre x = 500, the left edge lies at 500 - 200 = 300, so the
    // origin is -300.
    const double vw = roundHalfUp(backing_.width() / canvas.ratio) / canvas.scale;
    const double vh = roundHalfUp(backing_.height() / canvas.ratio) / canvas.scale;
    setOrigin(-roundHalfUp(p[0] - vw / 2), -roundHalfUp(p[1] - vh / 2));
}

void Editor::scrollToCenter()
{
    if (!currentPage_)
        return;
    scrollCenterTo(geometry::center(pageRect(*currentPage_)));
}

void Editor::zoom(double scale)
{
    // Read before the scale changes, because setScale keeps the origin and so moves the document
    // point in the middle of the view.
    const Point center = getCenter();
    changeView([&] {
        setScale(scale);
        scrollCenterTo(center);
    });
}

void Editor::changeView(const std::function<void()>& change)
{
    // Each half of a view change alone would paint a whole frame the screen never shows.
    ++repaintHeld_;
    try {
        change();
    } catch (...) {
        // After a throw the hold is released without painting.
        --repaintHeld_;
        throw;
    }
    --repaintHeld_;
    repaint();
}

void Editor::fitToScreen(double scaleAdjust, double maxScale)
{
    if (!currentPage_)
        return;
    const Rect r = pageRect(*currentPage_);
    const double cssW = roundHalfUp(backing_.width() / canvas.ratio);
    const double cssH = roundHalfUp(backing_.height() / canvas.ratio);
    const double w = r[1][0] - r[0][0], h = r[1][1] - r[0][1];
    // The smaller ratio wins, with maxScale as the upper limit. An 800 by 600 view and a 1000 by
    // 500 page give min(1, 0.8, 1.2) = 0.8, and a scaleAdjust of 0.9 makes it 0.72. An empty side
    // sets no limit, which also avoids dividing by zero.
    double s = maxScale;
    if (w > 0)
        s = std::min(s, cssW / w);
    if (h > 0)
        s = std::min(s, cssH / h);
    changeView([&] {
        setScale(s * scaleAdjust);
        scrollCenterTo(geometry::center(r));
    });
}

Handler* Editor::getHandler(const std::string& id) const
{
    auto it = handlers_.find(id);
    return it == handlers_.end() ? nullptr : it->second;
}

void Editor::activateHandler(const std::string& id)
{
    Handler* handler = getHandler(id);
    // An unknown id keeps the present tool, and activating the active tool again does not restart
    // it.
    if (!handler || handler == activeHandler_)
        return;
    if (activeHandler_)
        activeHandler_->deactivate(*this);
    // Set between the two calls, so the old tool is still the active one during its deactivate and
    // the new one already is during its activate.
    activeHandler_ = handler;
    handler->activate(*this);
    onActiveHandlerChange.emit(handler->id);
}

void Editor::activateDefaultHandler()
{
    if (!options.defaultHandlerId.empty())
        activateHandler(options.defaultHandlerId);
}

void Editor::setActiveHandlerLock(bool lock)
{
    if (activeHandlerLock_ == lock)
        return;
    activeHandlerLock_ = lock;
    onActiveHandlerLockChange.emit(lock);
}

void Editor::repaint(bool withSelection)
{
    // A held repaint is dropped, not remembered; whoever holds it must call repaint after
    // releasing.
    if (repaintHeld_ > 0)
        return;
    // This frame is the one asked for: it shows everything done so far.
    repaintPending_ = false;
    ++paints_;
    // Restores the earlier value instead of false: when a listener repaints from inside a paint,
    // the inner paint's end must not mark the outer one as finished.
    struct Painting {
        bool& on;
        bool was;
        explicit Painting(bool& flag)
            : on(flag)
            , was(std::exchange(flag, true))
        { }
        ~Painting() { on = was; }
    } painting(painting_);
    // Without pixels the tool and the onRepaint listeners still run, so code that depends on them
    // works without a view size. The host is not told, as there is nothing to show.
    if (backing_.isNull()) {
        if (currentPage_ && withSelection)
            drawSelection();
        if (currentPage_)
            onRepaint.emit({});
        return;
    }
    painter_->paint(backing_);
    // Cleared after the page and before the overlays, so overlayBounds covers what was drawn over
    // the page and not the page itself.
    backingContext_->clearPainted();
    if (currentPage_) {
        if (withSelection)
            drawSelection();
        onRepaint.emit({});
    }
    // Comes after the onRepaint listeners, so what they draw is part of the frame shown.
    showBacking();
}

void Editor::requestRepaint()
{
    if (repaintHeld_ > 0)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    // Posting needs a host and the application's own thread; otherwise the paint happens within
    // this call.
    if (!host_ || !app || QThread::currentThread() != app->thread()) {
        repaint();
        return;
    }
    // Pending and queued are separate: a direct repaint clears pending while the posted call is
    // still on its way, and that call then finds nothing to do.
    repaintPending_ = true;
    if (repaintQueued_)
        return;
    // Destroyed with the editor, which also drops a call still waiting in the queue.
    if (!repaintContext_)
        repaintContext_ = std::make_unique<QObject>();
    repaintQueued_ = true;
    // Posted, it runs before the loop waits or paints the window again.
    QMetaObject::invokeMethod(
        repaintContext_.get(),
        [this] {
            // Cleared before painting, so a request made by a paint listener can post the next
            // call.
            repaintQueued_ = false;
            flushRepaint();
        },
        Qt::QueuedConnection);
}

void Editor::flushRepaint()
{
    if (repaintPending_)
        repaint();
}

void Editor::flushPending() const
{
    // Whoever looks at what was painted sees the edits made so far; what the listeners of a
    // paint ask for comes after it.
    if (repaintPending_ && !painting_)
        const_cast<Editor*>(this)->repaint();
}

const QImage& Editor::backingImage() const
{
    // The reference is to the live image: later paints and resizes show through it, so a caller
    // that needs this frame must copy it.
    flushPending();
    return backing_;
}

void Editor::repaintAll()
{
    painter_->invalidate();
    repaint();
}

QRect Editor::overlayBounds() const
{
    flushPending();
    return backingContext_->painted();
}

QImage* Editor::overlayPixels()
{
    // Direct pixel access makes sense just while the canvas draws through the backing context and
    // that context is active on the image.
    if (backing_.isNull() || canvas.context != backingContext_.get() || !backingContext_->isActive())
        return nullptr;
    return &backing_;
}

ShapeCanvas* Editor::measureCanvas()
{
    return measureRecording_.get();
}

void Editor::resolveConstraints(Transaction& tx, const ObjPtr& page)
{
    operations::resolveAllConstraints(tx, page, measureCanvas());
}

const PagePainterStats& Editor::painterStats() const
{
    flushPending();
    return painter_->stats();
}

void Editor::showBacking()
{
    if (host_)
        host_->canvasChanged();
}

std::string Editor::backgroundColor() const
{
    // For a sized page this is the colour around the page, as drawPageAndGrid fills the page
    // itself with the canvas colour. Without a size the canvas colour covers the whole view.
    const bool sized = currentPage_ && currentPage_->size;
    if (sized)
        return options.blankColor.empty() ? std::string(Color::BLANK) : options.blankColor;
    return options.canvasColor.empty() ? std::string(Color::CANVAS) : options.canvasColor;
}

void Editor::clearBackground(Canvas& c)
{
    const std::string color = backgroundColor();
    Context2D& ctx = *c.context;
    ctx.save();
    // With the transform reset and alpha at 1, the fill reaches each device pixel whatever the
    // context was set to; save and restore keep those settings for the caller.
    ctx.resetTransform();
    ctx.setGlobalAlpha(1);
    ctx.setFillStyle(c.resolveColor(color));
    ctx.fillRect(0, 0, backing_.width(), backing_.height());
    ctx.restore();
}

// Painted from back to front: page fill, grid, then border, so that grid lines do not cover the
// page's edge.
void Editor::drawPageAndGrid(Canvas& c)
{
    if (!currentPage_)
        return;
    const Page& page = *currentPage_;
    c.save();
    c.globalTransform();
    // Both the context and the canvas's own drawing state are saved; they are restored in reverse
    // order at the end.
    c.storeState();
    c.setRoughness(0);
    c.setAlpha(1);
    c.setFillStyle(FillStyle::SOLID);
    c.setStrokePattern({});
    const std::string canvasColor
        = options.canvasColor.empty() ? std::string(Color::CANVAS) : options.canvasColor;
    if (page.size) {
        c.setFillColor(canvasColor);
        c.fillRect(0, 0, (*page.size)[0], (*page.size)[1]);
    }
    if (showGrid_ && gridSize_[0] > 0 && gridSize_[1] > 0) {
        // The view's corners in document units, since the grid is drawn under the global
        // transform.
        const Point d = c.globalCoordTransformRev({ 0, 0 });
        const Point f = c.globalCoordTransformRev({ double(backing_.width()), double(backing_.height()) });
        // Line width in document units: at scale 0.25 it is 4, which shows as one canvas pixel. It
        // does not go below 1, so lines grow thicker when zoomed in.
        const double p = std::max(roundHalfUp(1 / c.scale), 1.0);
        const std::string gridColor
            = options.gridColor.empty() ? std::string(Color::GRID) : options.gridColor;
        c.setStrokeColor(gridColor);
        auto lines = [&](double sx, double sy) {
            // A line budget keeps a tiny grid size from drawing millions of lines.
            const double nx = std::floor((f[0] - d[0]) / sx), ny = std::floor((f[1] - d[1]) / sy);
            // Written as a negated range test so that NaN fails it too, before the counts are cast
            // to int.
            if (!(nx >= 0 && nx < 20000 && ny >= 0 && ny < 20000))
                return;
            for (int k = 0; k <= int(nx); ++k) {
                // Subtracting the remainder puts lines on multiples of the step. With step 32, a
                // left edge at 5 starts at 0, just outside the view; an edge at -5 has remainder
                // -5 and also starts at 0.
                const double x = d[0] + k * sx - jsMod(d[0], sx);
                c.line(x, d[1], x, f[1]);
            }
            for (int k = 0; k <= int(ny); ++k) {
                const double y = d[1] + k * sy - jsMod(d[1], sy);
                c.line(d[0], y, f[0], y);
            }
        };
        if (c.scale >= 0.5) {
            c.setStrokeWidth(p);
            c.setStrokePattern({ 4, 4 });
            lines(gridSize_[0] * 4, gridSize_[1] * 4);
        }
        c.setStrokeWidth(p * 1.5);
        c.setStrokePattern({});
        lines(gridSize_[0] * 16, gridSize_[1] * 16);
    }
    if (page.size) {
        c.setStrokeColor(std::string(Color::BORDER));
        // Dividing by the scale keeps the border equally thin at each zoom.
        c.setStrokeWidth(1 / c.scale);
        c.setStrokePattern({});
        c.strokeRect(0, 0, (*page.size)[0], (*page.size)[1]);
    }
    c.restoreState();
    c.restore();
}

void Editor::drawSelection()
{
    if (activeHandler_)
        activeHandler_->drawSelection(*this);
}

void Editor::setCursor(std::string_view css, double angle)
{
    std::string text(css);
    // The first placeholder is replaced by the angle; a cursor without one ignores the angle.
    const auto at = text.find(Cursor::ANGLE_PLACEHOLDER);
    if (at != std::string::npos)
        text.replace(at, Cursor::ANGLE_PLACEHOLDER.size(), jsNumberText(angle));
    cursor_ = text;
    if (host_)
        host_->setCanvasCursor(cursor_);
}

Doc* Editor::getDoc() const
{
    return dynamic_cast<Doc*>(store.root.get());
}

void Editor::setDoc(const ObjPtr& doc)
{
    // Leftovers of the previous replacement go first, so two replaced documents do not pile up in
    // memory. Unlike newDoc and the loads, this keeps the undo history.
    freeRetired();
    index_->reset();
    painter_->forgetRecordings();
    store.setRoot(doc);
    checkCurrentPage();
    freeRetiredLater();
}

std::shared_ptr<Doc> Editor::newDoc()
{
    freeRetired();
    std::shared_ptr<Doc> doc = newDocument();
    selection.deselectAll();
    index_->reset();
    painter_->forgetRecordings();
    store.setRoot(doc);
    retireHistory();
    // Relies on a new document having at least one child.
    setCurrentPage(std::dynamic_pointer_cast<Page>(doc->children.front()));
    return doc;
}

void Editor::loadFromJSON(const Json& json)
{
    if (json.is_null())
        return;
    freeRetired();
    selection.deselectAll();
    // Nothing is marked for the index while the old document leaves and the new one enters.
    index_->reset();
    // If this throws, afterLoad is skipped, so the undo history and current page are not replaced.
    store.fromJSON(json);
    afterLoad();
}

void Editor::loadFromText(std::string_view text)
{
    freeRetired();
    selection.deselectAll();
    index_->reset();
    loadDocumentText(store, text);
    afterLoad();
}

void Editor::adoptDoc(const ObjPtr& root)
{
    if (!root)
        return;
    freeRetired();
    selection.deselectAll();
    index_->reset();
    store.setRoot(root);
    afterLoad();
}

void Editor::afterLoad()
{
    index_->reset();
    painter_->forgetRecordings();
    // The old actions refer to objects of the replaced document, so they must not be undone in the
    // new one.
    retireHistory();
    std::shared_ptr<Page> first;
    // Just the first child is considered here; if it is not a page, no page of the new document
    // becomes current.
    if (store.root && !store.root->children.empty())
        first = std::dynamic_pointer_cast<Page>(store.root->children.front());
    // A document without pages leaves no current page, so nothing is edited unsaved.
    if (first || (currentPage_ && !store.has(*currentPage_)))
        setCurrentPage(first);
    else
        repaint();
    freeRetiredLater();
}

Json Editor::saveToJSON() const
{
    return store.root ? store.toJSON() : Json(nullptr);
}

ShapePtr Editor::getShapeAt(const Point& point, const std::vector<const Shape*>& exclude, bool force)
{
    if (!currentPage_)
        return nullptr;
    // Lines are hit within a threshold of their stroke.
    const double m = LINE_SELECTION_THRESHOLD * canvas.px + 1;
    const Rect probe { Point { point[0] - m, point[1] - m }, Point { point[0] + m, point[1] + m } };
    const std::vector<Shape*> candidates = index_->query(*currentPage_, probe);
    // Candidates come in paint order, so walking backwards tries the topmost first.
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        ShapePtr hit = (*it)->getShapeAt(canvas.px, point, exclude, force);
        // The hit can be a descendant of the candidate, so it is checked against the exclusions
        // itself; an excluded hit lets the search go on below.
        if (hit && std::find(exclude.begin(), exclude.end(), hit.get()) == exclude.end())
            return hit;
    }
    return nullptr;
}

std::vector<ShapePtr> Editor::getShapesInRect(const Rect& rect)
{
    std::vector<ShapePtr> out;
    if (!currentPage_)
        return out;
    for (Shape* s : index_->query(*currentPage_, rect))
        out.push_back(std::static_pointer_cast<Shape>(s->self()));
    return out;
}

std::string Editor::detectPlatform()
{
    // An override wins over the platform built for.
    if (platformOverride())
        return *platformOverride();
#if defined(Q_OS_MACOS) || defined(__APPLE__)
    return "darwin";
#elif defined(Q_OS_WIN) || defined(_WIN32)
    return "win32";
#elif defined(Q_OS_LINUX) || defined(__linux__)
    return "linux";
#else
    return "unknown";
#endif
}

void Editor::overridePlatform(std::optional<std::string> value)
{
    // No value removes the override. Editors already built keep the platform they detected.
    platformOverride() = std::move(value);
}

} // namespace brivo
