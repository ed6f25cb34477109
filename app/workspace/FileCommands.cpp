/*
 * Provides what the file commands share: turning exceptions into notifications and log lines,
 * checking paths against the workspace, tracking the working file, running a command through the
 * manager, and the steps a command leaves for later. A path check throws, and the calling
 * command's catch block passes the exception to reportFailure. The delayed steps run after their
 * command has moved on, so they look at a shared flag after their wait to learn whether this
 * object still exists.
 */
#include "app/workspace/FileCommands.h"

#include "app/workspace/ExplorerStore.h"
#include "app/workspace/FileCommandGuard.h"
#include "app/workspace/WorkspaceConstants.h"
#include "app/workspace/WorkspacePaths.h"
#include "engine/model/log.h"

namespace brivo::workspace {

void reportFailure(Notifier& notifier, const QString& notification, const std::string& consoleText,
    const std::exception& error)
{
    // A Refusal carries words meant for the user, so its own text is shown and nothing is logged.
    // For other exceptions the user sees the general notification and the detail goes to the log.
    if (dynamic_cast<const Refusal*>(&error)) {
        notifier.error(QString::fromUtf8(error.what()));
        return;
    }
    notifier.error(notification);
    log::error(consoleText + " " + error.what());
}

FileCommands::FileCommands(WorkspaceApi& api, ExplorerStore& explorer, FavoritesStore& favorites,
    RecentsStore& recents, DocumentSession& session, Notifier& notifier)
    : m_api(api)
    , m_explorer(explorer)
    , m_favorites(favorites)
    , m_recents(recents)
    , m_session(session)
    , m_notifier(notifier)
{ }

// Delayed steps hold their own reference to this flag, so it outlives the object and can tell them
// to stop.
FileCommands::~FileCommands()
{
    *m_alive = false;
}

QString FileCommands::workspace() const
{
    return m_session.workspaceDir();
}

QString FileCommands::draftsDir() const
{
    return workspace() + m_api.getSeparator() + QString::fromUtf8(DRAFTS_FOLDER_NAME);
}

void FileCommands::requireInside(const QString& path) const
{
    if (!isInsideFolder(workspace(), path))
        throw WorkspaceError("\"" + path.toStdString() + "\" does not lie inside the workspace");
}

void FileCommands::requireRealInside(const QString& path) const
{
    // Checked on the path as given first, so a path that is plainly outside gets that message and
    // not the one about where it leads.
    requireInside(path);
    if (!isRealPathInside(workspace(), path))
        throw WorkspaceError("\"" + path.toStdString() + "\" leads outside the workspace");
}

void FileCommands::adoptWorkingFile(const FileEntry& entry)
{
    // A rename or a move takes what was seen of the file along with it.
    if (std::optional<FileEntry> before = m_session.workingFile();
        before && m_seen && m_seen->path == before->fullPath)
        m_seen->path = entry.fullPath;
    // Remembered together because runSave checks this path against the workspace it was adopted
    // in, which may no longer be the current one.
    m_adoptedPath = entry.fullPath;
    m_adoptedWorkspace = workspace();
    m_session.setWorkingFile(entry);
}

bool FileCommands::isWorkingFile(const QString& path) const
{
    auto working = m_session.workingFile();
    return working && working->fullPath == path;
}

Task<app::Outcome> FileCommands::execute(const std::string& id, Json args)
{
    // Shared by the callback and the returned task, so the outcome has a place to go whichever of
    // them is released first. Later outcomes are ignored; the first one stands.
    auto state = std::make_shared<detail::TaskState<app::Outcome>>();
    m_commands->execute(id, args, [state](app::Outcome outcome) {
        if (state->done)
            return;
        state->value.emplace(std::move(outcome));
        state->finish();
    });
    return Task<app::Outcome>(state);
}

Task<> FileCommands::openLater(QString path)
{
    // Copied into the coroutine before the wait: reading m_alive afterwards would itself touch a
    // destroyed object.
    const std::shared_ptr<bool> alive = m_alive;
    co_await Delay { 0 };
    if (!*alive)
        co_return;
    // With no manager there is no command to run, so open is called directly and does its own
    // reporting.
    if (!m_commands) {
        co_await open(path);
        co_return;
    }
    // The opening reports its own failures; what is left is the manager's refusal.
    // Built apart: GCC cannot keep a braced list alive across the suspension.
    Json args = Json::object();
    args["filePath"] = path.toStdString();
    app::Outcome opened = co_await execute("file:open", std::move(args));
    if (!opened.ok())
        log::error("[] Failed to open file: " + path.toStdString() + " " + opened.errorText());
}

Task<> FileCommands::showFolderLater(Task<> refresh, QString path, int delayMs)
{
    const std::shared_ptr<bool> alive = m_alive;
    co_await Delay { delayMs };
    if (!*alive)
        co_return;
    // The tree is read again first, so the lookup finds the folder as it is now.
    co_await refresh.settled();
    std::optional<FileEntry> folder = m_explorer.findFolder(path);
    // A miss keeps what is shown rather than resetting the view and its sort order.
    if (folder)
        co_await m_explorer.setCurrentFolder(folder).settled();
}

Task<> FileCommands::showNewFolder(QString path)
{
    // Nobody awaits this step: the folder is made, only showing it failed.
    try {
        FileEntry entry = co_await m_api.getFileEntry(path);
        co_await m_explorer.setCurrentFolder(entry);
    } catch (const std::exception& e) {
        log::error("Failed to show the new folder " + path.toStdString() + ": " + e.what());
    }
}

Task<> FileCommands::showTrashLater()
{
    const std::shared_ptr<bool> alive = m_alive;
    co_await Delay { 100 };
    if (!*alive)
        co_return;
    // The entry is put together from the known path and tag, not read with getFileEntry as
    // showNewFolder does.
    Json trash = Json::object();
    trash["isDirectory"] = true;
    trash["fullPath"]
        = (workspace() + m_api.getSeparator() + QString::fromUtf8(TRASH_FOLDER_NAME)).toStdString();
    trash["tag"] = TAG_TRASH;
    co_await m_explorer.setCurrentFolder(m_api.createFileEntry(trash), true).settled();
}

// Left behind by quit() once ensureSave has agreed; the wait lets that command end before the
// session quits.
Task<> FileCommands::quitLater()
{
    const std::shared_ptr<bool> alive = m_alive;
    co_await Delay { 100 };
    if (!*alive)
        co_return;
    m_session.quit();
}

} // namespace brivo::workspace
