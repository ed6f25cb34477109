#pragma once

// The engine's interactive object: it owns the document store, the undo
// transform, the selection, the clipboard, the shape factory, the editing
// actions, the key map, the auto-scroller and the tools; holds the view
// (origin and scale) and the current page; paints the page with its grid
// and the active tool's selection into its backing image; and reports what
// happens through its events.
//
// Repaint cost follows what is on screen: shapes are found through a
// spatial index, recorded when they first meet the view, and the painted
// page is kept as pixels between frames (see PagePainter).

#include "engine/editor/Actions.h"
#include "engine/editor/AutoScroller.h"
#include "engine/editor/ClipboardManager.h"
#include "engine/editor/EditorInput.h"
#include "engine/editor/EditorOptions.h"
#include "engine/editor/KeyEvent.h"
#include "engine/editor/KeymapManager.h"
#include "engine/editor/SelectionManager.h"
#include "engine/editor/ShapeFactory.h"
#include "engine/model/EventEmitter.h"
#include "engine/model/Store.h"
#include "engine/model/Transform.h"
#include "engine/model/shapes/Shape.h"
#include "engine/render/Canvas.h"
#include "engine/render/CanvasPointerEvent.h"
#include "engine/render/shapes/CanvasShapeTarget.h"

#include <QImage>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class QMimeData;
class QObject;

namespace brivo {

class Controller;
class Doc;
class EditorHost;
class Handler;
class Page;
class Transaction;
class PagePainter;
struct PagePainterStats;
class QPainterContext2D;
class ShapeIndex;
class ShapeRecording;

struct DblClickEvent {
    ShapePtr shape; // the shape under the point, or null
    Point point; // document point
};

struct DragEvent {
    Controller* controller = nullptr; // null for the Select tool's rubber band
    Point dragPoint;
};

struct FileDropEvent {
    CanvasPointerEvent event; // the drop point in canvas pixels
    // Valid only while the listeners run: copy what is needed.
    const QMimeData* dataTransfer = nullptr;
    QObject* originalEvent = nullptr;
};

using RepaintEvent = std::monostate;

class Editor {
public:
    // host may be null (no screen: tests, benchmarks, previews).
    explicit Editor(
        EditorHost* host = nullptr, EditorOptions options = {}, std::vector<EditorPlugin> plugins = {});
    ~Editor();
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    EditorOptions options;

    EventEmitter<Page*> onCurrentPageChange;
    EventEmitter<std::string> onActiveHandlerChange;
    EventEmitter<bool> onActiveHandlerLockChange;
    EventEmitter<double> onZoom;
    EventEmitter<Point> onScroll;
    EventEmitter<CanvasPointerEvent> onPointerDown;
    EventEmitter<CanvasPointerEvent> onPointerMove;
    EventEmitter<CanvasPointerEvent> onPointerUp;
    EventEmitter<DblClickEvent> onDblClick;
    EventEmitter<KeyEvent> onKeyDown;
    EventEmitter<KeyEvent> onKeyUp;
    EventEmitter<DragEvent> onDragStart;
    EventEmitter<DragEvent> onDrag;
    EventEmitter<DragEvent> onDragEnd;
    EventEmitter<FileDropEvent> onFileDrop;
    EventEmitter<RepaintEvent> onRepaint;
    // Something pasted, dropped or chosen was refused; the text says why, for a person.
    EventEmitter<std::string> onRefusal;

private:
    // The backing image and its painter come before the canvas that draws on them.
    EditorHost* host_;
    QImage backing_;
    std::unique_ptr<QPainterContext2D> backingContext_;

public:
    // View origin, scale and pixel ratio; the drawing layer of everything on screen.
    Canvas canvas;
    Store store;
    Transform transform;
    ClipboardManager clipboard;
    SelectionManager selection;
    ShapeFactory factory;
    Actions actions;
    KeymapManager keymap;
    AutoScroller autoScroller;
    // The canvas's input and its pointer, touch and key state.
    EditorInput input;

    // plugins
    const EditorPlugin* getPlugin(const std::string& id) const;
    void deactivatePlugins();

    // "darwin", "win32", "linux" or "unknown", detected at construction.
    const std::string& getPlatform() const { return platform_; }

    bool getEnabled() const { return enabled_; }
    void setEnabled(bool value);

    // pages
    std::vector<std::shared_ptr<Page>> getPages() const;
    Page* getCurrentPage() const { return currentPage_.get(); }
    std::shared_ptr<Page> getCurrentPagePtr() const { return currentPage_; }
    void setCurrentPage(const std::shared_ptr<Page>& page);
    void setCurrentPage(Page* page);
    void checkCurrentPage();

    void focus();

    bool getDarkMode() const { return darkMode_; }
    void setDarkMode(bool value);
    // Records every shape's drawing again.
    void update();

    Point getGridSize() const { return gridSize_; }
    void setGridSize(const Point& size);
    bool getShowGrid() const { return showGrid_; }
    void setShowGrid(bool value);
    // Plain flags read by the snappers; no repaint.
    bool getSnapToGrid() const { return snapToGrid_; }
    void setSnapToGrid(bool value) { snapToGrid_ = value; }
    bool getSnapToObjects() const { return snapToObjects_; }
    void setSnapToObjects(bool value) { snapToObjects_ = value; }

    // view
    void fit();
    // Backing image size in canvas pixels.
    Point getSize() const { return { double(backing_.width()), double(backing_.height()) }; }
    // w and h in CSS pixels.
    void setSize(double w, double h);
    Point getOrigin() const { return canvas.origin; }
    void setOrigin(double x, double y);
    void moveOrigin(double dx, double dy);
    void scroll(double dx, double dy) { moveOrigin(dx, dy); }
    double getScale() const { return canvas.scale; }
    void setScale(double scale);
    void zoom(double scale = 1);
    // Runs a change of the view (scale and origin together) and paints once, after it.
    void changeView(const std::function<void()>& change);
    void fitToScreen(double scaleAdjust = 1, double maxScale = 1);
    void scrollCenterTo(std::optional<Point> point = std::nullopt);
    void scrollToCenter();
    Point getCenter() const;
    // The visible document rectangle.
    Rect getBoundingRect() const;

    // tools
    Handler* getActiveHandler() const { return activeHandler_; }
    // The tool registered under id, or null.
    Handler* getHandler(const std::string& id) const;
    void activateHandler(const std::string& id);
    void activateDefaultHandler();
    bool getActiveHandlerLock() const { return activeHandlerLock_; }
    void setActiveHandlerLock(bool lock);

    // painting
    // Paints now; tools draw their overlays over what it leaves.
    void repaint(bool drawSelection = true);
    // Counts the repaints that painted, so a step can tell whether one it called painted.
    unsigned paints() const { return paints_; }
    // A repaint was asked for and has not run yet.
    bool repaintRequested() const { return repaintPending_; }
    // A paint once the input or command at hand is handled: the edits and selection changes
    // of one gesture make one paint, whatever they number. Without a screen it paints now.
    void requestRepaint();
    // The paint asked for and not yet done, now.
    void flushRepaint();
    // Paints the whole view again, not only what changed (fonts arrived, tests).
    void repaintAll();
    void clearBackground(Canvas& canvas);
    void drawPageAndGrid(Canvas& canvas);
    void drawSelection();
    // The colour clearBackground fills with.
    std::string backgroundColor() const;
    // The backing image as it stands (page, grid, selection and tool overlays), the paint
    // asked for done.
    const QImage& backingImage() const;
    // What the last repaint drew and recorded.
    const PagePainterStats& painterStats() const;
    PagePainter& painter() { return *painter_; }
    // Device bounds of what was drawn over the page (selection, tool
    // overlays) since the page was last painted into the backing image.
    QRect overlayBounds() const;
    // The pixels the canvas paints on while overlays are drawn straight onto them (no view
    // transform, nothing else holding them), or null.
    QImage* overlayPixels();

    // cursor
    std::string getCursor() const { return cursor_; }
    void setCursor(std::string_view css, double angle = 0);

    // document
    Doc* getDoc() const;
    void setDoc(const ObjPtr& doc);
    std::shared_ptr<Doc> newDoc();
    void loadFromJSON(const Json& json);
    // Document file text; the same as loadFromJSON(parseDocumentText(text)),
    // read without a JSON value per key. Throws, keeping the document, as that does.
    void loadFromText(std::string_view text);
    // The root that loadDocumentText read into a store of its own (on any thread) replaces
    // the document as loadFromText of that text does.
    void adoptDoc(const ObjPtr& root);
    Json saveToJSON() const;

    // The rendering target that shapes record into and the canvas that
    // measures text for constraint resolution.
    ShapeRenderTarget& renderTarget() { return renderTarget_; }
    ShapeCanvas* measureCanvas();
    // Every edit ends with the page's constraints resolved, inside its own transaction.
    void resolveConstraints(Transaction& tx, const ObjPtr& page);

    // Shapes of the current page found through the spatial index.
    // The topmost visible shape containing the document point, as the
    // page's getShapeAt finds it (children first, last to first).
    ShapePtr getShapeAt(
        const Point& point, const std::vector<const Shape*>& exclude = {}, bool force = false);
    // Top-level shapes of the current page whose drawn area (with their
    // descendants) meets rect, in paint order (bottom first).
    std::vector<ShapePtr> getShapesInRect(const Rect& rect);
    // The index those are found through, with the areas it holds and what
    // changed since the last flush; the page painter follows it.
    ShapeIndex& shapeIndex() { return *index_; }

    // "darwin", "win32", "linux" or "unknown", from the platform built for;
    // tests may pretend another one.
    static std::string detectPlatform();
    static void overridePlatform(std::optional<std::string> platform);

    EditorHost* host() const { return host_; }

private:
    // What follows every load: index, recordings and history start afresh.
    void afterLoad();

    void onObjInitialize(Obj& obj);
    void onObjFinalize(Obj& obj);
    void onObjUpdate(Obj& obj);
    Rect pageRect(const Page& page) const;
    void resizeBacking(int width, int height);
    void flushPending() const;
    void showBacking();

    std::map<std::string, EditorPlugin> plugins_;
    std::string platform_;
    bool enabled_ = true;
    bool darkMode_ = false;
    Point gridSize_ { 8, 8 };
    bool showGrid_ = false;
    bool snapToGrid_ = false;
    bool snapToObjects_ = false;
    std::map<std::string, Handler*> handlers_;
    Handler* activeHandler_ = nullptr;
    bool activeHandlerLock_ = false;
    std::shared_ptr<Page> currentPage_;
    // While above 0, repaint() waits for the one that follows.
    int repaintHeld_ = 0;
    // requestRepaint's paint is still to come; its call is queued on the event loop.
    bool repaintPending_ = false;
    unsigned paints_ = 0;
    bool repaintQueued_ = false;
    bool painting_ = false;
    std::unique_ptr<QObject> repaintContext_;
    std::string cursor_ = "default";
    CanvasShapeTarget renderTarget_;
    std::unique_ptr<ShapeRecording> measureRecording_;
    std::unique_ptr<ShapeIndex> index_;
    std::unique_ptr<PagePainter> painter_;

    // What a replaced document leaves behind (its pages, its undo history) is
    // freed once the new page is shown: from the event loop when one runs on
    // this thread, else at once. A load frees what is still waiting first.
    void retire(std::shared_ptr<void> leftover);
    void retireHistory();
    void freeRetiredLater();
    void freeRetired();
    std::vector<std::shared_ptr<void>> retired_;
    std::unique_ptr<QObject> retiredContext_;
    bool retiredFreeQueued_ = false;
};

} // namespace brivo
