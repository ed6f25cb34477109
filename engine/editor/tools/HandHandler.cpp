#include "engine/editor/tools/HandHandler.h"

#include "engine/editor/Editor.h"
#include "engine/model/Constants.h"

namespace brivo {

HandHandler::HandHandler()
    : Handler("Hand", HandlerOptions { true })
{ }

void HandHandler::reset()
{
    Handler::reset();
    dx = 0;
    dy = 0;
}

void HandHandler::onActivate(Editor& editor)
{
    editor.setCursor(Cursor::GRAB);
}

void HandHandler::onDeactivate(Editor& editor)
{
    editor.setCursor(Cursor::DEFAULT);
}

void HandHandler::pointerDown(Editor& editor, const CanvasPointerEvent& e)
{
    if (e.button != Mouse::BUTTON1)
        return;
    editor.setCursor(Cursor::GRABBING);
    dragging = true;
    dragStartPoint = editor.canvas.globalCoordTransformRev({ e.x, e.y });
    dragPoint = dragStartPoint;
    dx = 0;
    dy = 0;
}

void HandHandler::pointerMove(Editor& editor, const CanvasPointerEvent& e)
{
    editor.repaint();
    if (!dragging)
        return;
    // The origin moved with every earlier step, so this is only the
    // pointer's movement since the last event.
    dragPoint = editor.canvas.globalCoordTransformRev({ e.x, e.y });
    dx = dragPoint[0] - dragStartPoint[0];
    dy = dragPoint[1] - dragStartPoint[1];
    editor.moveOrigin(dx, dy);
}

void HandHandler::pointerUp(Editor& editor, const CanvasPointerEvent& e)
{
    if (!endsDrag(e))
        return;
    editor.setCursor(Cursor::GRAB);
    reset();
    complete(editor);
}

} // namespace brivo
