// Creating, opening, saving, renaming, deleting and duplicating documents, and quitting.

#include "app/workspace/ExplorerStore.h"
#include "app/workspace/FileCommandGuard.h"
#include "app/workspace/FileCommands.h"
#include "app/workspace/PathListStore.h"
#include "app/workspace/WorkspaceApi.h"
#include "app/workspace/WorkspaceConstants.h"
#include "app/workspace/WorkspacePaths.h"
#include "engine/model/Store.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/log.h"
#include "engine/model/shapes/Doc.h"
#include "engine/model/shapes/Page.h"

namespace brivo::workspace {

namespace {
const QString ext = QString::fromUtf8(DOC_FILE_EXTENSION);

quint64 contentHash(const std::string& text)
{
    return quint64(std::hash<std::string_view>()(text));
}

// A time in whole seconds may come from a file system whose clock cannot tell
// two writes in one second apart: the same size and time then prove nothing.
bool inDoubt(const FileStamp& stamp)
{
    return stamp.mtime < 0 || stamp.mtime % 1000 == 0;
}

// The file system's own words, without the operation and the path before them.
QString reasonOf(const std::exception& error)
{
    QString text = QString::fromUtf8(error.what());
    const qsizetype cut = text.lastIndexOf(QLatin1String("\": "));
    if (cut >= 0)
        text = text.mid(cut + 3);
    text = text.trimmed();
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}
} // namespace

QString FileCommands::newDocumentText()
{
    installDocumentFormat();
    Store store(shapeInstantiator());
    auto doc = std::make_shared<Doc>();
    auto page = std::make_shared<Page>();
    page->name = "Page";
    page->parent = doc.get();
    doc->children.push_back(page);
    store.setRoot(doc);
    return QString::fromStdString(documentText(*store.root));
}

QString FileCommands::newFileFolder(const QString& basePath) const
{
    if (basePath.isEmpty())
        return draftsDir();
    // Recents and Favorites are lists kept in files, not folders: a new document
    // made while one is shown goes to Drafts, as the folder header's button does.
    const std::optional<FileEntry>& shown = m_explorer.currentFolder();
    if (shown && shown->fullPath == basePath
        && (shown->tag == QLatin1String(TAG_RECENTS) || shown->tag == QLatin1String(TAG_FAVORITES)))
        return draftsDir();
    // Nor is a new document made in the folder whose purpose is deletion, where
    // Empty Trash would take it for good.
    if (isInsideFolder(workspace() + m_api.getSeparator() + QString::fromUtf8(TRASH_FOLDER_NAME), basePath))
        return draftsDir();
    return basePath;
}

Task<> FileCommands::newFile(QString basePath)
{
    const bool goOn = co_await ensureSave();
    if (!goOn)
        co_return;
    try {
        const QString folder = newFileFolder(basePath);
        requireRealInside(folder);
        QString path
            = co_await m_api.createUniqueFile(folder, QString(), ext, newDocumentText().toStdString());
        logFailure(m_explorer.addFile(path), "Failed to list the new file " + path.toStdString() + ":");
        m_followUp = openLater(path);
    } catch (const std::exception& e) {
        reportFailure(m_notifier, "Failed to create file: ", "Failed to create file: ", e);
    }
}

Task<> FileCommands::prepareOpen(QString filePath)
{
    const std::shared_ptr<bool> alive = m_alive;
    const quint64 opens = m_opens;
    try {
        requireRealInside(filePath);
        std::string text = co_await m_api.readFile(filePath);
        if (*alive && opens == m_opens)
            m_session.prepareDocumentText(std::move(text));
    } catch (const std::exception&) {
        // The open reads the file again and reports what fails.
    }
}

Task<> FileCommands::open(QString filePath)
{
    ++m_opens;
    try {
        requireRealInside(filePath);
    } catch (const std::exception& e) {
        reportFailure(m_notifier, "Failed to open file: " + filePath,
            "[] Failed to open file: " + filePath.toStdString(), e);
        co_return;
    }
    // The user chose to keep the document that could not be saved.
    const bool goOn = co_await ensureSave();
    if (!goOn)
        co_return;
    try {
        // Looked at before it is read: a version written in between is then
        // read and told apart by its text, never taken for the one read.
        FileStamp stamp = co_await m_api.fileStamp(filePath);
        std::string text = co_await m_api.readFile(filePath);
        FileEntry entry = co_await m_api.getFileEntry(filePath);
        m_session.loadDocumentText(text);
        // Edits of the previous document do not make the new one unsaved.
        m_session.setModified(false);
        noteSeen(filePath, stamp, text);
        adoptWorkingFile(entry);
        logFailure(
            m_explorer.updateFile(filePath), "Failed to update the entry of " + filePath.toStdString() + ":");
        m_explorer.setView(ExplorerStore::View::Editor);
    } catch (const std::exception& e) {
        reportFailure(m_notifier, "Failed to open file: " + filePath,
            "[] Failed to open file: " + filePath.toStdString(), e);
    }
}

Task<bool> FileCommands::save()
{
    // One write of the working file at a time: a save asked for during
    // another waits for it and then looks again at what is left unsaved.
    while (m_currentSave.isValid() && !m_currentSave.isDone())
        co_await m_currentSave.settled();
    Task<bool> mine = runSave();
    m_currentSave = mine;
    bool saved = co_await mine;
    co_return saved;
}

Task<bool> FileCommands::runSave()
{
    m_lastSaveFailed = false;
    std::optional<FileEntry> working = m_session.workingFile();
    if (!working || !m_session.isModified())
        co_return true;
    const QString path = working->fullPath;
    try {
        // Another workspace chosen since keeps the open document's own file writable.
        if (path != m_adoptedPath)
            requireInside(path);
        // Nor through a link that leads out of the workspace it was opened in.
        if (!isRealPathInside(path == m_adoptedPath ? m_adoptedWorkspace : workspace(), path))
            throw WorkspaceError("\"" + path.toStdString() + "\" leads outside the workspace");
        const quint64 generation = m_session.editGeneration();
        std::string text = m_session.documentText();
        if (m_seen && m_seen->path == path) {
            std::optional<std::string> other = co_await otherVersion(path);
            if (other) {
                const bool kept = co_await keepBoth(path, std::move(text), generation);
                co_return kept;
            }
        }
        const quint64 hash = contentHash(text);
        co_await m_api.writeFile(path, std::move(text));
        const FileStamp written = co_await m_api.fileStamp(path);
        m_seen = SeenVersion { path, written, hash };
        // An edit made while the text was being written stays unsaved.
        if (m_session.editGeneration() == generation)
            m_session.setModified(false);
        logFailure(m_explorer.updateFile(path), "Failed to update the entry of " + path.toStdString() + ":");
        m_recents.addToRecents(path);
        co_return true;
    } catch (const std::exception& e) {
        m_lastSaveFailed = true;
        // The notification keeps its words and says why below them: a full disk,
        // a folder gone or one that cannot be written asks for something else.
        m_notifier.error("Failed to save file", reasonOf(e));
        log::error(std::string("Failed to save file ") + e.what());
    }
    co_return false;
}

void FileCommands::noteSeen(const QString& path, const FileStamp& stamp, const std::string& text)
{
    m_seen = SeenVersion { path, stamp, contentHash(text) };
    m_unreadable.reset();
}

Task<std::optional<std::string>> FileCommands::otherVersion(QString path)
{
    const FileStamp now = co_await m_api.fileStamp(path);
    // A file that is gone loses nothing when it is written again.
    if (!now.exists || !m_seen || m_seen->path != path)
        co_return std::nullopt;
    if (now == m_seen->stamp && !inDoubt(now))
        co_return std::nullopt;
    std::string text = co_await m_api.readFile(path);
    if (!m_seen || m_seen->path != path)
        co_return std::nullopt;
    // Written again with the same text (touched, or copied back by a sync): nothing to keep.
    if (contentHash(text) == m_seen->hash) {
        m_seen->stamp = now;
        co_return std::nullopt;
    }
    co_return text;
}

Task<bool> FileCommands::keepBoth(QString path, std::string text, quint64 generation)
{
    // The other version stays where it is, under its name, for the program that
    // wrote it to find; the edits made here go beside it under a new name and
    // are the working file from now on, so later saves do not meet it again.
    ParsedPath parts = co_await m_api.parsePath(path);
    const quint64 hash = contentHash(text);
    QString copy = co_await m_api.createUniqueFile(
        parts.dir, parts.name + " (conflicting copy)", ext, std::move(text));
    const FileStamp written = co_await m_api.fileStamp(copy);
    FileEntry entry = co_await m_api.getFileEntry(copy);
    adoptWorkingFile(entry);
    m_seen = SeenVersion { copy, written, hash };
    if (m_session.editGeneration() == generation)
        m_session.setModified(false);
    logFailure(m_explorer.addFile(copy), "Failed to list the new file " + copy.toStdString() + ":");
    logFailure(m_explorer.updateFile(path), "Failed to update the entry of " + path.toStdString() + ":");
    m_recents.addToRecents(copy);
    log::warn("\"" + path.toStdString() + "\" was changed by another program; the edits made here went to \""
        + copy.toStdString() + "\"");
    m_notifier.error("Another program changed \"" + parts.name + "\"",
        "Its version stays in " + path + ". Your edits are saved in " + copy + ".");
    co_return true;
}

Task<> FileCommands::checkWorkingFile()
{
    std::optional<FileEntry> working = m_session.workingFile();
    if (m_checking || (m_currentSave.isValid() && !m_currentSave.isDone()) || !working
        || m_session.isModified() || !m_seen || m_seen->path != working->fullPath)
        co_return;
    const QString path = working->fullPath;
    const quint64 opens = m_opens;
    const quint64 generation = m_session.editGeneration();
    const std::shared_ptr<bool> alive = m_alive;
    // Still the same document, unedited, with nothing else opened or saved meanwhile.
    auto unchanged = [this, alive, path, opens, generation] {
        if (!*alive || opens != m_opens || m_session.editGeneration() != generation || m_session.isModified()
            || !m_seen || m_seen->path != path || (m_currentSave.isValid() && !m_currentSave.isDone()))
            return false;
        std::optional<FileEntry> now = m_session.workingFile();
        return now && now->fullPath == path;
    };
    m_checking = true;
    try {
        const FileStamp now = co_await m_api.fileStamp(path);
        // Only a new stamp is looked into: reading the file every second for a doubt would cost.
        if (!unchanged() || !now.exists || now == m_seen->stamp || m_unreadable == now) {
            if (*alive)
                m_checking = false;
            co_return;
        }
        std::string text = co_await m_api.readFile(path);
        if (!unchanged()) {
            if (*alive)
                m_checking = false;
            co_return;
        }
        if (contentHash(text) == m_seen->hash) {
            m_seen->stamp = now;
            m_checking = false;
            co_return;
        }
        try {
            m_session.loadDocumentText(text);
        } catch (const std::exception& e) {
            // Perhaps still being written; the next save keeps both versions.
            m_unreadable = now;
            m_checking = false;
            log::warn("\"" + path.toStdString() + "\" was changed by another program and does not read as a "
                + "document: " + e.what());
            co_return;
        }
        ++m_opens;
        m_session.setModified(false);
        noteSeen(path, now, text);
        m_notifier.success("Another program changed \"" + working->name + "\"", "It is shown as it is now.");
        FileEntry entry = co_await m_api.getFileEntry(path);
        if (!*alive)
            co_return;
        m_checking = false;
        if (m_session.workingFile() && m_session.workingFile()->fullPath == path)
            adoptWorkingFile(entry);
        logFailure(m_explorer.updateFile(path), "Failed to update the entry of " + path.toStdString() + ":");
    } catch (const std::exception& e) {
        if (*alive)
            m_checking = false;
        log::warn("Failed to look at \"" + path.toStdString() + "\": " + e.what());
    }
}

Task<bool> FileCommands::saveAsCommand()
{
    if (!m_commands) {
        const bool saved = co_await save();
        co_return saved;
    }
    app::Outcome outcome = co_await execute("file:save", Json::object());
    if (!outcome.ok()) {
        log::error("Failed to save file " + outcome.errorText());
        co_return false;
    }
    // The command ends as soon as its write has, so the flag is still that write's.
    co_return !m_lastSaveFailed;
}

Task<bool> FileCommands::ensureSave()
{
    const bool saved = co_await saveAsCommand();
    if (saved)
        co_return true;
    Task<bool> asked
        = m_session.confirm("The document could not be saved. Go on anyway and lose its unsaved changes?");
    bool goOn = co_await asked;
    co_return goOn;
}

Task<> FileCommands::rename(QString filePath, QString newName)
{
    try {
        requireInside(filePath);
        if (QString problem = nameProblem(newName); !problem.isEmpty())
            throw Refusal(problem);
        ParsedPath parts = co_await m_api.parsePath(filePath);
        QString target = co_await m_api.join(parts.dir, newName + ext);
        if (target == filePath)
            co_return;
        const bool taken = co_await m_api.existsFile(target);
        if (taken)
            throw Refusal("File already exists.");
        co_await m_api.renameFile(filePath, target);
        FileEntry entry = co_await m_api.getFileEntry(target);
        logFailure(m_explorer.renameFile(filePath, target),
            "Failed to update the entry of " + target.toStdString() + ":");
        m_recents.replaceRecentItem(filePath, target);
        m_favorites.updateFavoriteItem(filePath, target);
        if (isWorkingFile(filePath))
            adoptWorkingFile(entry);
    } catch (const std::exception& e) {
        reportFailure(m_notifier, "Failed to rename file.", "Failed to rename file:", e);
    }
}

Task<> FileCommands::deleteFiles(QStringList filePaths)
{
    try {
        for (const QString& path : filePaths) {
            requireInside(path);
            co_await m_api.removeFile(path);
            m_explorer.removeFile(path);
            // A deleted working file is closed, never written back.
            if (isWorkingFile(path))
                m_session.showEmptyDocument();
        }
    } catch (const std::exception& e) {
        reportFailure(m_notifier, "Failed to delete files.", "Failed to delete files:", e);
        // Callers such as the grid's "Delete Permanently" learn of it from the command.
        throw;
    }
}

Task<std::optional<QString>> FileCommands::duplicate(QString filePath)
{
    try {
        requireRealInside(filePath);
        ParsedPath parts = co_await m_api.parsePath(filePath);
        std::string text = co_await m_api.readFile(filePath);
        QString target
            = co_await m_api.createUniqueFile(parts.dir, "Copy of " + parts.name, ext, std::move(text));
        co_return target;
    } catch (const std::exception& e) {
        reportFailure(m_notifier, "Failed to duplicate file.", "Failed to duplicate file:", e);
    }
    co_return std::nullopt;
}

Task<> FileCommands::quit()
{
    const bool goOn = co_await ensureSave();
    if (!goOn)
        co_return;
    m_followUp = quitLater();
}

} // namespace brivo::workspace
