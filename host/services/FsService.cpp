/*
 * Carries out the file commands by name. invoke hands each call to the worker, where run picks the
 * branch and returns the answer or throws a CommandError. A command that names a path first turns
 * it into a full path and passes it through the scope's check, and only then touches the disk.
 * create and read_text_file_lines store an object in ResourceHandles and answer its number; write,
 * fstat, ftruncate and read_text_file_lines_next find it again through `rid`, with no new path
 * check.
 */
#include "host/services/FsService.h"

#include "host/services/BaseDirectory.h"
#include "host/services/FsFiles.h"
#include "host/services/ResourceHandles.h"
#include "host/services/ServiceSupport.h"

#include <QDateTime>
#include <QSaveFile>
#include <QUrl>
#include <set>

namespace fs = std::filesystem;

namespace brivo::host {

namespace {
using LastLink = FsScope::LastLink;

// A file opened by "create": written through QSaveFile and committed when the
// handle is closed, so a half-written file never replaces the old one.
class WriteHandle : public HostResource {
public:
    WriteHandle(fs::path path, std::unique_ptr<QSaveFile> file)
        : path(std::move(path))
        , file(std::move(file))
    { }
    // Runs when the last shared pointer is dropped, so a command still holding the handle finishes
    // before the commit. Without commit() QSaveFile would throw the written data away and leave
    // the old file.
    ~WriteHandle() override
    {
        if (file && file->isOpen())
            file->commit();
    }
    // Held for the whole of a write, fstat or ftruncate, which share the file's position and size.
    std::mutex mutex;
    fs::path path;
    std::unique_ptr<QSaveFile> file;
};

// Holds the whole file, read once, so later changes on disk do not show in the lines handed out.
class LineReader : public HostResource {
public:
    std::mutex mutex;
    QByteArray data;
    // Offset of the next line's first byte. After a last line without a newline it is data.size()
    // + 1, so test it with >=.
    qsizetype position = 0;
};

// The path argument `key`, made absolute against the `baseKey` folder when given.
QString pathArgument(const Json& args, const char* key, const char* baseKey)
{
    QString path;
    // A direct argument wins over the header and is taken as it stands; only the header form is
    // percent-decoded.
    if (auto direct = stringArg(args, key)) {
        path = toQString(*direct);
    } else if (auto header = stringArg(objectMember(args, "headers"), key)) {
        path = QUrl::fromPercentEncoding(QByteArray::fromStdString(*header));
    } else {
        throw CommandError(std::string("missing required path argument `") + key + "`");
    }
    if (path.startsWith("file://"))
        path = QUrl(path).toLocalFile();
    const Json options = optionsArg(args);
    const Json& base = objectMember(options, baseKey);
    // An absolute path ignores the base. With the base folder "/home/u/docs", "a.txt" becomes
    // "/home/u/docs/a.txt". Any ".." is left in place here, for the scope check to resolve.
    if (base.is_number_integer() && !fs::path(path.toStdU16String()).is_absolute()) {
        auto folder = baseDirectoryPath(base.get<int>());
        if (!folder)
            throw CommandError("unknown base folder " + std::to_string(base.get<int>()));
        path = *folder + "/" + path;
    }
    return path;
}

QByteArray dataArgument(const Json& args)
{
    // The first key with a real value wins; null and {} count as not given. {"data": {},
    // "contents": "x"} therefore yields "x".
    for (const char* key : { "data", "contents", "body" }) {
        const Json& value = objectMember(args, key);
        if (!value.is_null() && !(value.is_object() && value.empty()))
            return bytesFromJson(value);
    }
    // An empty body is a legitimate empty file.
    if (args.is_object() && (args.contains("data") || args.contains("contents") || args.contains("body")))
        return {};
    // None of the three keys is there at all. Failing here keeps a call that forgot its data from
    // emptying a file.
    throw CommandError("missing data argument");
}

int ridArgument(const Json& args)
{
    auto rid = numberArg(args, "rid");
    if (!rid)
        throw CommandError("missing required argument `rid`");
    return int(*rid);
}

// Names refused before anything is queued, with a different error from the one run gives for a
// name it does not know.
const std::set<std::string> unavailable = { "open", "read", "seek", "watch", "unwatch" };
} // namespace

FsService::FsService(std::shared_ptr<FsScope> scope)
    : m_scope(std::move(scope))
{ }

FsService::~FsService() = default;

void FsService::waitForIdle()
{
    m_worker.waitForDone();
}

void FsService::invoke(const std::string& command, const Json& args, Responder respond)
{
    if (unavailable.count(command)) {
        respondLater(respond, HostReply::reject(unavailableCommand(name(), command)));
        return;
    }
    // command and args are captured by copy, because the worker may reach them after invoke has
    // returned.
    m_worker.run(std::move(respond), [this, command, args] { return run(command, args); });
}

Json FsService::run(const std::string& command, const Json& args)
{
    using namespace fsfiles;
    const Json options = optionsArg(args);
    // The way from a path argument to the disk. Branches use the resolved path it returns, which
    // is the one that was checked, and not the caller's text.
    auto checked = [&](const char* key, LastLink last, const char* baseKey = "baseDir") {
        return m_scope->check(pathArgument(args, key, baseKey), last);
    };

    // A path outside the scope throws here and is not answered with false.
    if (command == "exists")
        return fsfiles::exists(checked("path", LastLink::Follow));
    if (command == "mkdir") {
        std::optional<int> mode;
        if (auto m = numberArg(options, "mode"))
            mode = int(*m);
        makeDirectory(checked("path", LastLink::Follow), boolArg(options, "recursive", false), mode);
        return nullptr;
    }
    if (command == "read_dir")
        return readDirectory(checked("path", LastLink::Follow));
    if (command == "stat")
        return status(checked("path", LastLink::Follow), true);
    // Keep makes this describe the link itself; Follow would have resolved it to its target before
    // status saw it.
    if (command == "lstat")
        return status(checked("path", LastLink::Keep), false);
    if (command == "size")
        return totalSize(checked("path", LastLink::Follow));
    // Keep moves a link and not the file it points to. Both paths are checked before anything is
    // renamed, and each has its own base folder option.
    if (command == "rename") {
        fs::path from = checked("oldPath", LastLink::Keep, "oldPathBaseDir");
        fs::path to = checked("newPath", LastLink::Keep, "newPathBaseDir");
        fsfiles::rename(from, to);
        return nullptr;
    }
    if (command == "copy_file") {
        fs::path from = checked("fromPath", LastLink::Follow, "fromPathBaseDir");
        fs::path to = checked("toPath", LastLink::Follow, "toPathBaseDir");
        copyFile(from, to);
        return nullptr;
    }
    // With Follow, removing a link would delete its target and leave the link behind.
    if (command == "remove") {
        fsfiles::remove(checked("path", LastLink::Keep), boolArg(options, "recursive", false));
        return nullptr;
    }
    if (command == "read_file")
        return bytesToJson(readAll(checked("path", LastLink::Follow)));
    if (command == "read_text_file") {
        QByteArray data = readAll(checked("path", LastLink::Follow));
        return std::string(data.constData(), std::size_t(data.size()));
    }
    if (command == "write_file" || command == "write_text_file") {
        fs::path path = checked("path", LastLink::Follow);
        writeAtomically(path, dataArgument(args), writeOptions(options));
        return nullptr;
    }
    if (command == "truncate") {
        // A missing, zero or negative `len` empties the file: -5 becomes 0, as the unsigned length
        // cannot hold it.
        auto length = numberArg(args, "len");
        fsfiles::truncate(
            checked("path", LastLink::Follow), length && *length > 0 ? std::uint64_t(*length) : 0);
        return nullptr;
    }
    if (command == "create") {
        fs::path path = checked("path", LastLink::Follow);
        // QSaveFile collects the data in a temporary file, so readers of this path see the old
        // content until the handle is closed.
        auto file = std::make_unique<QSaveFile>(QString::fromStdU16String(path.generic_u16string()));
        if (!file->open(QIODevice::WriteOnly))
            throw CommandError("Failed to create file \"" + toStdString(display(path))
                + "\": " + toStdString(file->errorString()));
        return ResourceHandles::add(std::make_shared<WriteHandle>(path, std::move(file)));
    }
    if (command == "write" || command == "fstat" || command == "ftruncate") {
        auto handle = ResourceHandles::get<WriteHandle>(ridArgument(args));
        if (!handle)
            throw CommandError("no open file with that handle");
        std::lock_guard lock(handle->mutex);
        if (command == "fstat") {
            // The handle's content lives in the pending file until it is closed.
            const QDateTime now = QDateTime::currentDateTimeUtc();
            Json result = Json::object();
            result["isFile"] = true;
            result["isDirectory"] = false;
            result["isSymlink"] = false;
            result["size"] = std::uint64_t(handle->file->size());
            // Both times are the moment of the call and are not read from the disk.
            result["mtime"] = now.toMSecsSinceEpoch();
            result["atime"] = now.toMSecsSinceEpoch();
            result["birthtime"] = nullptr;
            result["readonly"] = false;
            result["mode"] = nullptr;
            return result;
        }
        if (command == "ftruncate") {
            auto length = numberArg(args, "len");
            if (!handle->file->resize(length && *length > 0 ? qint64(*length) : 0))
                throw CommandError("Failed to truncate \"" + toStdString(display(handle->path)) + "\"");
            return nullptr;
        }
        QByteArray data = dataArgument(args);
        // Each write continues where the last one stopped. A count below data.size() is treated as
        // a failure too.
        if (handle->file->write(data) != data.size())
            throw CommandError("Failed to write file \"" + toStdString(display(handle->path))
                + "\": " + toStdString(handle->file->errorString()));
        return data.size();
    }
    if (command == "read_text_file_lines") {
        auto reader = std::make_shared<LineReader>();
        reader->data = readAll(checked("path", LastLink::Follow));
        return ResourceHandles::add(reader);
    }
    if (command == "read_text_file_lines_next") {
        auto reader = ResourceHandles::get<LineReader>(ridArgument(args));
        if (!reader)
            throw CommandError("no open line reader with that handle");
        std::lock_guard lock(reader->mutex);
        // Once the data is used up, every further call gives this same answer.
        if (reader->position >= reader->data.size())
            return Json::array({ nullptr, true });
        qsizetype end = reader->data.indexOf('\n', reader->position);
        if (end < 0)
            end = reader->data.size();
        QByteArray line = reader->data.mid(reader->position, end - reader->position);
        if (line.endsWith('\r'))
            line.chop(1);
        // Steps over the newline. For "a\r\nb" the first call takes bytes 0 to 1, drops the "\r",
        // moves to 3 and answers ["a", false]; the second finds no newline, moves to 5 and answers
        // ["b", true]. The flag thus turns true together with the last line, and the call after
        // that answers [null, true].
        reader->position = end + 1;
        return Json::array({ line.toStdString(), reader->position >= reader->data.size() });
    }
    throw CommandError(unknownCommand(name(), command));
}

} // namespace brivo::host
