#pragma once

// A list of document paths kept in one file of the workspace's ".brivo"
// folder, as {"state":{"files":[...]},"version":0}. Every change rewrites the
// whole file; reading back never writes. Paths read from the file that do not
// lie inside the workspace are dropped with a warning: the file may come from
// a shared or synced folder.

// moc cannot read the coroutine headers; it needs none of them.
#ifndef Q_MOC_RUN
#include "app/workspace/Task.h"
#endif

#include <QObject>
#include <QStringList>
#include <nlohmann/json.hpp>

namespace brivo::workspace {

class WorkspaceStateStorage;

class PathListStore : public QObject {
    Q_OBJECT
public:
    PathListStore(WorkspaceStateStorage& storage, QString fileName, int limit = 0);

    const QStringList& files() const { return m_files; }
    const QString& fileName() const { return m_fileName; }

    // Reads the file again; true when a stored state was applied.
    Task<bool> reload();
    // The write started by the latest change (tests, shutdown).
    Task<> lastWrite() const { return m_lastWrite; }

    // Every entry equal to oldFolder, or below it, gets that leading part replaced.
    void replacePath(const QString& oldFolder, const QString& newFolder);

Q_SIGNALS:
    void changed();

protected:
    void addFirst(const QString& path);
    void remove(const QString& path);
    void replace(const QString& oldPath, const QString& newPath);

private:
    void setFiles(QStringList files);
    Task<bool> runReload();

    WorkspaceStateStorage& m_storage;
    QString m_fileName;
    int m_limit;
    QStringList m_files;
    // Members of the stored state this store does not declare, written back after "files".
    nlohmann::ordered_json m_otherState = nlohmann::ordered_json::object();
    Task<> m_lastWrite;
};

class FavoritesStore : public PathListStore {
    Q_OBJECT
public:
    explicit FavoritesStore(WorkspaceStateStorage& storage);
    void addToFavorites(const QString& path) { addFirst(path); }
    void removeFromFavorites(const QString& path) { remove(path); }
    void updateFavoriteItem(const QString& oldPath, const QString& newPath) { replace(oldPath, newPath); }
    void replaceFavoriteItem(const QString& oldPath, const QString& newPath) { replace(oldPath, newPath); }
};

class RecentsStore : public PathListStore {
    Q_OBJECT
public:
    explicit RecentsStore(WorkspaceStateStorage& storage);
    void addToRecents(const QString& path) { addFirst(path); }
    void removeFromRecents(const QString& path) { remove(path); }
    void replaceRecentItem(const QString& oldPath, const QString& newPath) { replace(oldPath, newPath); }
};

} // namespace brivo::workspace
