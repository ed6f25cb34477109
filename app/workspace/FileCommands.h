#pragma once

// The file commands: every operation on the workspace's files that a user
// can start. Each one runs inside its failure guard and reports its own
// failures as an error notification with a matching console line; only
// exportImage lets its failures reach the caller, and deleteFiles and move
// fail after reporting. Paths handed in must lie inside the workspace, and
// names typed by the user must be plain names. Once they are registered, the
// saves and opens one command asks for run as commands of the manager.

#include "app/core/CommandManager.h"
#include "app/workspace/DocumentSession.h"
#include "app/workspace/Task.h"
#include "app/workspace/WorkspaceApi.h"

#include <QStringList>
#include <memory>
#include <optional>

namespace brivo::workspace {

class ExplorerStore;
class FavoritesStore;
class Notifier;
class RecentsStore;

class FileCommands {
public:
    FileCommands(WorkspaceApi& api, ExplorerStore& explorer, FavoritesStore& favorites, RecentsStore& recents,
        DocumentSession& session, Notifier& notifier);
    ~FileCommands();
    FileCommands(const FileCommands&) = delete;
    FileCommands& operator=(const FileCommands&) = delete;

    // The manager the commands are registered with; without one they call each other directly.
    void setCommandManager(app::CommandManager* commands) { m_commands = commands; }

    // Documents.
    Task<> newFile(QString basePath);
    Task<> open(QString filePath);
    // Reads the file that an open is about to show, so that open finds its document read
    // when the file still holds that text. Failures are left to the open.
    Task<> prepareOpen(QString filePath);
    // Writes the working file when it has unsaved edits; false when that failed.
    // A file that another program wrote since this session last read or wrote
    // it is never replaced: the edits go to a copy beside it.
    Task<bool> save();
    // Looks whether another program wrote the working file; a document without
    // unsaved edits then shows the file as it is now.
    Task<> checkWorkingFile();
    // save() run as the command "file:save"; false when the save failed.
    Task<bool> saveAsCommand();
    // saveAsCommand(), and after a failure the user's answer to going on without it.
    Task<bool> ensureSave();
    Task<> rename(QString filePath, QString newName);
    // A failure is reported here, ends the command and then fails it.
    Task<> deleteFiles(QStringList filePaths);
    Task<std::optional<QString>> duplicate(QString filePath);
    Task<> quit();

    // Folders.
    Task<> renameFolder(QString dirPath, QString newName);
    Task<> deleteFolder(QString dirPath);
    Task<> newFolder(QString basePath, QString dirName);

    // Moves, trash and favourites.
    // A failure is reported here, ends the command and then fails it.
    Task<> move(QStringList filePaths, QString newPath);
    Task<> moveToTrash(QStringList filePaths);
    Task<> emptyTrash();
    Task<> addToFavorites(QString filePath);
    Task<> removeFromFavorites(QString filePath);

    // Export into the Downloads folder; returns the image bytes or the SVG text.
    Task<QByteArray> exportImage(ExportRequest request);

    // The steps a command leaves for later (0 and 100 ms), for tests.
    Task<> followUp() const { return m_followUp; }

    static QString newDocumentText();

private:
    QString workspace() const;
    QString draftsDir() const;
    // Throws when the path does not lie inside the workspace.
    void requireInside(const QString& path) const;
    // Throws when what the path reaches, links followed, lies outside it: for
    // the documents read and written and the folders written into.
    void requireRealInside(const QString& path) const;
    bool isWorkingFile(const QString& path) const;
    // Makes the document's file the working file; the path was checked on its way in.
    void adoptWorkingFile(const FileEntry& entry);
    Task<bool> runSave();
    // What this session last read from or wrote to its working file.
    struct SeenVersion {
        QString path;
        FileStamp stamp;
        quint64 hash = 0;
    };
    void noteSeen(const QString& path, const FileStamp& stamp, const std::string& text);
    // The file's text when another program has written it since it was seen.
    Task<std::optional<std::string>> otherVersion(QString path);
    // Writes the session's text beside the other version, which keeps its name.
    Task<bool> keepBoth(QString path, std::string text, quint64 generation);
    // Runs a command through the manager; the outcome, never a throw.
    Task<app::Outcome> execute(const std::string& id, Json args);
    QString newFileFolder(const QString& basePath) const;
    Task<> openLater(QString path);
    Task<> showFolderLater(Task<> refresh, QString path, int delayMs);
    Task<> showNewFolder(QString path);
    Task<> showTrashLater();
    Task<> quitLater();

    WorkspaceApi& m_api;
    ExplorerStore& m_explorer;
    FavoritesStore& m_favorites;
    RecentsStore& m_recents;
    DocumentSession& m_session;
    Notifier& m_notifier;
    app::CommandManager* m_commands = nullptr;
    Task<bool> m_currentSave;
    // Whether the latest write of the working file failed.
    bool m_lastSaveFailed = false;
    Task<> m_followUp = Task<>::finished();
    // The working file these commands set, inside the workspace of that moment.
    QString m_adoptedPath;
    QString m_adoptedWorkspace;
    // Moves on with every open: a text read for an earlier one is not handed on.
    quint64 m_opens = 0;
    std::optional<SeenVersion> m_seen;
    // A version of the working file that did not read as a document: not tried again.
    std::optional<FileStamp> m_unreadable;
    bool m_checking = false;
    // The steps left for later end once these commands are gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace brivo::workspace
