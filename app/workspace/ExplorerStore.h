#pragma once

// State of the file browser: the view shown, the folder tree, the current
// folder with its documents, how many of them are shown, and the sort order
// (the only part kept across restarts, under "explorer" in page storage,
// written after every change).

#include "app/workspace/FileEntry.h"
// moc cannot read the coroutine headers; it needs none of them.
#ifndef Q_MOC_RUN
#include "app/workspace/Task.h"
#include "app/workspace/WorkspaceApi.h"
#endif

#include <QObject>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brivo::workspace {

class FavoritesStore;
class RecentsStore;

// Where the sort order is kept: a key of page storage.
struct KeyValueStorage {
    std::function<std::optional<std::string>(const std::string& key)> getItem;
    std::function<void(const std::string& key, const std::string& text)> setItem;
};

class ExplorerStore : public QObject {
    Q_OBJECT
public:
    ExplorerStore(
        WorkspaceApi& api, FavoritesStore& favorites, RecentsStore& recents, KeyValueStorage storage = {});

    enum class View { Editor, Folder };

    View view() const { return m_view; }
    const std::optional<FileEntry>& currentFolder() const { return m_currentFolder; }
    const std::vector<FileEntry>& folders() const { return m_folders; }
    const std::vector<FileEntry>& files() const { return m_files; }
    const std::vector<FileEntry>& loadedFiles() const { return m_loadedFiles; }
    const SortBy& sortBy() const { return m_sortBy; }

    void setView(View view);
    Task<> fetchFolders(QString workspace);
    Task<> setCurrentFolder(std::optional<FileEntry> folder, bool force = false);
    void setFiles(std::vector<FileEntry> files);
    std::optional<FileEntry> findFolder(const QString& path) const;
    Task<> fetchMoreFiles();
    void setSortBy(const SortBy& sortBy);
    Task<> addFile(QString path);
    Task<> updateFile(QString path);
    Task<> renameFile(QString oldPath, QString newPath);
    void removeFile(const QString& path);
    // Reads the stored state back over the current one, without writing it; for a
    // store made before its storage could be read.
    void reload();

    static constexpr const char* storageKey = "explorer";

Q_SIGNALS:
    void changed();

private:
    void readStored();
    void storeSortBy();
    void notify()
    {
        storeSortBy();
        Q_EMIT changed();
    }

    WorkspaceApi& m_api;
    FavoritesStore& m_favorites;
    RecentsStore& m_recents;
    KeyValueStorage m_storage;
    View m_view = View::Editor;
    std::optional<FileEntry> m_currentFolder;
    std::vector<FileEntry> m_folders;
    std::vector<FileEntry> m_files;
    std::vector<FileEntry> m_loadedFiles;
    SortBy m_sortBy;
    // Members of the stored state other than "sortBy", written back after it.
    Json m_otherState = Json::object();
    // Overlapping folder requests: only the latest one changes the state.
    quint64 m_folderRequest = 0;
    // Moves on with every explicit choice of the view.
    quint64 m_viewChoice = 0;
};

} // namespace brivo::workspace
