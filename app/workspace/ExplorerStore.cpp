/*
 * Keeps the file browser's lists in step with the workspace API and stores the sort order. Results
 * of a read go into the members only after the wait; notify() then writes the sort order and emits
 * changed(). The shown files are the leading part of the full list, so a change either touches
 * both lists or empties the shown part for fetchMoreFiles() to refill. Two counters let
 * setCurrentFolder() tell after its wait whether a newer request or view choice has come in.
 */
#include "app/workspace/ExplorerStore.h"

#include "app/workspace/PathListStore.h"
#include "app/workspace/WorkspaceConstants.h"
#include "engine/model/JsonWriter.h"
#include "engine/model/log.h"

#include <algorithm>

namespace brivo::workspace {

namespace {
// Searches depth first, testing an entry before its children. The result points into the given
// tree, so findFolder() copies the entry out before the tree can be replaced.
const FileEntry* findIn(const std::vector<FileEntry>& entries, const QString& path)
{
    for (const FileEntry& entry : entries) {
        if (entry.fullPath == path)
            return &entry;
        if (entry.children)
            if (const FileEntry* found = findIn(*entry.children, path))
                return found;
    }
    return nullptr;
}

void replaceAll(std::vector<FileEntry>& list, const QString& path, const FileEntry& entry)
{
    for (FileEntry& item : list)
        if (item.fullPath == path)
            item = entry;
}

bool holds(const std::vector<FileEntry>& list, const QString& path)
{
    return std::any_of(list.begin(), list.end(), [&](const FileEntry& e) { return e.fullPath == path; });
}
} // namespace

ExplorerStore::ExplorerStore(
    WorkspaceApi& api, FavoritesStore& favorites, RecentsStore& recents, KeyValueStorage storage)
    : m_api(api)
    , m_favorites(favorites)
    , m_recents(recents)
    , m_storage(std::move(storage))
{
    readStored();
}

void ExplorerStore::reload()
{
    readStored();
    Q_EMIT changed();
}

void ExplorerStore::readStored()
{
    if (!m_storage.getItem)
        return;
    std::optional<std::string> text = m_storage.getItem(storageKey);
    if (!text)
        return;
    // With exceptions turned off, broken text parses to a discarded value, which is not an object,
    // so the current state stays.
    Json stored = Json::parse(*text, nullptr, false);
    if (!stored.is_object())
        return;
    // A missing or non-numeric version is accepted; only a number other than 0 is refused.
    if (stored.contains("version") && stored["version"].is_number() && stored["version"].get<double>() != 0) {
        log::error("Stored state of explorer has another version; it is not used");
        return;
    }
    const Json state = stored.value("state", Json());
    if (!state.is_object())
        return;
    // Other keys are kept for storeSortBy() to write back. Leaving out sortBy here stops that
    // write from replacing the current order with the stored one.
    for (auto it = state.begin(); it != state.end(); ++it)
        if (it.key() != "sortBy")
            m_otherState[it.key()] = it.value();
    const Json sortBy = state.value("sortBy", Json());
    if (sortBy.is_object()) {
        if (sortBy.value("field", Json()).is_string())
            m_sortBy.field = QString::fromStdString(sortBy["field"].get<std::string>());
        if (sortBy.value("direction", Json()).is_string())
            m_sortBy.direction = QString::fromStdString(sortBy["direction"].get<std::string>());
    }
}

void ExplorerStore::storeSortBy()
{
    if (!m_storage.setItem)
        return;
    Json state = Json::object();
    state["sortBy"]
        = { { "field", m_sortBy.field.toStdString() }, { "direction", m_sortBy.direction.toStdString() } };
    for (auto it = m_otherState.begin(); it != m_otherState.end(); ++it)
        state[it.key()] = it.value();
    m_storage.setItem(storageKey, toJsonText(Json { { "state", std::move(state) }, { "version", 0 } }));
}

void ExplorerStore::setView(View view)
{
    ++m_viewChoice;
    m_view = view;
    notify();
}

Task<> ExplorerStore::fetchFolders(QString workspace)
{
    std::vector<FileEntry> folders = co_await m_api.getFolders(workspace, true);
    m_folders = std::move(folders);
    notify();
}

Task<> ExplorerStore::setCurrentFolder(std::optional<FileEntry> folder, bool force)
{
    // Counted before the early returns, so choosing the shown folder A again while B is still
    // loading also drops B's result.
    const quint64 request = ++m_folderRequest;
    const quint64 viewChoice = m_viewChoice;
    if (!folder) {
        m_view = View::Editor;
        m_currentFolder.reset();
        m_files.clear();
        m_loadedFiles.clear();
        // Leaving the folder also resets the sort order, and notify() writes that default to
        // storage.
        m_sortBy = SortBy {};
        notify();
        co_return;
    }
    if (!force && m_currentFolder && m_currentFolder->fullPath == folder->fullPath)
        co_return;
    std::vector<FileEntry> entries;
    bool showsFolder = true;
    if (folder->tag == QLatin1String(TAG_FAVORITES) || folder->tag == QLatin1String(TAG_RECENTS)) {
        const QStringList& paths
            = folder->tag == QLatin1String(TAG_FAVORITES) ? m_favorites.files() : m_recents.files();
        entries = co_await m_api.getFileEntries(paths);
        showsFolder = false;
    } else if (!folder->fullPath.isEmpty()) {
        entries = co_await m_api.getFiles(folder->fullPath);
    }
    // The search pseudo-folder has no path: it lists nothing until a search fills it.
    if (request != m_folderRequest)
        co_return;
    // Sorted after the wait with the order in force now, so a setSortBy() made during the read
    // counts.
    WorkspaceApi::sortFiles(entries, m_sortBy);
    // A document opened while the folder was being read stays shown.
    if (showsFolder && m_viewChoice == viewChoice)
        m_view = View::Folder;
    m_currentFolder = std::move(folder);
    m_files = std::move(entries);
    m_loadedFiles.clear();
    notify();
}

void ExplorerStore::setFiles(std::vector<FileEntry> files)
{
    m_files = std::move(files);
    m_loadedFiles.clear();
    notify();
}

std::optional<FileEntry> ExplorerStore::findFolder(const QString& path) const
{
    const FileEntry* found = findIn(m_folders, path);
    return found ? std::optional(*found) : std::nullopt;
}

Task<> ExplorerStore::fetchMoreFiles()
{
    // Grows the shown part by one page, capped at the whole list: with a page of 20 and 30 files,
    // two calls show 20, then 30.
    const std::size_t count = std::min(m_files.size(), m_loadedFiles.size() + FILE_PAGE_SIZE);
    m_loadedFiles.assign(m_files.begin(), m_files.begin() + qsizetype(count));
    notify();
    co_return;
}

void ExplorerStore::setSortBy(const SortBy& sortBy)
{
    std::vector<FileEntry> files = m_files;
    WorkspaceApi::sortFiles(files, sortBy);
    m_files = std::move(files);
    m_sortBy = sortBy;
    m_loadedFiles.clear();
    notify();
}

Task<> ExplorerStore::addFile(QString path)
{
    FileEntry entry = co_await m_api.getFileEntry(path);
    // The new entry goes first whatever the sort order, and in both lists, so the shown part stays
    // the head of the full one.
    m_files.insert(m_files.begin(), entry);
    m_loadedFiles.insert(m_loadedFiles.begin(), entry);
    notify();
}

Task<> ExplorerStore::updateFile(QString path)
{
    if (!holds(m_files, path))
        co_return;
    FileEntry entry = co_await m_api.getFileEntry(path);
    replaceAll(m_files, path, entry);
    replaceAll(m_loadedFiles, path, entry);
    notify();
}

Task<> ExplorerStore::renameFile(QString oldPath, QString newPath)
{
    FileEntry entry = co_await m_api.getFileEntry(newPath);
    // Matched by the old path, which the lists still hold; the entry keeps its place and is not
    // sorted again.
    replaceAll(m_files, oldPath, entry);
    replaceAll(m_loadedFiles, oldPath, entry);
    notify();
}

void ExplorerStore::removeFile(const QString& path)
{
    auto gone = [&](const FileEntry& e) { return e.fullPath == path; };
    // The shown part shrinks too, so fetchMoreFiles() counts its next page from the smaller size.
    m_files.erase(std::remove_if(m_files.begin(), m_files.end(), gone), m_files.end());
    m_loadedFiles.erase(
        std::remove_if(m_loadedFiles.begin(), m_loadedFiles.end(), gone), m_loadedFiles.end());
    notify();
}

} // namespace brivo::workspace
