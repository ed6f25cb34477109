#include "engine/editor/tools/SelectHandler.h"

#include "engine/editor/Editor.h"
#include "engine/editor/manipulators/Manipulator.h"
#include "engine/editor/manipulators/ManipulatorManager.h"
#include "engine/model/Constants.h"
#include "engine/model/log.h"
#include "engine/model/shapes/Page.h"

#include <algorithm>
#include <exception>
#include <unordered_map>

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

Point documentPoint(Editor& editor, const CanvasPointerEvent& e)
{
    return editor.canvas.globalCoordTransformRev({ e.x, e.y });
}

} // namespace

// One kind of gesture, from the left press that chose it to the release.
class SelectHandler::State {
public:
    explicit State(SelectHandler& tool)
        : tool(tool)
    { }
    virtual ~State() = default;

    // Drawn over the page on every move: the shape under a free pointer is outlined.
    virtual void drawFeedback(Editor& editor, const CanvasPointerEvent& e)
    {
        if (e.leftButtonDown)
            return;
        ShapePtr hover = editor.getShapeAt(documentPoint(editor, e));
        if (hover && !editor.selection.isSelected(*hover))
            drawShapeHovering(editor, *hover, e);
    }
    // Release steps: before the manipulators have the release, after them,
    // and once the canvas is repainted.
    virtual void releasing(Editor&, const CanvasPointerEvent&, const Point&) { }
    virtual void released(Editor&) { }
    virtual void ended(Editor&, const Point&) { }

protected:
    SelectHandler& tool;
};

// Nothing pressed (or a press that only the manipulators care about).
class SelectHandler::Idle : public SelectHandler::State {
public:
    using State::State;
};

// A press on a shape or on a multi-selection's handle: the manipulator
// drags; a Shift-click on a selected shape deselects it unless it was dragged.
class SelectHandler::PointingShape : public SelectHandler::State {
public:
    using State::State;
    void released(Editor& editor) override
    {
        if (tool.deselectOnPointerUp.empty())
            return;
        editor.selection.deselect(tool.deselectOnPointerUp);
        tool.deselectOnPointerUp.clear();
    }
};

// A rubber band from a press on empty canvas: selects what it overlaps.
class SelectHandler::Brushing : public SelectHandler::State {
public:
    using State::State;
    void drawFeedback(Editor& editor, const CanvasPointerEvent& e) override
    {
        tool.followDrag(editor, e);
        const Point& a = tool.dragStartPoint;
        const Point& b = tool.dragPoint;
        drawBand(editor.canvas, editor.canvas.globalCoordTransform(a), { e.x, e.y });
        const Rect band { Point { std::min(a[0], b[0]), std::min(a[1], b[1]) },
            Point { std::max(a[0], b[0]), std::max(a[1], b[1]) } };
        // Only the shapes near the band are tested, whatever the page holds.
        for (const ShapePtr& top : editor.getShapesInRect(band)) {
            top->visit([&](Shape& s, Shape*) {
                if (s.visible && s.enable && s.overlapRect(editor.canvas.px, band))
                    drawShapeHovering(editor, s, e);
            });
        }
        editor.onDrag.emit({ nullptr, b });
    }
    void releasing(Editor& editor, const CanvasPointerEvent& e, const Point& point) override
    {
        // A band whose release the canvas never saw selects nothing.
        if (e.button != Mouse::BUTTON1 || !editor.getCurrentPage())
            return;
        const Point& a = tool.dragStartPoint;
        editor.selection.selectArea(a[0], a[1], point[0], point[1], !e.shiftDown);
    }
    void ended(Editor& editor, const Point& point) override
    {
        editor.onDragEnd.emit({ nullptr, point });
        tool.Handler::reset();
    }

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
    void ended(Editor& editor, const Point&) override
    {
        tool.duplicatedDragging = false;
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

void SelectHandler::reset()
{
    Handler::reset();
    if (state_ == brushing_.get())
        state_ = idle_.get();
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
    return editor.getShapeAt(documentPoint(editor, e));
}

void SelectHandler::pointerDown(Editor& editor, const CanvasPointerEvent& e)
{
    if (!editor.getCurrentPage())
        return;
    pointerDownUnselectedShape = false;
    duplicatedDragging = false;
    if (e.button == Mouse::BUTTON1)
        state_ = &pressLeft(editor, e);
    else if (state_ == duplicating_.get())
        state_ = pointing_.get(); // another button's press: the copies stay as they are
    if (e.button == Mouse::BUTTON3) {
        // The context menu acts on the shape under the pointer, locked or hidden too.
        ShapePtr target = editor.getShapeAt(documentPoint(editor, e), {}, true);
        if (target && !editor.selection.isSelected(*target))
            editor.selection.select(target);
    }
    editor.repaint(e.button == Mouse::BUTTON3);

    std::optional<CursorRequest> cursor;
    forSelection(editor, [&](Manipulator& m, Shape& s, bool) {
        m.pointerDown(editor, s, e);
        if (m.mouseIn(editor, s, e))
            cursor = m.mouseCursor(editor, s, e);
    });
    applyCursor(editor, cursor);
}

SelectHandler::State& SelectHandler::pressLeft(Editor& editor, const CanvasPointerEvent& e)
{
    Handler::reset();
    deselectOnPointerUp.clear();
    SelectionManager& selection = editor.selection;
    const ShapePtr target = getShapeAt(editor, e);
    State* next = pointing_.get();
    if (target) {
        if (e.shiftDown) {
            if (selection.isSelected(*target))
                deselectOnPointerUp.push_back(target);
            else
                selection.select(target, false);
        } else if (!selection.isSelected(*target)) {
            selection.select(target);
            pointerDownUnselectedShape = true;
        }
    } else {
        // Beside every shape but on the multi-selection (one of its handles): it takes the press.
        bool onSelection = false;
        if (selection.size() > 1)
            forSelection(
                editor, [&](Manipulator& m, Shape& s, bool) { onSelection = m.mouseIn(editor, s, e); });
        if (!onSelection) {
            if (!e.shiftDown)
                selection.deselectAll();
            startDrag(editor, e);
            editor.onDragStart.emit({ nullptr, dragStartPoint });
            next = brushing_.get();
        }
    }
    if (e.altDown && !e.modDown && !e.shiftDown && duplicate(editor, target, documentPoint(editor, e)))
        next = duplicating_.get();
    return *next;
}

bool SelectHandler::duplicate(Editor& editor, const ShapePtr& target, const Point& point)
{
    SelectionManager& selection = editor.selection;
    // A press on a handle of a selected shape does not copy that shape.
    if (target && selection.isSelected(*target) && !target->containsPoint(editor.canvas.px, point))
        selection.deselect({ target });
    if (selection.size() == 0)
        return false;
    try {
        editor.actions.duplicate(selection.getShapes(), 0, 0);
        duplicatedDragging = true;
    } catch (const std::exception& error) {
        log::error(std::string("Duplicate failed: ") + error.what());
    }
    return duplicatedDragging;
}

void SelectHandler::pointerMove(Editor& editor, const CanvasPointerEvent& e)
{
    editor.repaint(false);
    if (editor.getCurrentPage()) {
        state_->drawFeedback(editor, e);
        editor.drawSelection();
    }
    std::optional<CursorRequest> cursor;
    forSelection(editor, [&](Manipulator& m, Shape& s, bool one) {
        if (m.pointerMove(editor, s, e))
            deselectOnPointerUp.clear();
        // One shape's manipulator keeps its cursor through a drag that left the shape.
        if (m.mouseIn(editor, s, e) || (one && m.isDragging()))
            cursor = m.mouseCursor(editor, s, e);
    });
    applyCursor(editor, cursor);
}

void SelectHandler::pointerUp(Editor& editor, const CanvasPointerEvent& e)
{
    pointerDownUnselectedShape = false;
    const Point point = documentPoint(editor, e);
    State& ending = *state_;
    ending.releasing(editor, e, point);

    // The controller that took the press receives its release.
    std::optional<CursorRequest> cursor;
    forSelection(editor, [&](Manipulator& m, Shape& s, bool) {
        if (m.mouseIn(editor, s, e))
            cursor = m.mouseCursor(editor, s, e);
        m.pointerUp(editor, s, e);
    });
    applyCursor(editor, cursor);
    ending.released(editor);
    editor.repaint();

    state_ = idle_.get();
    ending.ended(editor, point);
}

bool SelectHandler::keyDown(Editor& editor, const KeyEvent& e)
{
    if (!editor.getCurrentPage())
        return false;
    // The manipulator first: Escape cancels a controller's drag before the selection goes.
    forSelection(editor, [&](Manipulator& m, Shape& s, bool) { m.keyDown(editor, s, e); });
    if (e.key == "Escape") {
        reset();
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
    if (selection.size() > 1)
        forSelection(editor, [&](Manipulator& m, Shape& s, bool) { m.draw(editor, s); });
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
    for (const ShapePtr& s : selection.getShapes()) {
        std::vector<long> key;
        Obj* node = s.get();
        while (node && node != page && node->parent) {
            key.push_back(-placeOf(*node));
            node = node->parent;
        }
        if (node != page)
            continue;
        std::reverse(key.begin(), key.end());
        order.emplace_back(std::move(key), s.get());
    }
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [key, s] : order)
        if (Manipulator* m = manipulatorOf(s->type))
            guarded([&, s = s] { m->draw(editor, *s); });
}

} // namespace brivo
