/*
 * Lets the box tool draw rectangles: the inherited gesture supplies the bounds, and the editor's
 * factory makes the shape.
 */
#include "engine/editor/tools/RectangleFactoryHandler.h"

#include "engine/editor/Editor.h"
#include "engine/model/shapes/Rectangle.h"

namespace brivo {

RectangleFactoryHandler::RectangleFactoryHandler()
    : BoxFactoryHandler("Rectangle", true)
{ }

ShapePtr RectangleFactoryHandler::createShape(Editor& editor, const Rect& rect)
{
    return editor.factory.createRectangle(rect);
}

} // namespace brivo
