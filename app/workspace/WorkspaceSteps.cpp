/*
 * Builds the set of callbacks through which the application reaches the workspace without knowing
 * its classes. Each callback turns plain strings and JSON into the workspace's own types, calls
 * one of its parts and turns the answer back. Steps that take time report through the Done they
 * are given, as resolved or rejected.
 */
#include "app/workspace/WorkspaceSteps.h"

#include "app/workspace/AppSession.h"
#include "app/workspace/FileCommandTable.h"
#include "app/workspace/TaskOutcome.h"
#include "app/workspace/Workspace.h"

#include <string>

namespace brivo::workspace {

app::AppSteps workspaceSteps(Workspace& ws, AppSession& session)
{
    app::AppSteps steps;
    // The callbacks hold this pointer, and storesReady a reference to the session, so both objects
    // must outlive the returned steps.
    Workspace* w = &ws;
    steps.storesReady = [w, &session](app::App& application) {
        session.attach(application);
        // The file browser is made before page storage exists; its order is read once it does.
        w->explorer.reload();
    };
    steps.ensureSave = [w](app::Done done) {
        auto saved = w->commands.ensureSave();
        // The callback keeps its own handle on the task to read the outcome from it. A save can
        // end without an error and still give false; that is rejected too, so only a true result
        // resolves.
        saved.onDone([saved, done = std::move(done)] {
            if (saved.failed())
                done(app::Outcome::reject(saved.error()));
            else if (!saved.result())
                done(app::Outcome::reject("The document could not be saved and is kept open"));
            else
                done(app::Outcome::resolve());
        });
    };
    steps.ensureWorkspace = [w](const std::string& dir, app::Done done) {
        finish<QString>(w->api.ensureWorkspace(QString::fromStdString(dir)), std::move(done));
    };
    // An empty result means the lock was taken; otherwise the text says who holds it. A holder
    // with pid 4120 on host "desk" gives "process 4120 on desk", and a pid of 0 gives the general
    // wording.
    steps.lockWorkspace = [w](const std::string& dir) -> std::optional<std::string> {
        std::optional<WorkspaceLock::Holder> holder = w->lock.acquire(QString::fromStdString(dir));
        if (!holder)
            return std::nullopt;
        if (holder->pid == 0)
            return std::string("another program");
        return "process " + std::to_string(holder->pid) + " on " + holder->host.toStdString();
    };
    steps.reloadWorkspaceLists = [w](app::Done done) {
        auto recents = w->recents.reload();
        // The favorites are reloaded only after the recents have succeeded. If the recents fail,
        // their error is reported and the function returns, so done is not handed on a second
        // time.
        recents.onDone([w, recents, done = std::move(done)] {
            if (recents.failed()) {
                done(app::Outcome::reject(recents.error()));
                return;
            }
            finish<bool>(w->favorites.reload(), done);
        });
    };
    steps.fetchFolders
        = [w](const std::string& dir) { w->explorer.fetchFolders(QString::fromStdString(dir)); };
    steps.showFolder = [w](const app::Json& folder) {
        w->explorer.setCurrentFolder(FileEntry::fromJson(folder));
        w->explorer.setView(ExplorerStore::View::Folder);
    };
    steps.createFileEntry = [w](const std::string& fullPath, bool isDirectory, const std::string& tag) {
        Json partial { { "fullPath", fullPath }, { "isDirectory", isDirectory } };
        // An empty tag leaves the key out of the entry's JSON altogether.
        if (!tag.empty())
            partial["tag"] = tag;
        return w->api.createFileEntry(partial).toJson();
    };
    steps.registerFileCommands
        = [w](app::CommandManager& commands) { registerFileCommands(commands, w->commands); };
    steps.prepareOpen
        = [w](const std::string& path) { w->commands.prepareOpen(QString::fromStdString(path)); };
    steps.fileSort = [w] {
        const auto& s = w->explorer.sortBy();
        return app::Json { { "field", s.field.toStdString() }, { "direction", s.direction.toStdString() } };
    };
    steps.setFileSort = [w](const app::Json& sortBy) {
        SortBy s;
        // Each key falls back on its own: { "field": "name" } sorts by name with "desc", and an
        // empty object gives "mtime" with "desc".
        s.field = QString::fromStdString(sortBy.value("field", std::string("mtime")));
        s.direction = QString::fromStdString(sortBy.value("direction", std::string("desc")));
        w->explorer.setSortBy(s);
    };
    return steps;
}

} // namespace brivo::workspace
