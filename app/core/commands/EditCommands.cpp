/*
 * Registers undo, redo, delete, clipboard, duplicate and select-all commands over the editor's
 * actions, plus one that copies an image of shapes. Commands that finish within the call use
 * registerSync and return their result; copy, cut, paste and the image copy get a done callback
 * and end through it. Where an id list is taken, leaving it out means the selection, except for
 * the image copy, whose list defaults to empty.
 */
#include "app/core/App.h"
#include "app/core/Constants.h"
#include "app/core/CoreStores.h"
#include "app/core/commands/Commands.h"
#include "engine/editor/Editor.h"
#include "engine/model/log.h"
#include "engine/render/export/Export.h"
#include "engine/render/export/PageScene.h"
#include "host/HostBridge.h"

namespace brivo::app {

namespace {

// Shared by delete, copy and cut, so that the three accept the same argument.
ArgShape shapeIdsOnly()
{
    return { { "shapeIdArray", ArgRule::optionalTextList() } };
}

// Clipboard failures of the editor come back as exceptions of our own.
ClipboardManager::Failed rejectWith(const Done& done)
{
    // The callback is captured by value, since a failure may be reported after the command handler
    // has returned.
    return [done](const std::exception& error) { done(Outcome::reject(error.what())); };
}

// Renders the shapes and ends with the SVG text or the image bytes. Apart from dark, the arguments
// are read without a presence check, so this relies on the defaults declared where the command is
// registered.
void copyImage(App& app, const Json& args, const Done& done)
{
    Editor& editor = requireEditor(app);
    Page* page = editor.getCurrentPage();
    if (!page)
        throw std::runtime_error("No page found");
    const auto shapes = getShapesByIds(editor, args["shapeIdArray"]);
    // Qualified because brivo::app has an ExportImageOptions of its own, which would be found
    // first.
    brivo::ExportImageOptions options;
    options.format = args["format"].get<std::string>();
    options.scale = args["scale"].get<double>();
    // Without an explicit choice the image follows the user's dark-mode setting; an explicit false
    // wins over that setting.
    options.dark = args.contains("dark") ? args["dark"].get<bool>() : app.stores().settings.darkMode();
    options.fillBackground = args["fillBackground"].get<bool>();
    options.margin = args["margin"].get<double>();
    PageScene scene(*page, shapes);
    // SVG ends here with its text as the result; the host calls below handle only the other
    // formats.
    if (options.format == "image/svg+xml") {
        const std::string css
            = FontStore::buildFontFaceCss(app.stores().fonts.fonts(), std::string(WEBSITE_URL));
        done(Outcome::resolve(exportSvg(editor.canvas, scene, options, css)));
        return;
    }
    auto blob = exportImage(editor.canvas, scene, options);
    if (!blob) {
        done(Outcome::reject("Failed to render the image"));
        return;
    }
    // Copied out of the blob, because the result is handed over only after two host replies, when
    // the locals of this function may be gone.
    std::vector<std::uint8_t> bytes(blob->begin(), blob->end());
    Json result = Json::binary(bytes);
    host::HostBridge& bridge = app.bridge();
    // The clipboard call takes an image held by the host, so the bytes are first turned into one
    // and the value of that reply is passed on.
    bridge.invoke("plugin:image|from_bytes", { { "bytes", Json::binary(bytes) } },
        [&bridge, done, result](host::HostReply image) {
            if (!image.ok) {
                done(Outcome::reject(image.errorText()));
                return;
            }
            // Ends only once the clipboard holds the image, so callers never confirm a failed copy.
            bridge.invoke("plugin:clipboard-manager|write_image", { { "image", image.value } },
                [done, result](host::HostReply written) {
                    if (!written.ok) {
                        done(Outcome::reject(written.errorText()));
                        return;
                    }
                    done(Outcome::resolve(result));
                });
        });
}

} // namespace

void registerEditCommands(App& app)
{
    CommandManager& commands = app.commands;
    commands.registerSync("edit:undo", "Undo", {}, [&app](const Json&) {
        requireEditor(app).actions.undo();
        return Json();
    });
    commands.registerSync("edit:redo", "Redo", {}, [&app](const Json&) {
        requireEditor(app).actions.redo();
        return Json();
    });
    commands.registerSync("edit:delete", "Delete shapes given shape ids or selected shapes", shapeIdsOnly(),
        [&app](const Json& args) {
            Editor& editor = requireEditor(app);
            editor.actions.remove(targetShapes(editor, args));
            // Gives back the ids it was given, or null when the selection was the target.
            return args.value("shapeIdArray", Json());
        });
    commands.registerCommand("edit:copy", "Copy shapes given shape ids or selected shapes", shapeIdsOnly(),
        [&app](const Json& args, Done done) {
            Editor& editor = requireEditor(app);
            // Taken before the call, because the callback may run after args is gone. It echoes
            // the given ids and is null for the selection.
            Json result = args.value("shapeIdArray", Json());
            editor.actions.copy(
                targetShapes(editor, args),
                [done, result](const ShapeList&) { done(Outcome::resolve(result)); }, rejectWith(done));
        });
    commands.registerCommand("edit:cut", "Cut shapes given shape ids or selected shapes", shapeIdsOnly(),
        [&app](const Json& args, Done done) {
            Editor& editor = requireEditor(app);
            Json result = args.value("shapeIdArray", Json());
            editor.actions.cut(
                targetShapes(editor, args),
                [done, result](const ShapeList&) { done(Outcome::resolve(result)); }, rejectWith(done));
        });
    commands.registerCommand("edit:paste", "Paste shapes from clipboard", {}, [&app](const Json&, Done done) {
        // The result comes from the callback's list, since the ids of the pasted shapes are not
        // known before.
        requireEditor(app).actions.paste(
            nullptr, [done](const ShapeList& shapes) { done(Outcome::resolve(shapeIds(shapes))); },
            rejectWith(done));
    });
    commands.registerSync("edit:duplicate", "Duplicate shapes given shape ids or selected shapes",
        { { "shapeIdArray", ArgRule::optionalTextList() }, { "parentId", ArgRule::optionalText() },
            { "dx", ArgRule::optionalNumber() }, { "dy", ArgRule::optionalNumber() } },
        [&app](const Json& args) {
            Editor& editor = requireEditor(app);
            auto shapes = targetShapes(editor, args);
            ObjPtr parent;
            if (args.contains("parentId"))
                parent = editor.store.getById(args["parentId"].get<std::string>());
            // Presence decides, not the value: with dx given as 0 and dy left out, the copies are
            // offset by 0 and 30.
            const double dx = args.contains("dx") ? args["dx"].get<double>() : 30;
            const double dy = args.contains("dy") ? args["dy"].get<double>() : 30;
            return shapeIds(editor.actions.duplicate(shapes, dx, dy, parent));
        });
    commands.registerSync("edit:select-all", "Select all shapes", {}, [&app](const Json&) {
        requireEditor(app).selection.selectAll();
        return Json();
    });
    commands.registerCommand("edit:copy-image-to-clipboard", "Copy the specified shapes image to clipboard",
        { { "shapeIdArray", ArgRule::textList(Json::array()) },
            { "format",
                ArgRule::oneOf({ "image/png", "image/jpeg", "image/webp", "image/svg+xml" }, "image/png") },
            { "scale", ArgRule::number(1) }, { "dark", ArgRule::optionalBoolean() },
            { "fillBackground", ArgRule::boolean(true) }, { "margin", ArgRule::number(4) } },
        [&app](const Json& args, Done done) { copyImage(app, args, done); });
}

} // namespace brivo::app
