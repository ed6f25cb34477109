// Creating, renaming and deleting folders.

#include "app/workspace/ExplorerStore.h"
#include "app/workspace/FileCommandGuard.h"
#include "app/workspace/FileCommands.h"
#include "app/workspace/PathListStore.h"
#include "app/workspace/WorkspaceApi.h"
#include "app/workspace/WorkspacePaths.h"

namespace brivo::workspace {

// Changes folders on disk through m_api and then brings the explorer, the recents, the favourites
// and the open document into line. The path and name checks come before the disk change, so a
// refusal leaves disk and lists as they were. After the change the folder tree is fetched again,
// and m_followUp keeps the task that shows the resulting folder. A failure at any step ends in the
// command's own catch, which passes it to reportFailure.
Task<> FileCommands::renameFolder(QString dirPath, QString newName)
{
    try {
        requireInside(dirPath);
        if (dirPath == workspace())
            throw WorkspaceError("the workspace folder itself is not renamed here");
        if (QString problem = nameProblem(newName); !problem.isEmpty())
            throw Refusal(problem);
        ParsedPath parts = co_await m_api.parsePath(dirPath, true);
        QString target = co_await m_api.join(parts.dir, newName);
        // An unchanged name gives the same path, which would otherwise be found on disk and
        // refused as taken.
        if (target == dirPath)
            co_return;
        const bool taken = co_await m_api.existsFile(target);
        if (taken)
            throw Refusal("Folder already exists.");
        co_await m_api.renameFile(dirPath, target);
        // The fetch starts here and is not awaited; the lists change meanwhile, and
        // showFolderLater receives the task.
        Task<> refresh = m_explorer.fetchFolders(workspace());
        m_recents.replacePath(dirPath, target);
        m_favorites.replacePath(dirPath, target);
        // The separator keeps siblings out: for /ws/a, the file /ws/ab/x does not start with
        // /ws/a/.
        const QString below = dirPath + m_api.getSeparator();
        if (auto working = m_session.workingFile(); working && working->fullPath.startsWith(below)) {
            // The cut leaves the separator on the remainder: renaming /ws/a to /ws/b turns
            // /ws/a/sub/x into /ws/b plus /sub/x.
            FileEntry moved = co_await m_api.getFileEntry(target + working->fullPath.mid(dirPath.size()));
            adoptWorkingFile(moved);
        }
        m_followUp = showFolderLater(refresh, target, 100);
    } catch (const std::exception& e) {
        reportFailure(m_notifier, "Failed to rename folder.", "Failed to rename folder:", e);
    }
}

Task<> FileCommands::deleteFolder(QString dirPath)
{
    try {
        requireInside(dirPath);
        if (dirPath == workspace())
            throw WorkspaceError("the workspace folder itself is not deleted here");
        const bool exists = co_await m_api.existsFile(dirPath);
        if (!exists)
            throw Refusal("Folder does not exist.");
        std::vector<std::string> children = co_await m_api.readDirNames(dirPath);
        // No document goes with the folder, so this command leaves recents, favourites and the
        // working file alone.
        if (!children.empty())
            throw Refusal("Folder is not empty.");
        co_await m_api.removeFile(dirPath);
        Task<> refresh = m_explorer.fetchFolders(workspace());
        m_followUp = showFolderLater(refresh, draftsDir(), 100);
    } catch (const std::exception& e) {
        reportFailure(m_notifier, "Failed to delete folder.", "Failed to delete folder:", e);
    }
}

Task<> FileCommands::newFolder(QString basePath, QString dirName)
{
    try {
        const QString base = basePath.isEmpty() ? workspace() : basePath;
        requireInside(base);
        // No name at all gives the date name; a typed one must be a plain name.
        if (!dirName.isEmpty())
            if (QString problem = nameProblem(dirName); !problem.isEmpty())
                throw Refusal(problem);
        // The folder made and shown is the path that comes back here, which need not be base plus
        // dirName.
        QString path = co_await m_api.generateUniqueFileName(base, dirName, QString());
        co_await m_api.makeDir(path);
        // The folder exists by now, so a failed refresh is only logged and does not fail the
        // command.
        logFailure(m_explorer.fetchFolders(workspace()), "Failed to read the folders:");
        m_followUp = showNewFolder(path);
        m_explorer.setView(ExplorerStore::View::Folder);
    } catch (const std::exception& e) {
        reportFailure(m_notifier, "Failed to create new folder.", "Failed to create new folder:", e);
    }
}

} // namespace brivo::workspace
