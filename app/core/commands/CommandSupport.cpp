/*
 * Turns command arguments into shapes from the editor's store, and shapes back into ids, throwing
 * when the editor or a named shape is missing.
 */
#include "app/core/App.h"
#include "app/core/commands/Commands.h"
#include "engine/editor/Editor.h"
#include "engine/model/shapes/Page.h"

#include <stdexcept>

namespace brivo::app {

Editor& requireEditor(App& app)
{
    if (!app.editor)
        throw std::runtime_error("Editor not found");
    return *app.editor;
}

std::vector<std::shared_ptr<Shape>> getShapesByIds(Editor& editor, const Json& ids)
{
    std::vector<std::shared_ptr<Shape>> shapes;
    if (!ids.is_array())
        return shapes;
    for (const Json& id : ids) {
        // An id that is not text is looked up by its JSON form, so 7 is searched as "7".
        const std::string text = id.is_string() ? id.get<std::string>() : id.dump();
        auto shape = std::dynamic_pointer_cast<Shape>(editor.store.getById(text));
        if (!shape || std::dynamic_pointer_cast<Page>(shape))
            throw std::runtime_error("Shape not found: shapeId=" + text);
        shapes.push_back(std::move(shape));
    }
    return shapes;
}

std::optional<std::vector<std::shared_ptr<Shape>>> targetShapes(Editor& editor, const Json& args)
{
    auto it = args.find("shapeIdArray");
    // Only a missing key means the selection; an empty array, or a value that is no array, gives
    // an empty list.
    if (it == args.end())
        return std::nullopt;
    return getShapesByIds(editor, *it);
}

Json shapeIds(const std::vector<std::shared_ptr<Shape>>& shapes)
{
    Json ids = Json::array();
    for (const auto& shape : shapes)
        ids.push_back(shape->id);
    return ids;
}

} // namespace brivo::app
