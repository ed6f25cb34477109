/*
 * Registers one command per entry of a table of tools. The table pairs a command id with the
 * handler to activate, and a single callback serves the whole table, so a new tool of this kind
 * needs only a new row. The editor is looked up when a command runs, not when it is registered.
 */
#include "app/core/App.h"
#include "app/core/commands/Commands.h"
#include "engine/editor/Editor.h"

namespace brivo::app {

namespace {

struct ToolRow {
    const char* id;
    const char* description;
    const char* handler; // null: the editor's default tool
};

const ToolRow toolRows[] = {
    { "tool:select", "Activate select handler", nullptr },
    { "tool:hand", "Activate hand handler", "Hand" },
    { "tool:eraser", "Activate eraser handler", "Eraser" },
    { "tool:rectangle", "Activate rectangle handler", "Rectangle" },
    { "tool:ellipse", "Activate ellipse handler", "Ellipse" },
    { "tool:text", "Activate text handler", "Text" },
    { "tool:image", "Activate image handler", "Image" },
    { "tool:frame", "Activate frame handler", "Frame" },
    { "tool:connector", "Activate connector handler", "Connector" },
    { "tool:line", "Activate line handler", "Line" },
    { "tool:freehand", "Activate freehand handler", "Freehand" },
    { "tool:highlighter", "Activate highlighter handler", "Highlighter" },
};

} // namespace

void registerToolCommands(App& app)
{
    for (const ToolRow& row : toolRows) {
        // The row is copied into the callback, while the app is held by reference and so must
        // outlive the registered commands.
        app.commands.registerSync(row.id, row.description, {}, [&app, row](const Json&) {
            Editor& editor = requireEditor(app);
            if (row.handler)
                editor.activateHandler(row.handler);
            else
                editor.activateDefaultHandler();
            return Json();
        });
    }
}

} // namespace brivo::app
