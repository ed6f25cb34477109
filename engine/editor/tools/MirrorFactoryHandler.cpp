/*
 * Lets the box tool draw mirrors: the gesture is inherited, and only the call that makes the shape
 * differs.
 */
#include "engine/editor/tools/MirrorFactoryHandler.h"

#include "engine/editor/Editor.h"
#include "engine/model/shapes/Mirror.h"

namespace brivo {

MirrorFactoryHandler::MirrorFactoryHandler()
    : BoxFactoryHandler("Mirror", false)
{ }

ShapePtr MirrorFactoryHandler::createShape(Editor& editor, const Rect& rect)
{
    return editor.factory.createMirror(rect);
}

} // namespace brivo
