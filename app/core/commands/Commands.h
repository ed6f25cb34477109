#pragma once

// The application's own commands, registered after the file commands in the
// order edit, shape, align, tool, view, help.

#include "app/core/CommandManager.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brivo {
class Editor;
class Shape;
} // namespace brivo

namespace brivo::app {

class App;

void registerEditCommands(App& app);
void registerShapeCommands(App& app);
void registerAlignCommands(App& app);
void registerToolCommands(App& app);
void registerViewCommands(App& app);
void registerHelpCommands(App& app);

// The application's editor; fails when it does not exist yet.
Editor& requireEditor(App& app);
// The shapes of the ids, in order, duplicates kept. Pages and the document are not
// shapes to act on here; any id that names something else fails with
// "Shape not found: shapeId=<id>" before anything changes.
std::vector<std::shared_ptr<Shape>> getShapesByIds(Editor& editor, const Json& ids);
// The named shapes when `shapeIdArray` is present, else nothing (the selection).
std::optional<std::vector<std::shared_ptr<Shape>>> targetShapes(Editor& editor, const Json& args);

Json shapeIds(const std::vector<std::shared_ptr<Shape>>& shapes);

} // namespace brivo::app
