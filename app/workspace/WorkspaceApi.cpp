/*
 * Turns workspace operations such as listing, reading, writing, renaming and searching into named
 * host commands with JSON arguments, and turns the JSON answers back into Qt and C++ values. The
 * coroutines build their arguments with the helpers below and go through `call`, which suspends on
 * a HostCall until the bridge answers; a refused call surfaces as a WorkspaceError at the
 * co_await. Listings await `settled()` where one bad entry may be skipped, and await the task
 * itself where the failure must reach the caller. Nothing about the disk is remembered between
 * calls, so an answer may be out of date by the next await.
 */
#include "app/workspace/WorkspaceApi.h"

#include "app/workspace/WorkspaceConstants.h"
#include "app/workspace/WorkspacePaths.h"
#include "engine/model/log.h"
#include "host/HostBridge.h"

#include <QCollator>
#include <QDir>
#include <QLocale>
#include <QUrl>
#include <algorithm>

namespace brivo::workspace {

namespace {

std::string utf8(const QString& text)
{
    return text.toStdString();
}

// Anything but a string gives an empty QString instead of throwing, so callers detect a missing or
// mistyped field with isEmpty().
QString qtext(const Json& value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// One host call; resumes the waiting coroutine with its answer. The answer
// lives on the heap: GCC 12 may copy an awaiter that is a temporary.
struct HostCall {
    host::HostBridge* bridge;
    std::string name;
    Json args;
    std::shared_ptr<host::HostReply> reply = std::make_shared<host::HostReply>();

    // A call the host drops unanswered (it is being torn down) can never
    // resume its coroutine: that one and those waiting for it are freed.
    struct Resumption {
        std::coroutine_handle<> waiter;
        bool resumed = false;
        // Runs when the last copy of the callback is destroyed. After a normal answer `resumed` is
        // set and nothing is abandoned.
        ~Resumption()
        {
            if (!resumed)
                abandon(waiter);
        }
    };

    // Never ready, so the coroutine is already suspended when the host is asked, and even an
    // answer delivered from inside invoke can resume it.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        auto resumption = std::make_shared<Resumption>();
        resumption->waiter = waiter;
        // The callback captures the shared reply and not `this`, so it writes to the object the
        // coroutine will read even if the awaiter was copied. Holding the Resumption here ties its
        // lifetime to the callback's.
        bridge->invoke(name, args, [reply = reply, resumption](host::HostReply answer) {
            *reply = std::move(answer);
            // Must be set before resume(): resuming may run the coroutine to its end and free its
            // frame, and the handle must not be abandoned after that.
            resumption->resumed = true;
            resumption->waiter.resume();
        });
    }
    // Runs inside the resumed coroutine, so throwing here makes the host's error a failure of the
    // waiting task. The value is moved out, so one HostCall can be awaited only once.
    Json await_resume()
    {
        if (!reply->ok)
            throw WorkspaceError(reply->errorText());
        return std::move(reply->value);
    }
};

// The host's times are milliseconds since the epoch, read as UTC. Null or a missing time gives
// nullopt, while 0 is a real time, the epoch itself.
std::optional<QDateTime> statTime(const Json& value)
{
    if (!value.is_number())
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(value.get<double>()), Qt::UTC);
}

// A missing key or a non-number gives 0. Reading through double accepts both integer and floating
// JSON numbers; a fraction is cut off, so 12.9 becomes 12.
qint64 statNumber(const Json& stat, const char* key)
{
    auto it = stat.find(key);
    return it != stat.end() && it->is_number() ? qint64(it->get<double>()) : 0;
}

bool statFlag(const Json& stat, const char* key)
{
    auto it = stat.find(key);
    return it != stat.end() && it->is_boolean() && it->get<bool>();
}

// Argument objects are built outside the coroutines: GCC 12 mishandles brace
// lists of string literals inside them.
Json arg(const char* key, Json value)
{
    Json args = Json::object();
    args[key] = std::move(value);
    return args;
}

Json mkdirArgs(const QString& path)
{
    Json args = arg("path", utf8(path));
    // Asks the host to create missing parent folders too.
    args["options"] = { { "recursive", true } };
    return args;
}

Json renameArgs(const QString& from, const QString& to)
{
    Json args = arg("oldPath", utf8(from));
    args["newPath"] = utf8(to);
    return args;
}

// The bytes fill the data field, so the path travels separately as a header. Percent-encoding
// keeps it plain ASCII: "/a b" is sent as "%2Fa%20b".
Json binaryArgs(const QString& path, std::vector<std::uint8_t> bytes)
{
    Json args = arg("data", Json::binary(std::move(bytes)));
    args["headers"] = { { "path", QUrl::toPercentEncoding(path).toStdString() } };
    return args;
}

const char* const fixedFolders[] = { DRAFTS_FOLDER_NAME, META_FOLDER_NAME, TRASH_FOLDER_NAME };

// A missing or invalid time counts as 0, so sortFiles places such entries with the oldest.
qint64 millis(const std::optional<QDateTime>& time)
{
    return time && time->isValid() ? time->toMSecsSinceEpoch() : 0;
}

} // namespace

// The bridge is held by reference and must outlive this object. The date is a function and not a
// stored value, so a program left running past midnight names new files by the new day. No
// boundary is set here, which means no limit until setBoundary is called.
WorkspaceApi::WorkspaceApi(host::HostBridge& bridge)
    : m_bridge(bridge)
    , m_today([] { return QDate::currentDate(); })
{ }

Task<Json> WorkspaceApi::call(const char* name, Json args)
{
    HostCall hostCall { &m_bridge, std::string(name), std::move(args) };
    Json answer = co_await hostCall;
    co_return answer;
}

// The host joins the parts, so its separator rules apply and not ones assumed here. An answer that
// is not a string gives an empty path.
Task<QString> WorkspaceApi::join(QString first, QString second)
{
    Json list = Json::array();
    list.push_back(utf8(first));
    list.push_back(utf8(second));
    Json answer = co_await call("plugin:path|join", arg("paths", std::move(list)));
    co_return qtext(answer);
}

// The workspace itself comes first in the list, so it exists before its subfolders are made.
// Folders that are already there are left alone, so this can run at each start. The first failure
// stops the loop and reaches the caller.
Task<QString> WorkspaceApi::ensureWorkspace(QString dir)
{
    QStringList folders(dir);
    for (const char* name : fixedFolders)
        folders << co_await join(dir, QString::fromUtf8(name));
    for (const QString& folder : folders) {
        const bool exists = co_await existsFile(folder);
        if (!exists)
            co_await makeDir(folder);
    }
    co_return dir;
}

Task<Json> WorkspaceApi::readDir(QString dir)
{
    Json children = co_await call("plugin:fs|read_dir", arg("path", utf8(dir)));
    // An answer of another shape is an error, so that it is not mistaken for an empty folder.
    if (!children.is_array())
        throw WorkspaceError("Unexpected listing of " + utf8(dir));
    co_return children;
}

// Gives the bare names in the host's order, files and folders alike and hidden ones included.
// Children without a string name are dropped.
Task<std::vector<std::string>> WorkspaceApi::readDirNames(QString dir)
{
    Json children = co_await readDir(dir);
    std::vector<std::string> names;
    for (const Json& child : children)
        if (child.is_object() && child.contains("name") && child["name"].is_string())
            names.push_back(child["name"].get<std::string>());
    co_return names;
}

bool WorkspaceApi::isWithinBoundary(const QString& path) const
{
    // The root is asked for at each check, so a newly chosen workspace applies at once.
    const QString root = m_boundary ? m_boundary() : QString();
    return root.isEmpty() || isRealPathInside(root, path);
}

void WorkspaceApi::requireWithinBoundary(const QString& path) const
{
    if (!isWithinBoundary(path))
        throw WorkspaceError("\"" + utf8(path) + "\" lies outside the workspace");
}

// Lists the visible subfolders of `dir`, sorted by the system's collation with Drafts moved to the
// front. With `recursive` set, each folder's children are filled by the same method. Skipping
// names that start with a dot also keeps the trash and meta folders out of the list.
Task<std::vector<FileEntry>> WorkspaceApi::getFolders(QString dir, bool recursive)
{
    requireWithinBoundary(dir);
    Json children = co_await readDir(dir);
    std::vector<FileEntry> folders;
    for (const Json& child : children) {
        QString name = qtext(child.value("name", Json()));
        if (!child.value("isDirectory", false) || name.isEmpty() || name.startsWith('.'))
            continue;
        QString path = co_await join(dir, name);
        // One folder that cannot be read must not hide its siblings. A link is
        // never listed as a folder, so this one lies where `dir` does.
        Task<FileEntry> entry = entryOf(path);
        // settled() waits without throwing, so failed() has to be asked before result() is used.
        co_await entry.settled();
        if (entry.failed()) {
            log::warn("Skipped folder " + utf8(path) + ": " + entry.errorText());
            continue;
        }
        folders.push_back(entry.result());
    }
    QCollator collator { QLocale::system() };
    // Names the collator finds equal keep the order the host listed them in.
    std::stable_sort(folders.begin(), folders.end(),
        [&](const FileEntry& a, const FileEntry& b) { return collator.compare(a.name, b.name) < 0; });
    auto drafts = std::find_if(folders.begin(), folders.end(),
        [](const FileEntry& f) { return f.name == QLatin1String(DRAFTS_FOLDER_NAME); });
    if (drafts != folders.end()) {
        // Copied out before the erase, which invalidates the iterator. For example Archive,
        // Drafts, Notes becomes Drafts, Archive, Notes, and the entry gains the tag.
        FileEntry first = *drafts;
        first.tag = QString::fromUtf8(TAG_DRAFTS);
        folders.erase(drafts);
        folders.insert(folders.begin(), std::move(first));
    }
    if (recursive) {
        for (FileEntry& folder : folders) {
            Task<std::vector<FileEntry>> below = getFolders(folder.fullPath, true);
            co_await below.settled();
            if (below.failed()) {
                log::warn("Skipped the folders inside " + utf8(folder.fullPath) + ": " + below.errorText());
                // An unreadable folder gets an empty list of children, and the listing goes on
                // with its siblings.
                folder.children.emplace();
                continue;
            }
            folder.children = below.result();
        }
    }
    co_return folders;
}

// Lists the documents directly inside `dir`, in the host's order; sorting is left to sortFiles.
// The extension must match in case, so "a.brivo" is listed and "a.BRIVO" is not.
Task<std::vector<FileEntry>> WorkspaceApi::getFiles(QString dir)
{
    requireWithinBoundary(dir);
    Json children = co_await readDir(dir);
    std::vector<FileEntry> files;
    for (const Json& child : children) {
        QString name = qtext(child.value("name", Json()));
        if (child.value("isDirectory", false) || !name.endsWith(QLatin1String(DOC_FILE_EXTENSION)))
            continue;
        QString path = co_await join(dir, name);
        // A file named only ".brivo", or one that vanished or cannot be read,
        // is left out so the rest of the folder still lists.
        if (child.value("isSymlink", false) && !isWithinBoundary(path)) {
            log::warn("Skipped file " + utf8(path) + ": its link leads outside the workspace");
            continue;
        }
        Task<FileEntry> entry = entryOf(path);
        co_await entry.settled();
        if (entry.failed()) {
            log::warn("Skipped file " + utf8(path) + ": " + entry.errorText());
            continue;
        }
        files.push_back(entry.result());
    }
    co_return files;
}

// Unlike the listings, this passes a failure on to the caller, since one particular file was asked
// for.
Task<FileEntry> WorkspaceApi::getFileEntry(QString path)
{
    requireWithinBoundary(path);
    FileEntry entry = co_await entryOf(path);
    co_return entry;
}

// Builds one entry from a stat call and the path calls of parsePath. It does not check the
// boundary itself: its callers do so for the folder, the link or the path before they come here.
Task<FileEntry> WorkspaceApi::entryOf(QString path)
{
    Json stat = co_await call("plugin:fs|stat", arg("path", utf8(path)));
    if (!stat.is_object())
        throw WorkspaceError("Unexpected status of " + utf8(path));
    const bool isDirectory = statFlag(stat, "isDirectory");
    // The stat has to come first, because parsePath treats folders differently: a folder "v1.2"
    // keeps its whole name, while a file would lose ".2" as its extension.
    ParsedPath parts = co_await parsePath(path, isDirectory);
    FileEntry entry;
    entry.isDirectory = isDirectory;
    entry.fullPath = path;
    entry.dirname = parts.dir;
    entry.basename = parts.base;
    entry.name = parts.name;
    entry.extname = parts.ext;
    entry.mode = statNumber(stat, "mode");
    entry.size = statNumber(stat, "size");
    entry.atime = statTime(stat.value("atime", Json()));
    entry.mtime = statTime(stat.value("mtime", Json()));
    entry.birthtime = statTime(stat.value("birthtime", Json()));
    entry.readonly = statFlag(stat, "readonly");
    co_return entry;
}

// A failed stat is an answer here and not an error: the default stamp with `exists` false is
// returned. A folder also gets `exists` false, though its other fields are filled in.
Task<FileStamp> WorkspaceApi::fileStamp(QString path)
{
    Task<Json> asked = call("plugin:fs|stat", arg("path", utf8(path)));
    co_await asked.settled();
    FileStamp stamp;
    if (asked.failed() || !asked.result().is_object())
        co_return stamp;
    const Json& stat = asked.result();
    stamp.exists = !statFlag(stat, "isDirectory");
    stamp.size = statNumber(stat, "size");
    auto mtime = stat.find("mtime");
    // A missing time becomes -1 and not 0, so it differs from a file dated at the epoch.
    stamp.mtime = mtime != stat.end() && mtime->is_number() ? qint64(mtime->get<double>()) : -1;
    stamp.device = quint64(statNumber(stat, "dev"));
    stamp.inode = quint64(statNumber(stat, "ino"));
    co_return stamp;
}

// Paths that cannot be read or lie outside the boundary are dropped without a warning. The result
// keeps the order of `paths` but may be shorter, so the two must not be matched by index.
Task<std::vector<FileEntry>> WorkspaceApi::getFileEntries(QStringList paths)
{
    std::vector<FileEntry> entries;
    for (const QString& path : paths) {
        Task<FileEntry> entry = getFileEntry(path);
        co_await entry.settled();
        if (!entry.failed())
            entries.push_back(entry.result());
    }
    co_return entries;
}

FileEntry WorkspaceApi::createFileEntry(const Json& partial) const
{
    return FileEntry::fromJson(partial);
}

Task<> WorkspaceApi::makeDir(QString path)
{
    co_await call("plugin:fs|mkdir", mkdirArgs(path));
}

Task<bool> WorkspaceApi::existsFile(QString path)
{
    Json answer = co_await call("plugin:fs|exists", arg("path", utf8(path)));
    // An answer that is not a boolean counts as "does not exist".
    co_return answer.is_boolean() && answer.get<bool>();
}

Task<> WorkspaceApi::renameFile(QString oldPath, QString newPath)
{
    co_await call("plugin:fs|rename", renameArgs(oldPath, newPath));
}

Task<std::string> WorkspaceApi::readFile(QString path)
{
    requireWithinBoundary(path);
    Json answer = co_await call("plugin:fs|read_text_file", arg("path", utf8(path)));
    if (!answer.is_string())
        throw WorkspaceError("Unexpected content of " + utf8(path));
    // Moves the text out of the JSON value, which saves copying a large document.
    co_return std::move(answer.get_ref<std::string&>());
}

namespace {
// Shared by plain writes and by createUnique. With `createNew` the host is asked to refuse a path
// that already exists, and createUnique depends on that refusal.
Json writeArgs(const QString& path, Json data, bool createNew)
{
    // Starts as an object so that it dumps as "{}" when no option is set; a default Json would
    // dump as "null". The options are sent as a string of JSON, not as a nested object.
    Json options = Json::object();
    if (createNew)
        options["createNew"] = true;
    return Json { { "data", std::move(data) },
        { "headers", { { "path", QUrl::toPercentEncoding(path).toStdString() } } },
        { "options", options.dump() } };
}
} // namespace

Task<> WorkspaceApi::writeFile(QString path, std::string text)
{
    // createNew stays off, because saving an open document writes to a path that already exists.
    co_await call("plugin:fs|write_text_file", writeArgs(path, Json(std::move(text)), false));
}

Task<> WorkspaceApi::writeBinaryFile(QString path, std::vector<std::uint8_t> bytes)
{
    co_await call("plugin:fs|write_file", binaryArgs(path, std::move(bytes)));
}

Task<> WorkspaceApi::removeFile(QString path)
{
    co_await call("plugin:fs|remove", arg("path", utf8(path)));
}

// Trashing is a rename into the trash folder under a free name. With "a.brivo" already there, a
// second "a.brivo" arrives as "a (1).brivo". The original folder is not recorded here.
Task<> WorkspaceApi::moveToTrash(QString workspace, QString path)
{
    QString trash = co_await join(workspace, QString::fromUtf8(TRASH_FOLDER_NAME));
    ParsedPath parts = co_await parsePath(path);
    QString target
        = co_await generateUniqueFileName(trash, parts.name, QString::fromUtf8(DOC_FILE_EXTENSION));
    co_await renameFile(path, target);
}

// Walks the tree depth first and collects documents whose name contains the query in any case; an
// empty query matches every document. The results of a subfolder are inserted where the folder
// stood in the listing.
Task<std::vector<FileEntry>> WorkspaceApi::searchFiles(QString dir, QString query)
{
    requireWithinBoundary(dir);
    Json children = co_await readDir(dir);
    const QString needle = query.toLower();
    std::vector<FileEntry> found;
    for (const Json& child : children) {
        QString name = qtext(child.value("name", Json()));
        if (name.isEmpty())
            continue;
        QString path = co_await join(dir, name);
        if (child.value("isDirectory", false)) {
            // The inner call checks the boundary again for its own folder. Its failure costs only
            // that subtree, while a failure for the starting folder reaches the caller.
            Task<std::vector<FileEntry>> inner = searchFiles(path, query);
            co_await inner.settled();
            if (inner.failed()) {
                log::warn("Skipped folder " + utf8(path) + " in the search: " + inner.errorText());
                continue;
            }
            const auto& more = inner.result();
            found.insert(found.end(), more.begin(), more.end());
        } else if (name.toLower().contains(needle) && name.endsWith(QLatin1String(DOC_FILE_EXTENSION))) {
            // Only links need the check, as an ordinary file lies where its folder does.
            if (child.value("isSymlink", false) && !isWithinBoundary(path))
                continue;
            Task<FileEntry> entry = entryOf(path);
            co_await entry.settled();
            if (entry.failed()) {
                log::warn("Skipped file " + utf8(path) + " in the search: " + entry.errorText());
                continue;
            }
            found.push_back(entry.result());
        }
    }
    co_return found;
}

// The file is looked for in the workspace's meta folder and read through readFile, so the boundary
// applies here too. A file that cannot be read is an error, not an empty text.
Task<std::string> WorkspaceApi::readConfigFile(QString workspace, QString name)
{
    QString meta = co_await join(workspace, QString::fromUtf8(META_FOLDER_NAME));
    QString path = co_await join(meta, name);
    std::string text = co_await readFile(path);
    co_return text;
}

// Creates no folder itself; the meta folder is one of those ensureWorkspace makes.
Task<> WorkspaceApi::writeConfigFile(QString workspace, QString name, std::string text)
{
    QString meta = co_await join(workspace, QString::fromUtf8(META_FOLDER_NAME));
    QString path = co_await join(meta, name);
    co_await writeFile(path, std::move(text));
}

Task<> WorkspaceApi::deleteConfigFile(QString workspace, QString name)
{
    QString meta = co_await join(workspace, QString::fromUtf8(META_FOLDER_NAME));
    QString path = co_await join(meta, name);
    co_await removeFile(path);
}

// Sorts in place and returns the same vector. Any direction other than "asc" sorts descending, and
// an unknown field makes all entries equal, which leaves the order as it was.
std::vector<FileEntry>& WorkspaceApi::sortFiles(std::vector<FileEntry>& files, const SortBy& sortBy)
{
    const int sign = sortBy.direction == QLatin1String("asc") ? 1 : -1;
    // The comparison is chosen once, so the field name is not examined again for each pair.
    auto compare = [&]() -> std::function<qint64(const FileEntry&, const FileEntry&)> {
        if (sortBy.field == QLatin1String("name")) {
            // Shared, so that copies of the std::function use one collator.
            auto collator = std::make_shared<QCollator>(QLocale::system());
            return [collator](const FileEntry& a, const FileEntry& b) {
                return qint64(collator->compare(a.name, b.name));
            };
        }
        if (sortBy.field == QLatin1String("mtime"))
            return [](const FileEntry& a, const FileEntry& b) { return millis(a.mtime) - millis(b.mtime); };
        if (sortBy.field == QLatin1String("birthtime"))
            return [](const FileEntry& a, const FileEntry& b) {
                return millis(a.birthtime) - millis(b.birthtime);
            };
        return [](const FileEntry&, const FileEntry&) { return qint64(0); };
    }();
    // The sign turns the order around. With "desc" and times 300 and 100, compare gives 200, and
    // -200 < 0 puts the newer file first. Ties keep their order in both directions, because the
    // sort is stable and 0 stays 0.
    std::stable_sort(files.begin(), files.end(),
        [&](const FileEntry& a, const FileEntry& b) { return sign * compare(a, b) < 0; });
    return files;
}

// Splits a path with the host's path service. The extension is given a leading dot here, so
// "/ws/a.b.brivo" yields base "a.b.brivo", ext ".brivo" and name "a.b". For a folder no extension
// is asked for, and name equals base.
Task<ParsedPath> WorkspaceApi::parsePath(QString path, bool isDirectory)
{
    ParsedPath parts;
    parts.dir = qtext(co_await call("plugin:path|dirname", arg("path", utf8(path))));
    if (!isDirectory)
        parts.ext = "." + qtext(co_await call("plugin:path|extname", arg("path", utf8(path))));
    parts.base = qtext(co_await call("plugin:path|basename", arg("path", utf8(path))));
    parts.name
        = !isDirectory && parts.base.endsWith(parts.ext) ? parts.base.chopped(parts.ext.size()) : parts.base;
    co_return parts;
}

QString WorkspaceApi::dateName() const
{
    return m_today().toString("yyyy-MM-dd");
}

// Counter 0 gives the plain name and higher ones add a number: "Plan.brivo", "Plan (1).brivo",
// "Plan (2).brivo".
Task<QString> WorkspaceApi::candidateName(QString dir, QString base, QString ext, int counter)
{
    QString name = counter == 0 ? base + ext : base + " (" + QString::number(counter) + ")" + ext;
    QString path = co_await join(dir, name);
    co_return path;
}

// Tries the candidates in turn until one does not exist; an empty base becomes today's date. The
// name is free only at the moment of the look and is not reserved, so code that creates a file
// should use createUnique instead.
Task<QString> WorkspaceApi::generateUniqueFileName(QString dir, QString base, QString ext)
{
    if (base.isEmpty())
        base = dateName();
    int counter = 0;
    QString candidate = co_await candidateName(dir, base, ext, counter++);
    for (;;) {
        const bool taken = co_await existsFile(candidate);
        if (!taken)
            break;
        candidate = co_await candidateName(dir, base, ext, counter++);
    }
    co_return candidate;
}

// Not a coroutine itself: it hands its arguments on and returns createUnique's task.
Task<QString> WorkspaceApi::createUniqueFile(QString dir, QString base, QString ext, std::string text)
{
    return createUnique(
        std::move(dir), std::move(base), std::move(ext), "plugin:fs|write_text_file", Json(std::move(text)));
}

Task<QString> WorkspaceApi::createUniqueBinaryFile(
    QString dir, QString base, QString ext, std::vector<std::uint8_t> bytes)
{
    return createUnique(std::move(dir), std::move(base), std::move(ext), "plugin:fs|write_file",
        Json::binary(std::move(bytes)));
}

// `command` is kept as a bare pointer across suspensions, so it must outlive the task; both
// callers pass string literals.
Task<QString> WorkspaceApi::createUnique(
    QString dir, QString base, QString ext, const char* command, Json data)
{
    if (base.isEmpty())
        base = dateName();
    for (int counter = 0;; ++counter) {
        QString candidate = co_await candidateName(dir, base, ext, counter);
        // Looking first avoids sending the whole content for a name that is known to be taken.
        const bool taken = co_await existsFile(candidate);
        if (taken)
            continue;
        // The data is copied and not moved, because a later round may need it again.
        Task<Json> written = call(command, writeArgs(candidate, data, true));
        co_await written.settled();
        if (!written.failed())
            co_return candidate;
        // Taken since the look: try the next name. Anything else is a real failure.
        const bool takenNow = co_await existsFile(candidate);
        // If the name is still free, the write failed for another reason, and trying further names
        // could loop without end. The first error is passed on unchanged.
        if (!takenNow)
            std::rethrow_exception(written.error());
    }
}

Task<QString> WorkspaceApi::downloadsFolder()
{
    // 7 is the shell's code of the Downloads folder.
    Json folder = co_await call("plugin:path|resolve_directory", arg("directory", 7));
    co_return qtext(folder);
}

QString WorkspaceApi::getSeparator() const
{
    return QString(QDir::separator());
}

// Works on the text alone, without asking the host. A path that does not start with `base` comes
// back unchanged. With base "/ws", "/ws/a/b.brivo" gives "a/b.brivo", and "/ws" itself gives an
// empty string.
QString WorkspaceApi::getRelPath(const QString& base, const QString& path) const
{
    if (!path.startsWith(base))
        return path;
    QString rest = path.mid(base.size());
    const QString separator = getSeparator();
    // Both the platform's separator and "/" are stripped, since Windows paths in Qt may use
    // either.
    while (!rest.isEmpty() && (rest.startsWith(separator) || rest.startsWith('/')))
        rest.remove(0, 1);
    return rest;
}

} // namespace brivo::workspace
