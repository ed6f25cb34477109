/*
 * Supplies the highlighter stroke to the freehand tool, passing false for closable; the gesture
 * itself is inherited unchanged.
 */
#include "engine/editor/tools/HighlighterFactoryHandler.h"

#include "engine/editor/Editor.h"
#include "engine/model/shapes/Highlighter.h"

namespace brivo {

HighlighterFactoryHandler::HighlighterFactoryHandler()
    : FreehandFactoryHandler("Highlighter", false)
{ }

ShapePtr HighlighterFactoryHandler::createStroke(Editor& editor, const Path& points)
{
    return editor.factory.createHighlighter(points);
}

} // namespace brivo
