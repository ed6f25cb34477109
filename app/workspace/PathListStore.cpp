/*
 * Keeps an ordered list of paths in memory and mirrors it to one state file. An edit copies
 * m_files, changes the copy and hands it to setFiles, which applies the limit, starts the write
 * and emits changed(). reload() goes the other way: it reads the file, checks it and replaces the
 * list. Recents are capped by MAX_RECENT_FILES, while favourites take the default limit of 0,
 * which means no cap.
 */
#include "app/workspace/PathListStore.h"

#include "app/workspace/WorkspaceConstants.h"
#include "app/workspace/WorkspacePaths.h"
#include "app/workspace/WorkspaceStateStorage.h"
#include "engine/model/JsonWriter.h"
#include "engine/model/log.h"

#include <QDir>

namespace brivo::workspace {

using Json = nlohmann::ordered_json;

PathListStore::PathListStore(WorkspaceStateStorage& storage, QString fileName, int limit)
    : m_storage(storage)
    , m_fileName(std::move(fileName))
    , m_limit(limit)
{ }

void PathListStore::setFiles(QStringList files)
{
    // The end of the list is cut, which after addFirst is the oldest entry: with a limit of 3,
    // adding d to a, b, c leaves d, a, b.
    if (m_limit > 0 && files.size() > m_limit)
        files = files.mid(0, m_limit);
    m_files = std::move(files);
    Json state = Json::object();
    Json list = Json::array();
    for (const QString& file : m_files)
        list.push_back(file.toStdString());
    state["files"] = std::move(list);
    // runReload keeps "files" out of m_otherState, so this loop cannot overwrite the list just
    // set.
    for (auto it = m_otherState.begin(); it != m_otherState.end(); ++it)
        state[it.key()] = it.value();
    Json envelope = { { "state", std::move(state) }, { "version", 0 } };
    // The write is not awaited, so changed() may reach listeners before it ends. A later change
    // replaces m_lastWrite.
    m_lastWrite = m_storage.setItem(m_fileName, toJsonText(envelope));
    Q_EMIT changed();
}

void PathListStore::addFirst(const QString& path)
{
    QStringList files = m_files;
    // Removing first keeps the path listed once: adding b to a, b, c gives b, a, c.
    files.removeAll(path);
    files.prepend(path);
    setFiles(std::move(files));
}

void PathListStore::remove(const QString& path)
{
    QStringList files = m_files;
    files.removeAll(path);
    setFiles(std::move(files));
}

void PathListStore::replace(const QString& oldPath, const QString& newPath)
{
    QStringList files = m_files;
    for (QString& file : files)
        if (file == oldPath)
            file = newPath;
    setFiles(std::move(files));
}

void PathListStore::replacePath(const QString& oldFolder, const QString& newFolder)
{
    // From /ws/a to /ws/b, the entry /ws/a/x becomes /ws/b/x, while /ws/ab/x stays.
    const QString below = oldFolder + QDir::separator();
    QStringList files = m_files;
    for (QString& file : files)
        if (file == oldFolder || file.startsWith(below))
            file = newFolder + file.mid(oldFolder.size());
    setFiles(std::move(files));
}

Task<bool> PathListStore::reload()
{
    return runReload();
}

Task<bool> PathListStore::runReload()
{
    std::optional<std::string> text = co_await m_storage.getItem(m_fileName);
    if (!text)
        co_return false;
    // The false turns malformed text into a discarded value instead of an exception.
    Json stored = Json::parse(*text, nullptr, false);
    if (stored.is_discarded())
        co_return false;
    // A missing or non-numeric version is let through; only a number other than 0 is refused.
    if (stored.is_object() && stored.contains("version") && stored["version"].is_number()
        && stored["version"].get<double>() != 0) {
        log::error("Stored state of " + m_fileName.toStdString() + " has another version; it is not used");
        co_return false;
    }
    const Json state = stored.is_object() ? stored.value("state", Json()) : Json();
    if (!state.is_object())
        co_return false;
    const QString workspace = m_storage.workspaceDir();
    Json others = Json::object();
    for (auto it = state.begin(); it != state.end(); ++it)
        if (it.key() != "files")
            others[it.key()] = it.value();
    // The first change to a member: the early returns above leave the store as it was.
    m_otherState = std::move(others);
    // Without a "files" member the list in memory stays, yet the reload still counts as applied.
    if (state.contains("files")) {
        QStringList files;
        if (state["files"].is_array()) {
            for (const Json& item : state["files"]) {
                if (!item.is_string()) {
                    log::warn("Dropped an entry that is not a path from " + m_fileName.toStdString());
                    continue;
                }
                // Kept in the one spelling the file commands use, so that "//ws/a" or
                // "ws/x/../a" neither shows twice nor misses the file it names.
                QString path = QDir::cleanPath(QString::fromStdString(item.get<std::string>()));
                // The workspace folder itself is no entry of a list either.
                if (!isInsideFolder(workspace, path) || isInsideFolder(path, workspace)) {
                    log::warn("Dropped a path outside the workspace from " + m_fileName.toStdString() + ": "
                        + item.get<std::string>());
                    continue;
                }
                // Compared after cleaning, so /ws/a and /ws/x/../a count as one, at the place of
                // the first.
                if (!files.contains(path))
                    files << path;
            }
        } else {
            // The list in memory still becomes empty, because nothing was collected.
            log::warn("Ignored the stored list of " + m_fileName.toStdString() + ": it is not a list");
        }
        // Cut only after dropping bad and repeated entries, so those use up no places.
        if (m_limit > 0 && files.size() > m_limit)
            files = files.mid(0, m_limit);
        m_files = std::move(files);
    }
    Q_EMIT changed();
    co_return true;
}

FavoritesStore::FavoritesStore(WorkspaceStateStorage& storage)
    : PathListStore(storage, QString::fromUtf8(FAVORITES_FILE_NAME))
{ }

RecentsStore::RecentsStore(WorkspaceStateStorage& storage)
    : PathListStore(storage, QString::fromUtf8(RECENTS_FILE_NAME), MAX_RECENT_FILES)
{ }

} // namespace brivo::workspace
