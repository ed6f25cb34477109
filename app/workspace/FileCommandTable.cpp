/*
 * Binds the file command ids to the methods of FileCommands. The manager gets an id, a
 * description, the shape of the arguments and a handler for each command. A handler reads the JSON
 * arguments it takes, starts the matching method and gives the returned task to finish() together
 * with the Done callback. The handlers keep a plain pointer to the FileCommands object, so it must
 * stay alive for as long as the commands can be run.
 */
#include "app/workspace/FileCommandTable.h"

#include "app/core/CommandManager.h"
#include "app/workspace/FileCommands.h"
#include "app/workspace/TaskOutcome.h"

namespace brivo::workspace {

namespace {

using app::ArgRule;
using app::Done;

// Gives a null string when the key is absent or holds something other than text, so a left out
// basePath reaches the method as an empty string.
QString text(const app::Json& args, const char* key)
{
    auto it = args.find(key);
    return it != args.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Takes the strings of an array in order and skips other elements: ["a", 3, "b"] gives a and b. A
// missing key or a value that is no array gives an empty list.
QStringList texts(const app::Json& args, const char* key)
{
    QStringList out;
    auto it = args.find(key);
    if (it != args.end() && it->is_array())
        for (const auto& v : *it)
            if (v.is_string())
                out << QString::fromStdString(v.get<std::string>());
    return out;
}

} // namespace

void registerFileCommands(app::CommandManager& commands, FileCommands& files)
{
    // The manager is captured by reference because reg is called only within this function; the
    // handlers it passes on are run later and must not refer to locals.
    auto reg = [&commands](const char* id, const char* description, app::ArgShape shape,
                   std::function<void(const app::Json&, Done)> handler) {
        commands.registerCommand(id, description, std::move(shape), std::move(handler));
    };
    FileCommands* f = &files;
    files.setCommandManager(&commands);
    reg("file:new", "Create a new file", { { "basePath", ArgRule::optionalText() } },
        [f](const app::Json& a, Done d) { finish(f->newFile(text(a, "basePath")), d); });
    reg("file:open", "Open a file.", { { "filePath", ArgRule::text() } },
        [f](const app::Json& a, Done d) { finish(f->open(text(a, "filePath")), d); });
    reg("file:save", "Save the working file", {},
        [f](const app::Json&, Done d) { finish<bool>(f->save(), d); });
    reg("file:rename", "Rename a file.", { { "filePath", ArgRule::text() }, { "newName", ArgRule::text() } },
        [f](const app::Json& a, Done d) { finish(f->rename(text(a, "filePath"), text(a, "newName")), d); });
    reg("file:delete", "Delete files.", { { "filePaths", ArgRule::textList() } },
        [f](const app::Json& a, Done d) { finish(f->deleteFiles(texts(a, "filePaths")), d); });
    reg("file:rename-folder", "Rename a folder.",
        { { "dirPath", ArgRule::text() }, { "newName", ArgRule::text() } }, [f](const app::Json& a, Done d) {
            finish(f->renameFolder(text(a, "dirPath"), text(a, "newName")), d);
        });
    reg("file:delete-folder", "Delete a folder permanently.", { { "dirPath", ArgRule::text() } },
        [f](const app::Json& a, Done d) { finish(f->deleteFolder(text(a, "dirPath")), d); });
    reg("file:duplicate", "Duplicate a file.", { { "filePath", ArgRule::text() } },
        [f](const app::Json& a, Done d) {
            // A duplicate may end without a path. The converter turns that into JSON null and a
            // path into a JSON string, so the caller can tell the two apart.
            finish<std::optional<QString>>(f->duplicate(text(a, "filePath")), d, [](const auto& t) {
                const auto& path = t.result();
                return path ? app::Json(path->toStdString()) : app::Json();
            });
        });
    reg("file:add-to-favorites", "Add a file to favorites.", { { "filePath", ArgRule::text() } },
        [f](const app::Json& a, Done d) { finish(f->addToFavorites(text(a, "filePath")), d); });
    reg("file:remove-from-favorites", "Remove a file from favorites.", { { "filePath", ArgRule::text() } },
        [f](const app::Json& a, Done d) { finish(f->removeFromFavorites(text(a, "filePath")), d); });
    reg("file:new-folder", "Create a new folder in the specified base directory.",
        { { "basePath", ArgRule::optionalText() }, { "dirName", ArgRule::text() } },
        [f](const app::Json& a, Done d) {
            finish(f->newFolder(text(a, "basePath"), text(a, "dirName")), d);
        });
    reg("file:move", "Move files to a folder.",
        { { "filePaths", ArgRule::textList() }, { "newPath", ArgRule::text() } },
        [f](const app::Json& a, Done d) { finish(f->move(texts(a, "filePaths"), text(a, "newPath")), d); });
    reg("file:move-to-trash", "Move files to trash.", { { "filePaths", ArgRule::textList() } },
        [f](const app::Json& a, Done d) { finish(f->moveToTrash(texts(a, "filePaths")), d); });
    reg("file:empty-trash", "Empty the trash folder.", {},
        [f](const app::Json&, Done d) { finish(f->emptyTrash(), d); });
    // The request's own defaults are the ones the command announces and fills in.
    const ExportRequest defaults;
    // With these defaults a call that names no options asks for a PNG at scale 1 with margin 4 and
    // a filled background.
    reg("file:export-image", "Export as an image",
        { { "shapeIdArray", ArgRule::textList(app::Json::array()) },
            { "format",
                ArgRule::oneOf(
                    { "image/png", "image/jpeg", "image/webp", "image/svg+xml" }, defaults.format) },
            { "scale", ArgRule::number(defaults.scale) }, { "dark", ArgRule::optionalBoolean() },
            { "fillBackground", ArgRule::boolean(defaults.fillBackground) },
            { "margin", ArgRule::number(defaults.margin) } },
        [f](const app::Json& a, Done d) {
            ExportRequest request;
            for (const QString& id : texts(a, "shapeIdArray"))
                request.shapeIds.push_back(id.toStdString());
            request.format = a.value("format", request.format);
            request.scale = a.value("scale", request.scale);
            // Stays empty unless a boolean came in; AppSession::exportImage() then follows the
            // dark mode setting.
            if (a.contains("dark") && a["dark"].is_boolean())
                request.dark = a["dark"].get<bool>();
            request.fillBackground = a.value("fillBackground", request.fillBackground);
            request.margin = a.value("margin", request.margin);
            // Worked out now and captured by value, since request is a local of this handler and
            // may be gone when the task ends.
            const bool svg = request.format == "image/svg+xml";
            finish<QByteArray>(f->exportImage(request), d, [svg](const auto& t) {
                const QByteArray& bytes = t.result();
                // SVG is text and fits a JSON string. Encoded image bytes are in general not valid
                // UTF-8, so they go out as a JSON binary value.
                if (svg)
                    return app::Json(bytes.toStdString());
                return app::Json::binary(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
            });
        });
    // Quitting is a task like the other commands, so its outcome reaches Done through finish() as
    // well.
    reg("file:quit", "Quit the application", {}, [f](const app::Json&, Done d) { finish(f->quit(), d); });
}

} // namespace brivo::workspace
