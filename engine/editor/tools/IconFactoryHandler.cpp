/*
 * Plugs icon creation into the box tool, with an empty JSON array as the new icon's content.
 */
#include "engine/editor/tools/IconFactoryHandler.h"

#include "engine/editor/Editor.h"
#include "engine/model/shapes/Icon.h"

namespace brivo {

namespace {
// Used for both width and height.
const double ICON_VIEW_SIZE = 28;
}

IconFactoryHandler::IconFactoryHandler()
    : BoxFactoryHandler("Icon", false)
{ }

ShapePtr IconFactoryHandler::createShape(Editor& editor, const Rect& rect)
{
    return editor.factory.createIcon(rect, ICON_VIEW_SIZE, ICON_VIEW_SIZE, Json::array());
}

} // namespace brivo
