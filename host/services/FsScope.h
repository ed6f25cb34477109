#pragma once

// The folders the file-system service may touch: the application's own folders,
// the default and the configured workspace, Downloads, and whatever the user
// picked in a dialog. Shared by the file-system and dialog services; safe to use
// from any thread.

#include <QString>
#include <filesystem>
#include <mutex>
#include <vector>

namespace brivo::host {

class FsScope {
public:
    // Whether the last component of a path is itself resolved when it is a link.
    enum class LastLink { Follow, Keep };

    // `workspaceName` is the default workspace folder inside Documents.
    explicit FsScope(QString workspaceName = "Brivo");

    // Folders (with everything below them) and single files the user picked.
    void allowDirectory(const QString& path);
    void allowFile(const QString& path);

    // Makes `path` absolute and resolves ".", ".." and symbolic links (also links
    // whose target does not exist yet). With LastLink::Keep a link in the last
    // place stays itself, for operations on the link (remove, rename, lstat).
    static std::filesystem::path resolve(const std::filesystem::path& path, LastLink last);

    // The resolved path when it lies inside the scope; throws CommandError naming
    // the path otherwise.
    std::filesystem::path check(const QString& path, LastLink last = LastLink::Follow);
    bool isAllowed(const QString& path, LastLink last = LastLink::Follow);

    // Re-reads the standard folders and the workspace named in settings.json.
    void refresh();
    std::vector<std::filesystem::path> roots();

private:
    bool matches(const std::filesystem::path& resolved) const;

    QString m_workspaceName;
    std::mutex m_mutex;
    std::vector<std::filesystem::path> m_standardRoots;
    std::vector<std::filesystem::path> m_pickedRoots;
    std::vector<std::filesystem::path> m_pickedFiles;
};

// The workspace folder stored in the application's settings file, or empty.
QString workspaceFromSettings();

} // namespace brivo::host
