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

void HandHandler::initialize(Editor& editor, const CanvasPointerEvent&)
{
    editor.setCursor(Cursor::GRABBING);
    dx = 0;
    dy = 0;
}

void HandHandler::update(Editor& editor, const CanvasPointerEvent&)
{
    // The origin moved with every earlier step, so this is only the
    // pointer's movement since the last event.
    dx = dragPoint[0] - dragStartPoint[0];
    dy = dragPoint[1] - dragStartPoint[1];
    editor.moveOrigin(dx, dy);
}

void HandHandler::finalize(Editor& editor, const CanvasPointerEvent&)
{
    editor.setCursor(Cursor::GRAB);
}

} // namespace brivo
