// Moving documents between folders, the trash and the favourites.

#include "app/workspace/ExplorerStore.h"
#include "app/workspace/FileCommandGuard.h"
#include "app/workspace/FileCommands.h"
#include "app/workspace/PathListStore.h"
#include "app/workspace/WorkspaceApi.h"
#include "app/workspace/WorkspaceConstants.h"
#include "app/workspace/WorkspacePaths.h"

namespace brivo::workspace {

// Moves documents on disk first and then updates the explorer, recents and favourites to match.
// Lists of files are worked through one by one without rollback: if the third of five fails, the
// first two stay moved and the last two are not tried. When the open document is affected the
// session follows: move adopts the entry at the new path, while moveToTrash and emptyTrash show an
// empty document. Failures go to reportFailure, and move alone throws them on, so its task fails
// too.
Task<> FileCommands::move(QStringList filePaths, QString newPath)
{
    try {
        requireInside(newPath);
        for (const QString& path : filePaths) {
            requireInside(path);
            ParsedPath parts = co_await m_api.parsePath(path);
            // The file already lies in that folder; going on would look for a free name beside the
            // file itself and could rename it for nothing.
            if (parts.dir == newPath)
                continue;
            QString target = co_await m_api.generateUniqueFileName(newPath, stemOf(parts.base));
            // The host refuses to rename onto an existing file, so a name taken
            // meanwhile fails the move instead of replacing that file.
            co_await m_api.renameFile(path, target);
            m_explorer.removeFile(path);
            // The entry is swapped where it stands, so a moved document keeps its place in both
            // lists.
            m_recents.replaceRecentItem(path, target);
            m_favorites.replaceFavoriteItem(path, target);
            // The session still knows the document by its old path, so the test uses path while
            // the new entry is read from target.
            if (isWorkingFile(path)) {
                FileEntry entry = co_await m_api.getFileEntry(target);
                adoptWorkingFile(entry);
            }
        }
    } catch (const std::exception& e) {
        reportFailure(m_notifier, "Failed to move file.", "Failed to move file:", e);
        // Callers such as the grid's "Restore to Drafts" learn of it from the command.
        throw;
    }
}

Task<> FileCommands::moveToTrash(QStringList filePaths)
{
    try {
        for (const QString& path : filePaths) {
            requireInside(path);
            // Noted up front because the answer is needed twice: before the move to save, and
            // after it to close the document.
            const bool working = isWorkingFile(path);
            // The trashed copy holds the latest edits, since the document is closed.
            bool saved = true;
            if (working)
                saved = co_await save();
            // This ends the whole loop, so this file and those after it stay where they are.
            if (!saved)
                throw WorkspaceError("the working file could not be saved first");
            co_await m_api.moveToTrash(workspace(), path);
            m_recents.removeFromRecents(path);
            m_favorites.removeFromFavorites(path);
            m_explorer.removeFile(path);
            if (working)
                m_session.showEmptyDocument();
        }
    } catch (const std::exception& e) {
        reportFailure(m_notifier, "Failed to move file to trash.", "Failed to move file to trash:", e);
    }
}

Task<> FileCommands::emptyTrash()
{
    try {
        const QString trash = workspace() + m_api.getSeparator() + QString::fromUtf8(TRASH_FOLDER_NAME);
        std::vector<FileEntry> files = co_await m_api.getFiles(trash);
        for (const FileEntry& file : files) {
            co_await m_api.removeFile(file.fullPath);
            // The open document can itself lie in the trash; it is closed once its file is gone,
            // without a save.
            if (isWorkingFile(file.fullPath))
                m_session.showEmptyDocument();
        }
        m_followUp = showTrashLater();
    } catch (const std::exception& e) {
        reportFailure(m_notifier, "Failed to empty trash.", "Failed to empty trash:", e);
    }
}

Task<> FileCommands::addToFavorites(QString filePath)
{
    try {
        requireInside(filePath);
        m_favorites.addToFavorites(filePath);
    } catch (const std::exception& e) {
        reportFailure(m_notifier, "Failed to add file to favorites.", "Failed to add file to favorites:", e);
    }
    // Nothing is awaited above; this statement makes the function a coroutine, which runs to its
    // end during the call and returns a finished task.
    co_return;
}

Task<> FileCommands::removeFromFavorites(QString filePath)
{
    try {
        // A path that is not listed leaves the list as it is, though the store still writes it and
        // emits changed().
        m_favorites.removeFromFavorites(filePath);
    } catch (const std::exception& e) {
        reportFailure(
            m_notifier, "Failed to remove file from favorites.", "Failed to remove file from favorites:", e);
    }
    co_return;
}

} // namespace brivo::workspace
