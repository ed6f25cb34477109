#include "engine/editor/tools/SelectHandler.h"

#include "engine/editor/Editor.h"
#include "engine/editor/manipulators/Manipulator.h"
#include "engine/editor/manipulators/ManipulatorManager.h"
#include "engine/model/Constants.h"
#include "engine/model/log.h"
#include "engine/model/shapes/Page.h"

#include <algorithm>
#include <exception>

namespace brivo {

namespace {

Manipulator* manipulatorOf(const std::string& type)
{
    return ManipulatorManager::getInstance().get(type);
}

Manipulator* selectionsManipulator()
{
    return manipulatorOf("selections");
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

void applyCursor(Editor& editor, const std::optional<CursorRequest>& cursor)
{
    if (cursor)
        editor.setCursor(cursor->cursor, cursor->angle);
    else
        editor.setCursor(Cursor::DEFAULT);
}

} // namespace

SelectHandler::SelectHandler()
    : Handler("Select", HandlerOptions { false })
{ }

ShapePtr SelectHandler::getShapeAt(Editor& editor, const CanvasPointerEvent& e)
{
    if (!editor.getCurrentPage())
        return nullptr;
    for (const ShapePtr& s : editor.selection.getShapes()) {
        Manipulator* m = manipulatorOf(s->type);
        if (m && m->mouseInHandles(editor, *s, e))
            return s;
    }
    return editor.getShapeAt(editor.canvas.globalCoordTransformRev({ e.x, e.y }));
}

void SelectHandler::pointerDown(Editor& editor, const CanvasPointerEvent& e)
{
    Page* page = editor.getCurrentPage();
    if (!page)
        return;
    editor.duplicatedDragging = false;
    editor.pointerDownUnselectedShape = false;
    const Point point = editor.canvas.globalCoordTransformRev({ e.x, e.y });
    SelectionManager& selection = editor.selection;

    if (e.button == Mouse::BUTTON1) {
        ShapePtr target = getShapeAt(editor, e);
        if (target) {
            if (e.shiftDown) {
                if (selection.isSelected(*target))
                    deselectOnPointerUp.push_back(target);
                else
                    selection.select(target, false);
            } else if (!selection.isSelected(*target)) {
                selection.select(target);
                editor.pointerDownUnselectedShape = true;
            }
        } else {
            Manipulator* multi = selectionsManipulator();
            bool pressOnMulti = false;
            if (selection.size() > 1 && multi)
                guarded([&] { pressOnMulti = multi->mouseIn(editor, *page, e); });
            if (!pressOnMulti) {
                if (!e.shiftDown)
                    selection.deselectAll();
                dragging = true;
                dragStartPoint = point;
                editor.onDragStart.emit({ nullptr, point });
            }
        }
        if (e.altDown && !e.modDown && !e.shiftDown)
            duplicateSelection(editor, target, point);
    }

    if (e.button == Mouse::BUTTON3) {
        ShapePtr target = editor.getShapeAt(point, {}, true);
        if (target && !selection.isSelected(*target))
            selection.select(target);
        editor.repaint(true);
    } else {
        editor.repaint(false);
    }

    std::optional<CursorRequest> cursor;
    if (selection.size() > 1) {
        if (Manipulator* multi = selectionsManipulator())
            guarded([&] {
                multi->pointerDown(editor, *page, e);
                if (multi->mouseIn(editor, *page, e))
                    cursor = multi->mouseCursor(editor, *page, e);
            });
    } else if (selection.size() == 1) {
        ShapePtr shape = selection.getShapes().front();
        if (Manipulator* m = manipulatorOf(shape->type))
            guarded([&] {
                m->pointerDown(editor, *shape, e);
                if (m->mouseIn(editor, *shape, e))
                    cursor = m->mouseCursor(editor, *shape, e);
            });
    }
    applyCursor(editor, cursor);
}

void SelectHandler::duplicateSelection(Editor& editor, const ShapePtr& target, const Point& point)
{
    SelectionManager& selection = editor.selection;
    // A press on a handle of a selected shape does not copy that shape.
    if (target && selection.isSelected(*target) && !target->containsPoint(editor.canvas.px, point))
        selection.deselect({ target });
    if (selection.size() == 0)
        return;
    try {
        editor.actions.duplicate(selection.getShapes(), 0, 0);
        editor.duplicatedDragging = true;
    } catch (const std::exception& error) {
        log::error(std::string("Duplicate failed: ") + error.what());
    }
}

void SelectHandler::pointerMove(Editor& editor, const CanvasPointerEvent& e)
{
    editor.repaint(false);
    Page* page = editor.getCurrentPage();
    if (page) {
        Canvas& canvas = editor.canvas;
        const Point point = canvas.globalCoordTransformRev({ e.x, e.y });
        if (dragging) {
            const Point a = canvas.globalCoordTransform(dragStartPoint);
            canvas.storeState();
            canvas.setStrokeColor(std::string(Color::SELECTION))
                .setStrokeWidth(canvas.px * 1.5)
                .setStrokePattern({})
                .setRoughness(0)
                .setAlpha(1);
            canvas.strokeRect(
                std::min(a[0], e.x), std::min(a[1], e.y), std::max(a[0], e.x), std::max(a[1], e.y));
            canvas.restoreState();
            const Rect band { Point { std::min(dragStartPoint[0], point[0]),
                                  std::min(dragStartPoint[1], point[1]) },
                Point { std::max(dragStartPoint[0], point[0]), std::max(dragStartPoint[1], point[1]) } };
            // Only the shapes near the band are tested, whatever the page holds.
            for (const ShapePtr& top : editor.getShapesInRect(band)) {
                top->visit([&](Shape& s, Shape*) {
                    if (s.visible && s.enable && s.overlapRect(canvas.px, band))
                        drawShapeHovering(editor, s, e);
                });
            }
            editor.onDrag.emit({ nullptr, point });
        } else if (!e.leftButtonDown) {
            ShapePtr hover = editor.getShapeAt(point);
            if (hover && !editor.selection.isSelected(*hover))
                drawShapeHovering(editor, *hover, e);
        }
        editor.drawSelection();
    }

    std::optional<CursorRequest> cursor;
    SelectionManager& selection = editor.selection;
    if (page && selection.size() > 1) {
        if (Manipulator* multi = selectionsManipulator())
            guarded([&] {
                if (multi->pointerMove(editor, *page, e))
                    deselectOnPointerUp.clear();
                if (multi->mouseIn(editor, *page, e))
                    cursor = multi->mouseCursor(editor, *page, e);
            });
    } else if (page && selection.size() == 1) {
        ShapePtr shape = selection.getShapes().front();
        if (Manipulator* m = manipulatorOf(shape->type))
            guarded([&] {
                if (m->pointerMove(editor, *shape, e))
                    deselectOnPointerUp.clear();
                if (m->mouseIn(editor, *shape, e) || m->isDragging())
                    cursor = m->mouseCursor(editor, *shape, e);
            });
    }
    applyCursor(editor, cursor);
}

void SelectHandler::pointerUp(Editor& editor, const CanvasPointerEvent& e)
{
    editor.pointerDownUnselectedShape = false;
    Page* page = editor.getCurrentPage();
    const Point point = editor.canvas.globalCoordTransformRev({ e.x, e.y });
    SelectionManager& selection = editor.selection;
    // A band whose release the canvas never saw (button -1) selects nothing.
    if (dragging && e.button == Mouse::BUTTON1 && page)
        selection.selectArea(dragStartPoint[0], dragStartPoint[1], point[0], point[1], !e.shiftDown);

    std::optional<CursorRequest> cursor;
    if (page && selection.size() > 1) {
        if (Manipulator* multi = selectionsManipulator())
            guarded([&] {
                if (multi->mouseIn(editor, *page, e))
                    cursor = multi->mouseCursor(editor, *page, e);
                multi->pointerUp(editor, *page, e);
            });
    } else if (page && selection.size() == 1) {
        ShapePtr shape = selection.getShapes().front();
        if (Manipulator* m = manipulatorOf(shape->type))
            guarded([&] {
                if (m->mouseIn(editor, *shape, e))
                    cursor = m->mouseCursor(editor, *shape, e);
                m->pointerUp(editor, *shape, e);
            });
    }
    applyCursor(editor, cursor);

    if (!deselectOnPointerUp.empty()) {
        selection.deselect(deselectOnPointerUp);
        deselectOnPointerUp.clear();
    }
    editor.repaint();

    if (dragging) {
        editor.onDragEnd.emit({ nullptr, point });
        dragging = false;
        dragStartPoint = { -1, -1 };
    }
    if (editor.duplicatedDragging)
        settleDuplicate(editor);
}

void SelectHandler::settleDuplicate(Editor& editor)
{
    editor.duplicatedDragging = false;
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

bool SelectHandler::keyDown(Editor& editor, const KeyEvent& e)
{
    Page* page = editor.getCurrentPage();
    if (!page)
        return false;
    SelectionManager& selection = editor.selection;
    if (selection.size() == 1) {
        ShapePtr shape = selection.getShapes().front();
        if (Manipulator* m = manipulatorOf(shape->type))
            guarded([&] { m->keyDown(editor, *shape, e); });
    } else if (selection.size() > 1) {
        if (Manipulator* multi = selectionsManipulator())
            guarded([&] { multi->keyDown(editor, *page, e); });
    }
    if (e.key == "Escape") {
        dragging = false;
        dragStartPoint = { -1, -1 };
        selection.deselectAll();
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
        if (Manipulator* multi = selectionsManipulator())
            guarded([&] { multi->draw(editor, *page); });
    // Ordered as a pre-order walk with children last to first would meet
    // them, without walking the page: the cost follows the selection.
    std::vector<std::pair<std::vector<long>, Shape*>> order;
    for (const ShapePtr& s : selection.getShapes()) {
        std::vector<long> key;
        Obj* node = s.get();
        while (node && node != page && node->parent) {
            const auto& siblings = node->parent->children;
            const auto at = std::find_if(
                siblings.begin(), siblings.end(), [&](const ObjPtr& c) { return c.get() == node; });
            key.push_back(-long(at - siblings.begin()));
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
