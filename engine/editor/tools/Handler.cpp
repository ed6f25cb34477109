/*
 * Runs the gesture every tool shares: a press calls initialize, moves during the drag call update,
 * and the release calls finalize. Each of these hooks runs before the repaint and the draw hook
 * after it, so feedback lands on top of the new frame. Outside a drag, moves go to the hovering
 * hooks instead.
 */
#include "engine/editor/tools/Handler.h"

#include "engine/editor/Editor.h"
#include "engine/model/Constants.h"

namespace brivo {

Handler::Handler(std::string id, HandlerOptions options)
    : id(std::move(id))
    , options(options)
{
    // Named with its class because a virtual call made here would not reach an override.
    Handler::reset();
}

Handler::~Handler() = default;

void Handler::reset()
{
    dragging = false;
    dragStartPoint = { -1, -1 };
    dragPoint = { -1, -1 };
}

void Handler::complete(Editor& editor)
{
    if (!editor.getActiveHandlerLock())
        editor.activateDefaultHandler();
}

void Handler::activate(Editor& editor)
{
    // Set before the hook, so an onActivate that completes at once already meets this tool's own
    // lock.
    editor.setActiveHandlerLock(options.defaultLock);
    onActivate(editor);
}

void Handler::deactivate(Editor& editor)
{
    onDeactivate(editor);
}

bool Handler::startDrag(Editor&, const CanvasPointerEvent& e)
{
    if (e.button != Mouse::BUTTON1)
        return false;
    dragging = true;
    dragStartPoint = e.point;
    dragPoint = dragStartPoint;
    return true;
}

void Handler::followDrag(Editor&, const CanvasPointerEvent& e)
{
    dragPoint = e.point;
}

bool Handler::endsDrag(const CanvasPointerEvent& e) const
{
    return dragging && (e.button == Mouse::BUTTON1 || e.button == Mouse::LOST_RELEASE);
}

void Handler::pointerDown(Editor& editor, const CanvasPointerEvent& e)
{
    if (!startDrag(editor, e))
        return;
    initialize(editor, e);
    editor.repaint();
    drawDragging(editor, e);
}

void Handler::pointerMove(Editor& editor, const CanvasPointerEvent& e)
{
    if (dragging) {
        followDrag(editor, e);
        update(editor, e);
        editor.repaint();
        drawDragging(editor, e);
    } else {
        updateHovering(editor, e);
        editor.repaint();
        drawHovering(editor, e);
    }
}

void Handler::pointerUp(Editor& editor, const CanvasPointerEvent& e)
{
    if (!endsDrag(e))
        return;
    finalize(editor, e);
    editor.repaint();
    // finalize still needs the drag points, and complete may switch tools, so the reset goes
    // between them.
    reset();
    complete(editor);
}

bool Handler::keyDown(Editor& editor, const KeyEvent& e)
{
    if (e.key == "Escape" && dragging) {
        editor.transform.cancelAction();
        editor.repaint();
        cancel(editor);
        complete(editor);
    }
    return false;
}

} // namespace brivo
