/*
 * Turns on squaring with Shift in the shared box drag and supplies an ellipse from the factory as
 * its shape.
 */
#include "engine/editor/tools/EllipseFactoryHandler.h"

#include "engine/editor/Editor.h"
#include "engine/model/shapes/Ellipse.h"

namespace brivo {

EllipseFactoryHandler::EllipseFactoryHandler()
    : BoxFactoryHandler("Ellipse", true)
{ }

ShapePtr EllipseFactoryHandler::createShape(Editor& editor, const Rect& rect)
{
    return editor.factory.createEllipse(rect);
}

} // namespace brivo
