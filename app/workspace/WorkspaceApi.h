#pragma once

// The only part of the application that touches the workspace's files. It
// keeps no state: every member reaches the disk through the host's "fs" and
// "path" services, one awaited call after the other.

#include "app/workspace/FileEntry.h"
#include "app/workspace/Task.h"

#include <QDate>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

namespace brivo::host {
class HostBridge;
}

namespace brivo::workspace {

struct SortBy {
    QString field = "mtime";
    QString direction = "desc";
    bool operator==(const SortBy&) const = default;
};

// What a file looked like at one moment: enough to tell that it has been
// written since, without reading it.
struct FileStamp {
    bool exists = false;
    qint64 size = 0;
    // Milliseconds since the epoch; -1 when the host gives none.
    qint64 mtime = -1;
    // The file's identity on its device: a file replaced by a rename gets a new one.
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileStamp&) const = default;
};

struct ParsedPath {
    QString dir;
    QString base;
    QString name;
    QString ext;
};

class WorkspaceApi {
public:
    explicit WorkspaceApi(host::HostBridge& bridge);

    Task<QString> ensureWorkspace(QString dir);
    Task<std::vector<FileEntry>> getFolders(QString dir, bool recursive = false);
    Task<std::vector<FileEntry>> getFiles(QString dir);
    Task<FileEntry> getFileEntry(QString path);
    Task<std::vector<FileEntry>> getFileEntries(QStringList paths);
    FileEntry createFileEntry(const Json& partial) const;
    Task<> makeDir(QString path);
    Task<bool> existsFile(QString path);
    Task<> renameFile(QString oldPath, QString newPath);
    // The file's bytes, which are UTF-8 text.
    Task<std::string> readFile(QString path);
    Task<> writeFile(QString path, std::string text);
    Task<> removeFile(QString path);
    Task<> moveToTrash(QString workspace, QString path);
    Task<std::vector<FileEntry>> searchFiles(QString dir, QString query);
    Task<std::string> readConfigFile(QString workspace, QString name);
    Task<> writeConfigFile(QString workspace, QString name, std::string text);
    Task<> deleteConfigFile(QString workspace, QString name);
    static std::vector<FileEntry>& sortFiles(std::vector<FileEntry>& files, const SortBy& sortBy);
    Task<ParsedPath> parsePath(QString path, bool isDirectory = false);
    Task<QString> generateUniqueFileName(QString dir, QString base = {}, QString ext = ".brivo");
    QString getSeparator() const;
    QString getRelPath(const QString& base, const QString& path) const;

    // Beyond the list above, for the commands:
    Task<QString> join(QString first, QString second);
    // Takes the first free name as generateUniqueFileName does and creates the
    // file there only if it is still free, so that overlapping creations never
    // replace each other's file. Returns the path written.
    Task<QString> createUniqueFile(QString dir, QString base, QString ext, std::string text);
    Task<QString> createUniqueBinaryFile(
        QString dir, QString base, QString ext, std::vector<std::uint8_t> bytes);
    // The file's size, time and identity; `exists` false when it cannot be looked at.
    Task<FileStamp> fileStamp(QString path);
    // Raw bytes through "write_file" (exported images).
    Task<> writeBinaryFile(QString path, std::vector<std::uint8_t> bytes);
    Task<std::vector<std::string>> readDirNames(QString dir);
    // The Downloads folder from the path service.
    Task<QString> downloadsFolder();

    // The workspace folder: a document or folder whose real path (links
    // followed) lies outside it is not listed or read. No limit while it is
    // unset or empty. Writes are the commands' to check: the open document
    // stays writable when another workspace is chosen, and exports go to
    // Downloads.
    void setBoundary(std::function<QString()> root) { m_boundary = std::move(root); }

    // Today's date for new names; the system's by default.
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }

private:
    Task<Json> call(const char* name, Json args);
    Task<Json> readDir(QString dir);
    Task<QString> createUnique(QString dir, QString base, QString ext, const char* command, Json data);
    Task<QString> candidateName(QString dir, QString base, QString ext, int counter);
    QString dateName() const;
    bool isWithinBoundary(const QString& path) const;
    void requireWithinBoundary(const QString& path) const;
    Task<FileEntry> entryOf(QString path);

    host::HostBridge& m_bridge;
    std::function<QDate()> m_today;
    std::function<QString()> m_boundary;
};

} // namespace brivo::workspace
