#include "engine/editor/tools/SelectHandler.h"

#include "engine/editor/Editor.h"
#include "engine/editor/manipulators/ControlPoint.h"
#include "engine/editor/manipulators/Manipulator.h"
#include "engine/editor/manipulators/ManipulatorManager.h"
#include "engine/model/Constants.h"
#include "engine/model/log.h"
#include "engine/model/shapes/Page.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <unordered_map>
#include <unordered_set>

namespace brivo {

namespace {

Manipulator* manipulatorOf(const std::string& type)
{
    return ManipulatorManager::getInstance().get(type);
}

// A faulty manipulator must not take the tool down with it.
template <class Fn> void guarded(Fn&& fn)
{
    try {
        fn();
    } catch (const std::exception& error) {
        log::error(std::string("Manipulator failed: ") + error.what());
    } catch (...) {
        log::error("Manipulator failed");
    }
}

// Hands one step to the manipulator of the selection: the shape's own for
// one selected shape, the multi-selection one with the page for more.
// step(manipulator, shape, one) runs guarded.
template <class Step> void forSelection(Editor& editor, Step&& step)
{
    Page* page = editor.getCurrentPage();
    const auto& selected = editor.selection.getShapes();
    if (!page || selected.empty())
        return;
    const bool one = selected.size() == 1;
    // Held: the step may change the selection.
    const ShapePtr shape = one ? selected.front() : nullptr;
    Manipulator* manipulator = manipulatorOf(one ? shape->type : "selections");
    if (manipulator)
        guarded([&] { step(*manipulator, one ? *shape : static_cast<Shape&>(*page), one); });
}

void applyCursor(Editor& editor, const std::optional<CursorRequest>& cursor)
{
    if (cursor)
        editor.setCursor(cursor->cursor, cursor->angle);
    else
        editor.setCursor(Cursor::DEFAULT);
}

// The release as the selection's controllers take it: the one that took
// the press receives its release.
void releaseManipulators(Editor& editor, const CanvasPointerEvent& e)
{
    std::optional<CursorRequest> cursor;
    forSelection(editor, [&](Manipulator& m, Shape& s, bool) {
        {
            const SelectionManager::BoundsMemo bounds(editor.selection);
            if (m.mouseIn(editor, s, e))
                cursor = m.mouseCursor(editor, s, e);
        }
        m.pointerUp(editor, s, e);
    });
    applyCursor(editor, cursor);
}

} // namespace

// One kind of gesture, from the left press that entered it to the release,
// which hands the tool back to Idle. Each state keeps what its gesture
// needs; entering takes the press's own arguments, so it is not virtual.
class SelectHandler::State {
public:
    explicit State(SelectHandler& tool)
        : tool(tool)
    { }
    virtual ~State() = default;

    // The pointer moved; dragged: a manipulator moved the selection with it.
    virtual void move(Editor&, const CanvasPointerEvent&, bool /*dragged*/) { }
    // Paints the gesture's feedback over the page and changes nothing:
    // the shape under a free pointer is outlined.
    virtual void draw(Editor& editor, const CanvasPointerEvent& e) const
    {
        if (e.leftButtonDown)
            return;
        ShapePtr hover = editor.getShapeAt(e.point);
        if (hover && !editor.selection.isSelected(*hover))
            drawShapeHovering(editor, *hover, e);
    }
    // Another button was pressed: the state that holds from now on.
    virtual State& otherPress() { return *this; }
    // Ends the gesture; handOn gives the release to the selection's
    // controllers, between the state's own steps.
    virtual void release(Editor& editor, const CanvasPointerEvent&, const std::function<void()>& handOn)
    {
        handOn();
        toIdle(editor);
    }
    // Escape, or a tool step that failed: the state that holds from now on.
    virtual State& cancel(Editor&) { return *this; }
    virtual SelectionPress press() const { return {}; }

protected:
    void toIdle(Editor& editor);
    SelectHandler& tool;
};

// Nothing pressed (or a press that only the manipulators care about).
class SelectHandler::Idle : public SelectHandler::State {
public:
    using State::State;
};

void SelectHandler::State::toIdle(Editor& editor)
{
    // The controller that took the release painted it; only what changed since needs a frame.
    if (editor.paints() == tool.releasePaints_ || editor.repaintRequested())
        editor.repaint();
    tool.state_ = tool.idle_.get();
}

// A press on a shape or on a multi-selection's handle: the manipulator
// drags; a Shift-click on a selected shape deselects it unless it was dragged.
class SelectHandler::PointingShape : public SelectHandler::State {
public:
    using State::State;

    // target: the shape under the press, if any.
    void enter(Editor& editor, const ShapePtr& target, bool shift)
    {
        clear();
        tool.state_ = this;
        if (!target)
            return;
        SelectionManager& selection = editor.selection;
        if (shift) {
            if (selection.isSelected(*target))
                deselectOnPointerUp_.push_back(target);
            else
                selection.select(target, false);
        } else if (!selection.isSelected(*target)) {
            selection.select(target);
            pointerDownUnselectedShape_ = true;
        }
    }
    void clear()
    {
        deselectOnPointerUp_.clear();
        pointerDownUnselectedShape_ = false;
    }
    void move(Editor&, const CanvasPointerEvent&, bool dragged) override
    {
        if (dragged)
            deselectOnPointerUp_.clear();
    }
    State& otherPress() override
    {
        pointerDownUnselectedShape_ = false;
        return *this;
    }
    void release(Editor& editor, const CanvasPointerEvent&, const std::function<void()>& handOn) override
    {
        // The handles are live again for the controllers' release.
        pointerDownUnselectedShape_ = false;
        if (deselectOnPointerUp_.empty()) {
            handOn();
        } else {
            // The release and the deselection that follows it show in one frame.
            editor.changeView([&] {
                handOn();
                editor.selection.deselect(deselectOnPointerUp_);
            });
            deselectOnPointerUp_.clear();
        }
        toIdle(editor);
    }
    SelectionPress press() const override { return { pointerDownUnselectedShape_, false }; }

private:
    // Shift-pressed while selected: deselected at the release unless dragged.
    std::vector<ShapePtr> deselectOnPointerUp_;
    // The press selected the shape: its handles wait for the release.
    bool pointerDownUnselectedShape_ = false;
};

// A rubber band from a press on empty canvas: selects what it overlaps.
// Its corners are the tool's drag, so the tool reports dragging meanwhile.
class SelectHandler::Brushing : public SelectHandler::State {
public:
    using State::State;

    void enter(Editor& editor, const CanvasPointerEvent& e)
    {
        if (!e.shiftDown)
            editor.selection.deselectAll();
        tool.startDrag(editor, e);
        editor.onDragStart.emit({ nullptr, tool.dragStartPoint });
        tool.state_ = this;
    }
    void move(Editor& editor, const CanvasPointerEvent& e, bool) override
    {
        tool.followDrag(editor, e);
        editor.onDrag.emit({ nullptr, tool.dragPoint });
    }
    void draw(Editor& editor, const CanvasPointerEvent& e) const override
    {
        const Point& a = tool.dragStartPoint;
        const Point& b = e.point;
        drawBand(editor.canvas, editor.canvas.globalCoordTransform(a), { e.x, e.y });
        const Rect band { Point { std::min(a[0], b[0]), std::min(a[1], b[1]) },
            Point { std::max(a[0], b[0]), std::max(a[1], b[1]) } };
        // Only the shapes near the band are tested, whatever the page holds.
        OutlineScope outlines(editor.canvas, editor.getSize(), editor.overlayPixels());
        for (const ShapePtr& top : editor.getShapesInRect(band)) {
            top->visit([&](Shape& s, Shape*) {
                if (s.visible && s.enable && s.overlapRect(editor.canvas.px, band))
                    drawShapeHovering(editor, s, e);
            });
        }
    }
    void release(Editor& editor, const CanvasPointerEvent& e, const std::function<void()>& handOn) override
    {
        // A band whose release the canvas never saw selects nothing.
        if (e.button == Mouse::BUTTON1 && editor.getCurrentPage()) {
            const Point& a = tool.dragStartPoint;
            editor.selection.selectArea(a[0], a[1], e.point[0], e.point[1], !e.shiftDown);
        }
        handOn();
        toIdle(editor);
        editor.onDragEnd.emit({ nullptr, e.point });
        tool.Handler::reset();
    }
    State& cancel(Editor&) override { return *tool.idle_; }

private:
    static void drawBand(Canvas& canvas, const Point& a, const Point& b)
    {
        canvas.storeState();
        canvas.setStrokeColor(std::string(Color::SELECTION))
            .setStrokeWidth(canvas.px * 1.5)
            .setStrokePattern({})
            .setRoughness(0)
            .setAlpha(1);
        canvas.strokeRect(
            std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[0], b[0]), std::max(a[1], b[1]));
        canvas.restoreState();
    }
};

// An Alt-press copied the selection in place and the copies are dragged.
// At the release the copies and their move become one "duplicate" step;
// copies that were not moved are taken back.
class SelectHandler::DuplicatingDrag : public SelectHandler::State {
public:
    using State::State;

    // Copies the selection; false (and the state not entered) when there
    // was nothing to copy or the copy failed.
    bool enter(Editor& editor, const ShapePtr& target, const Point& point, bool selectedOnPress)
    {
        SelectionManager& selection = editor.selection;
        // A press on a handle of a selected shape does not copy that shape.
        if (target && selection.isSelected(*target) && !target->containsPoint(editor.canvas.px, point))
            selection.deselect({ target });
        if (selection.size() == 0)
            return false;
        try {
            editor.actions.duplicate(selection.getShapes(), 0, 0);
        } catch (const std::exception& error) {
            log::error(std::string("Duplicate failed: ") + error.what());
            return false;
        }
        pointerDownUnselectedShape_ = selectedOnPress;
        tool.state_ = this;
        return true;
    }

    // Another button's press: the copies stay as they are.
    State& otherPress() override
    {
        tool.pointing_->clear();
        return *tool.pointing_;
    }
    void release(Editor& editor, const CanvasPointerEvent&, const std::function<void()>& handOn) override
    {
        pointerDownUnselectedShape_ = false;
        handOn();
        toIdle(editor);
        Transform& transform = editor.transform;
        // A move left open (its controller lost the release) is finished first,
        // so the history is never rewritten under an open action.
        if (transform.action)
            transform.endAction();
        if (transform.undoHistory.isEmpty())
            return;
        const auto latest = transform.undoHistory.get(0);
        const auto before = transform.undoHistory.get(1);
        if (latest->name == "move" && before && before->name == "duplicate")
            transform.mergeAction();
        else if (latest->name == "duplicate")
            transform.undo();
    }
    SelectionPress press() const override { return { pointerDownUnselectedShape_, true }; }

private:
    bool pointerDownUnselectedShape_ = false;
};

SelectHandler::SelectHandler()
    : Handler("Select", HandlerOptions { false })
    , idle_(std::make_unique<Idle>(*this))
    , pointing_(std::make_unique<PointingShape>(*this))
    , brushing_(std::make_unique<Brushing>(*this))
    , duplicating_(std::make_unique<DuplicatingDrag>(*this))
    , state_(idle_.get())
{ }

SelectHandler::~SelectHandler() = default;

SelectionPress SelectHandler::selectionPress() const
{
    return state_->press();
}

void SelectHandler::cancel(Editor& editor)
{
    Handler::reset();
    state_ = &state_->cancel(editor);
}

ShapePtr SelectHandler::getShapeAt(Editor& editor, const CanvasPointerEvent& e)
{
    if (!editor.getCurrentPage())
        return nullptr;
    for (const ShapePtr& s : editor.selection.getShapes()) {
        Manipulator* m = manipulatorOf(s->type);
        if (m && m->mouseInHandles(editor, *s, e))
            return s;
    }
    return editor.getShapeAt(e.point);
}

void SelectHandler::pointerDown(Editor& editor, const CanvasPointerEvent& e)
{
    if (!editor.getCurrentPage())
        return;
    // The handles, the press's controller and the frame all ask for the selection's bounds;
    // they are worked out again only after the document or the selection changed.
    const SelectionManager::BoundsMemo bounds(editor.selection);
    if (e.button == Mouse::BUTTON1)
        pressLeft(editor, e);
    else
        state_ = &state_->otherPress();
    if (e.button == Mouse::BUTTON3) {
        // The context menu acts on the shape under the pointer, locked or hidden too.
        ShapePtr target = editor.getShapeAt(e.point, {}, true);
        if (target && !editor.selection.isSelected(*target))
            editor.selection.select(target);
    }

    // A controller that takes the press paints its frame; the frame painted before it would
    // never be seen.
    const unsigned paints = editor.paints();
    std::optional<CursorRequest> cursor;
    forSelection(editor, [&](Manipulator& m, Shape& s, bool) {
        m.pointerDown(editor, s, e);
        if (m.mouseIn(editor, s, e))
            cursor = m.mouseCursor(editor, s, e);
    });
    if (editor.paints() == paints)
        editor.repaint(e.button == Mouse::BUTTON3);
    applyCursor(editor, cursor);
}

void SelectHandler::pressLeft(Editor& editor, const CanvasPointerEvent& e)
{
    // Whatever the last gesture left unfinished is dropped, not released.
    Handler::reset();
    state_ = idle_.get();
    bool onSelection = false;
    ShapePtr target;
    {
        const SelectionManager::BoundsMemo bounds(editor.selection);
        target = getShapeAt(editor, e);
        // Beside every shape but on the multi-selection (one of its handles): it takes the press.
        if (!target && editor.selection.size() > 1)
            forSelection(editor, [&](Manipulator& m, Shape& s, bool) { onSelection = m.mouseIn(editor, s, e); });
    }
    if (target || onSelection)
        pointing_->enter(editor, target, e.shiftDown);
    else
        brushing_->enter(editor, e);
    if (e.altDown && !e.modDown && !e.shiftDown)
        duplicating_->enter(editor, target, e.point, state_->press().pointerDownUnselectedShape);
}

void SelectHandler::pointerMove(Editor& editor, const CanvasPointerEvent& e)
{
    const bool onPage = editor.getCurrentPage() != nullptr;
    // Before and after a step of a drag every handle asks for the selection's bounds: once
    // for each state of the document.
    const SelectionManager::BoundsMemo bounds(editor.selection);
    // A controller that drags paints its frame after moving the shapes: one painted before
    // would never be seen.
    bool controllerPaints = false;
    forSelection(editor, [&](Manipulator& m, Shape&, bool) { controllerPaints = m.isDragging(); });
    if (!controllerPaints) {
        editor.repaint(false);
        if (onPage) {
            state_->draw(editor, e);
            editor.drawSelection();
        }
    }
    bool dragged = false;
    std::optional<CursorRequest> cursor;
    forSelection(editor, [&](Manipulator& m, Shape& s, bool one) {
        dragged = m.pointerMove(editor, s, e);
        // One shape's manipulator keeps its cursor through a drag that left the shape.
        if (m.mouseIn(editor, s, e) || (one && m.isDragging()))
            cursor = m.mouseCursor(editor, s, e);
    });
    applyCursor(editor, cursor);
    if (onPage)
        state_->move(editor, e, dragged);
}

void SelectHandler::pointerUp(Editor& editor, const CanvasPointerEvent& e)
{
    const SelectionManager::BoundsMemo bounds(editor.selection);
    releasePaints_ = editor.paints();
    state_->release(editor, e, [&] { releaseManipulators(editor, e); });
}

bool SelectHandler::keyDown(Editor& editor, const KeyEvent& e)
{
    if (!editor.getCurrentPage())
        return false;
    // The manipulator first: Escape cancels a controller's drag before the selection goes.
    forSelection(editor, [&](Manipulator& m, Shape& s, bool) { m.keyDown(editor, s, e); });
    if (e.key == "Escape") {
        cancel(editor);
        editor.selection.deselectAll();
        editor.repaint();
    }
    return false;
}
void SelectHandler::drawSelection(Editor& editor)
{
    Page* page = editor.getCurrentPage();
    if (!page)
        return;
    SelectionManager& selection = editor.selection;
    if (selection.size() == 0)
        return;
    const SelectionManager::BoundsMemo bounds(selection);
    // The multi-selection outlines each shape as the shape's own handles do: one stroke each.
    OutlineScope outlines(editor.canvas, editor.getSize(), editor.overlayPixels());
    if (selection.size() > 1)
        forSelection(editor, [&](Manipulator& m, Shape& s, bool) { m.draw(editor, s); });
    const auto drawOne = [&](Shape& s) {
        if (Manipulator* m = manipulatorOf(s.type))
            guarded([&] { m->draw(editor, s); });
    };
    // Only the shapes whose own manipulator draws something are put in order: among many
    // selected, the built-in ones draw nothing, and each of thousands cost a place.
    std::vector<Shape*> drawing;
    // Neighbours mostly share a type: its manipulator is looked up again only when it changes.
    const Atom* lastType = nullptr;
    Manipulator* last = nullptr;
    for (const ShapePtr& s : selection.getShapes()) {
        if (!lastType || *lastType != s->type) {
            lastType = &s->type;
            last = manipulatorOf(s->type);
        }
        if (Manipulator* m = last) {
            bool draws = false;
            guarded([&] { draws = m->draws(editor, *s); });
            if (draws)
                drawing.push_back(s.get());
        }
    }
    if (drawing.empty())
        return;
    // A selection about as large as the page: one walk of the page meets them in order,
    // cheaper than placing each of them.
    if (drawing.size() * 4 >= page->children.size()) {
        std::unordered_set<const Obj*> selected;
        selected.reserve(drawing.size());
        for (Shape* s : drawing)
            selected.insert(s);
        const std::function<void(Obj&)> walk = [&](Obj& node) {
            if (selected.count(&node))
                if (Shape* s = asShape(&node))
                    drawOne(*s);
            for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) {
                const ObjPtr child = *it; // a faulty manipulator must not free what is walked
                walk(*child);
            }
        };
        walk(*page);
        return;
    }
    // Ordered as a pre-order walk with children last to first would meet
    // them, without walking the page: the cost follows the selection.
    std::vector<std::pair<std::vector<long>, Shape*>> order;
    // Each parent's children are numbered once: a search per shape made a whole selected page
    // cost its size squared on every frame.
    std::unordered_map<const Obj*, std::unordered_map<const Obj*, long>> places;
    const auto placeOf = [&](const Obj& node) {
        auto [it, made] = places.try_emplace(node.parent);
        if (made) {
            const auto& siblings = node.parent->children;
            it->second.reserve(siblings.size());
            for (size_t i = 0; i < siblings.size(); ++i)
                it->second.try_emplace(siblings[i].get(), long(i));
        }
        auto at = it->second.find(&node);
        return at == it->second.end() ? long(node.parent->children.size()) : at->second;
    };
    for (Shape* s : drawing) {
        std::vector<long> key;
        Obj* node = s;
        while (node && node != page && node->parent) {
            key.push_back(-placeOf(*node));
            node = node->parent;
        }
        if (node != page)
            continue;
        std::reverse(key.begin(), key.end());
        order.emplace_back(std::move(key), s);
    }
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [key, s] : order)
        drawOne(*s);
}

} // namespace brivo
