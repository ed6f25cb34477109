/*
 * Registers the stacking, alignment and distribution commands from one table, as they differ only
 * in id, description and the Actions method they run. When a command runs, its handler looks up
 * the editor, turns the arguments into a target list and calls the row's method on it. Another
 * command of this kind needs just another row.
 */
#include "app/core/App.h"
#include "app/core/commands/Commands.h"
#include "engine/editor/Editor.h"

namespace brivo::app {

namespace {

struct AlignRow {
    const char* id;
    const char* description;
    // A pointer to a member of Actions, so a listed method must have this signature; an empty
    // optional stands for the selection.
    ShapeList (Actions::*operation)(const OptionalShapes&);
};

const AlignRow alignRows[] = {
    { "align:bring-to-front",
        "Bring shapes to front. If no shapes are given, bring selected shapes to front.",
        &Actions::bringToFront },
    { "align:send-to-back", "Send shapes to back. If no shapes are given, send selected shapes to back.",
        &Actions::sendToBack },
    { "align:bring-forward", "Bring shapes forward. If no shapes are given, bring selected shapes forward.",
        &Actions::bringForward },
    { "align:send-backward", "Send shapes backward. If no shapes are given, send selected shapes backward.",
        &Actions::sendBackward },
    { "align:align-left", "Align shapes to left. If no shapes are given, align selected shapes to left.",
        &Actions::alignLeft },
    { "align:align-right", "Align shapes to right. If no shapes are given, align selected shapes to right.",
        &Actions::alignRight },
    { "align:align-center",
        "Align shapes to center. If no shapes are given, align selected shapes to center.",
        &Actions::alignCenter },
    { "align:align-top", "Align shapes to top. If no shapes are given, align selected shapes to top.",
        &Actions::alignTop },
    { "align:align-bottom",
        "Align shapes to bottom. If no shapes are given, align selected shapes to bottom.",
        &Actions::alignBottom },
    { "align:align-middle",
        "Align shapes to middle. If no shapes are given, align selected shapes to middle.",
        &Actions::alignMiddle },
    { "align:distribute-horizontally",
        "Distribute shapes horizontally. If no shapes are given, distribute selected shapes horizontally.",
        &Actions::alignHorizontalSpaceAround },
    { "align:distribute-vertically",
        "Distribute shapes vertically. If no shapes are given, distribute selected shapes vertically.",
        &Actions::alignVerticalSpaceAround },
};

} // namespace

void registerAlignCommands(App& app)
{
    for (const AlignRow& row : alignRows) {
        // The row is copied into the handler, while app is held by reference and must outlive the
        // registered commands.
        app.commands.registerSync(row.id, row.description,
            { { "shapeIdArray", ArgRule::optionalTextList() } }, [&app, row](const Json& args) {
                // Looked up on each run, since the editor may not exist yet at registration;
                // without one the command fails here. A shapeIdArray of [] still counts as given,
                // so it targets no shapes instead of the selection.
                Editor& editor = requireEditor(app);
                // Without ids the operation takes the selection's own list, which
                // distributing sorts along with the shapes.
                (editor.actions.*row.operation)(targetShapes(editor, args));
                return Json();
            });
    }
}

} // namespace brivo::app
