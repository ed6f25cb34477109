/*
 * Does the blocking disk work: listing, status, sizes, renaming, copying, writing, truncating and
 * removing. Most tests use the error_code overloads of std::filesystem, and a failed operation
 * ends in fail, which throws CommandError with the path in its text. Appending, truncating and
 * copying are built on readAll and writeAtomically, so they hold the whole content in memory.
 * Nothing is remembered between calls.
 */
#include "host/services/FsFiles.h"

#include "host/services/ServiceSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace brivo::host::fsfiles {

namespace {
// Gives the path with "/" separators, the form that Qt's file classes expect on each platform.
QString qpath(const Path& path)
{
    return QString::fromStdU16String(path.generic_u16string());
}

[[noreturn]] void fail(const std::string& what, const Path& path, const std::string& reason)
{
    throw CommandError(what + " \"" + toStdString(display(path)) + "\": " + reason);
}

// An invalid time, such as a birth time the file system does not record, becomes null.
Json millis(const QDateTime& time)
{
    if (!time.isValid())
        return nullptr;
    return time.toMSecsSinceEpoch();
}

std::optional<QString> entryName(const Path& path)
{
#ifdef Q_OS_WIN
    return QString::fromStdWString(path.filename().native());
#else
    // Kept in a local because native() returns a reference into the path object.
    const Path file = path.filename();
    const std::string& bytes = file.native();
    // Stateless makes a multi-byte character cut off at the end of the name count as an error
    // instead of being held back for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens in this conversion to QString, so hasError() is meaningful only afterwards.
    QString name = decoder(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (decoder.hasError())
        return std::nullopt;
    return name;
#endif
}

// A write the disk cuts short reports no error; only the next one says why.
bool writeAll(QFileDevice& file, const QByteArray& data)
{
    qint64 written = 0;
    // If 6 of 10 bytes are taken, the next round offers the remaining 4 from offset 6. Zero or a
    // negative count stops with failure, which also prevents an endless loop; empty data succeeds
    // without a write.
    while (written < data.size()) {
        const qint64 step = file.write(data.constData() + written, data.size() - written);
        if (step <= 0)
            return false;
        written += step;
    }
    return true;
}

// Best effort: an error while setting permissions is ignored, and the file or folder stays.
void applyMode(const Path& path, std::optional<int> mode)
{
    if (!mode)
        return;
    std::error_code ec;
    // The mask drops file type bits, so a full st_mode such as octal 0100644 is applied as 0644.
    fs::permissions(path, fs::perms(*mode) & fs::perms::mask, ec);
}
} // namespace

QString display(const Path& path)
{
    return QDir::toNativeSeparators(qpath(path));
}

bool exists(const Path& path)
{
    std::error_code ec;
    return fs::exists(path, ec);
}

// With recursive, missing parents are created and an existing folder is accepted; without it, an
// existing folder is an error. The mode goes to the last folder only, including one that was
// already there in the recursive case.
void makeDirectory(const Path& path, bool recursive, std::optional<int> mode)
{
    std::error_code ec;
    if (recursive) {
        fs::create_directories(path, ec);
        if (ec)
            fail("Failed to create folder", path, ec.message());
        if (!fs::is_directory(path, ec))
            fail("Failed to create folder", path, "a file stands in its place");
    } else {
        // False without an error code means that the folder already existed.
        if (!fs::create_directory(path, ec)) {
            if (ec)
                fail("Failed to create folder", path, ec.message());
            fail("Failed to create folder", path, "it already exists");
        }
    }
    applyMode(path, mode);
}

Json readDirectory(const Path& path)
{
    std::error_code ec;
    if (!fs::is_directory(path, ec))
        fail("Failed to read folder", path, fs::exists(path, ec) ? "not a folder" : "no such folder");
    Json entries = Json::array();
    fs::directory_iterator it(path, ec);
    if (ec)
        fail("Failed to read folder", path, ec.message());
    // When increment fails, the iterator becomes the end iterator and the loop stops, so the check
    // after the loop is what tells a broken listing from a complete one.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            fail("Failed to read folder", path, ec.message());
        // A name that cannot be written as text cannot be asked for again
        // either: it is left out, and the rest of the folder still lists.
        std::optional<QString> name = entryName(it->path());
        if (!name) {
            qWarning(
                "Skipped an entry of \"%s\": its name is not valid UTF-8", qUtf8Printable(display(path)));
            continue;
        }
        // Describes the entry itself and not what it points to, so a link to a folder has
        // isSymlink true and isDirectory false.
        fs::file_status status = it->symlink_status(ec);
        Json entry = Json::object();
        entry["name"] = toStdString(*name);
        entry["isDirectory"] = fs::is_directory(status);
        entry["isFile"] = fs::is_regular_file(status);
        entry["isSymlink"] = fs::is_symlink(status);
        entries.push_back(std::move(entry));
    }
    if (ec)
        fail("Failed to read folder", path, ec.message());
    return entries;
}

Json status(const Path& path, bool followLinks)
{
    std::error_code ec;
    // With followLinks the target is described and isSymlink is false; without it, a link is
    // described as a link, even when its target is missing.
    fs::file_status st = followLinks ? fs::status(path, ec) : fs::symlink_status(path, ec);
    if (ec || !fs::exists(st))
        fail("Failed to get the status of", path, "no such file or folder");
    QFileInfo info(qpath(path));
    Json result = Json::object();
    result["isFile"] = fs::is_regular_file(st);
    result["isDirectory"] = fs::is_directory(st);
    result["isSymlink"] = fs::is_symlink(st);
    Json size = 0;
    // Values the platform does not supply stay null, so the answer has the same keys everywhere.
    Json mode = nullptr, dev = nullptr, ino = nullptr, nlink = nullptr, uid = nullptr, gid = nullptr;
    Json rdev = nullptr, blksize = nullptr, blocks = nullptr;
#ifdef Q_OS_UNIX
    struct stat raw { };
    const std::string native = path.string();
    // Must make the same choice as the status call above, or size and mode would belong to a
    // different object than the type flags.
    int rc = followLinks ? ::stat(native.c_str(), &raw) : ::lstat(native.c_str(), &raw);
    if (rc == 0) {
        size = std::uint64_t(raw.st_size);
        mode = std::uint32_t(raw.st_mode);
        dev = std::uint64_t(raw.st_dev);
        ino = std::uint64_t(raw.st_ino);
        nlink = std::uint64_t(raw.st_nlink);
        uid = std::uint32_t(raw.st_uid);
        gid = std::uint32_t(raw.st_gid);
        rdev = std::uint64_t(raw.st_rdev);
        blksize = std::uint64_t(raw.st_blksize);
        blocks = std::uint64_t(raw.st_blocks);
    }
#else
    if (fs::is_regular_file(st))
        size = std::uint64_t(fs::file_size(path, ec));
#endif
    result["size"] = size;
    // QFileInfo reads times through a link, so for a link that is not followed they would be the
    // target's; null is given instead.
    if (followLinks || !fs::is_symlink(st)) {
        result["mtime"] = millis(info.lastModified());
        result["atime"] = millis(info.lastRead());
        result["birthtime"] = millis(info.birthTime());
    } else {
        result["mtime"] = nullptr;
        result["atime"] = nullptr;
        result["birthtime"] = nullptr;
    }
    fs::perms perms = st.permissions();
    // True when no write bit is set at all: 0444 is read-only, while 0644 goes on to the access
    // checks on Unix.
    bool readonly = (perms & (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write))
        == fs::perms::none;
#ifdef Q_OS_UNIX
    // Write bits do not tell a read-only mount or another owner's file; and a file
    // is saved by writing a new one beside it, so its folder must take one too.
    if (!readonly && (followLinks || !fs::is_symlink(st))) {
        readonly = ::access(native.c_str(), W_OK) != 0;
        if (!readonly && fs::is_regular_file(st)) {
            // A bare name such as "notes.txt" has no parent part, so the current folder is
            // checked.
            const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
            readonly = ::access(folder.c_str(), W_OK) != 0;
        }
    }
#endif
    result["readonly"] = readonly;
    result["fileAttributes"] = nullptr;
    result["dev"] = dev;
    result["ino"] = ino;
    result["mode"] = mode;
    result["nlink"] = nlink;
    result["uid"] = uid;
    result["gid"] = gid;
    result["rdev"] = rdev;
    result["blksize"] = blksize;
    result["blocks"] = blocks;
    return result;
}

// Adds up the regular files below a folder. Links are not counted, and linked folders are not
// entered, because the iterator does not follow them by default. A path that is itself a link, or
// another special file, counts as 0.
std::uint64_t totalSize(const Path& path)
{
    std::error_code ec;
    fs::file_status st = fs::symlink_status(path, ec);
    if (ec || !fs::exists(st))
        fail("Failed to get the size of", path, "no such file or folder");
    if (!fs::is_directory(st))
        return fs::is_regular_file(st) ? fs::file_size(path, ec) : 0;
    std::uint64_t total = 0;
    for (auto it = fs::recursive_directory_iterator(path, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec) && !it->is_symlink(ec))
            total += it->file_size(ec);
    }
    if (ec)
        fail("Failed to get the size of", path, ec.message());
    return total;
}

void rename(const Path& from, const Path& to)
{
    std::error_code ec;
    // symlink_status sees the link itself, so a link with a missing target can still be renamed.
    if (!fs::exists(fs::symlink_status(from, ec)))
        fail("Failed to rename", from, "no such file or folder");
    // A POSIX rename silently replaces an existing file, so the target is tested first; a dangling
    // link there counts as existing too.
    if (fs::exists(fs::symlink_status(to, ec)))
        fail("Failed to rename", from, "the target \"" + toStdString(display(to)) + "\" already exists");
    fs::rename(from, to, ec);
    if (!ec)
        return;
    // Across file systems a file is copied; folders are not moved that way.
    if (fs::is_regular_file(fs::symlink_status(from)) && QFile::rename(qpath(from), qpath(to)))
        return;
    fail("Failed to rename", from, ec.message());
}

QByteArray readAll(const Path& path)
{
    std::error_code ec;
    if (fs::is_directory(path, ec))
        fail("Failed to read file", path, "it is a folder");
    QFile file(qpath(path));
    if (!file.exists())
        fail("Failed to read file", path, "no such file");
    if (!file.open(QIODevice::ReadOnly))
        fail("Failed to read file", path, toStdString(file.errorString()));
    QByteArray data = file.readAll();
    // QFile::readAll returns what it got before a read error, so the error state has to be tested
    // or partial content would pass as the whole file.
    if (file.error() != QFileDevice::NoError)
        fail("Failed to read file", path, toStdString(file.errorString()));
    return data;
}

WriteOptions writeOptions(const Json& options)
{
    WriteOptions result;
    result.append = boolArg(options, "append", false);
    result.create = boolArg(options, "create", true);
    result.createNew = boolArg(options, "createNew", false);
    if (auto mode = numberArg(options, "mode"))
        result.mode = int(*mode);
    return result;
}

void writeAtomically(const Path& path, const QByteArray& data, const WriteOptions& options)
{
    std::error_code ec;
    // Remembered before writing, since it decides the create rules, whether there is old content
    // to append to and whether the mode applies.
    const bool existed = fs::exists(path, ec);
    if (fs::is_directory(path, ec))
        fail("Failed to write file", path, "it is a folder");
    if (options.createNew && existed)
        fail("Failed to write file", path, "it already exists");
    // createNew implies creation, so it overrides create set to false.
    if (!options.create && !options.createNew && !existed)
        fail("Failed to write file", path, "no such file");
    // Appending "cd" to a file holding "ab" writes "abcd" in full; appending to a missing file
    // writes just the new data.
    QByteArray content = options.append && existed ? readAll(path) + data : data;
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failure before
    // then leaves the old content as it was.
    QSaveFile file(qpath(path));
    if (!file.open(QIODevice::WriteOnly))
        fail("Failed to write file", path, toStdString(file.errorString()));
    if (!writeAll(file, content)) {
        // Cancelling replaces the file system's reason with its own text.
        const std::string reason = toStdString(file.errorString());
        file.cancelWriting();
        fail("Failed to write file", path, reason);
    }
    if (!file.commit())
        fail("Failed to write file", path, toStdString(file.errorString()));
    // The mode is meant for new files; rewriting an existing one ignores it.
    if (!existed)
        applyMode(path, options.mode);
}

void copyFile(const Path& from, const Path& to)
{
    // The source is read completely before the target is opened, so copying a file onto itself
    // keeps its content. An existing target is replaced.
    QByteArray data = readAll(from);
    writeAtomically(to, data, {});
    std::error_code ec;
    // Permissions are copied last and on a best-effort basis; the copy stands even if this fails.
    fs::permissions(to, fs::status(from, ec).permissions(), ec);
}

void truncate(const Path& path, std::uint64_t length)
{
    QByteArray data = readAll(path);
    if (length > std::uint64_t(std::numeric_limits<qsizetype>::max()))
        fail("Failed to truncate", path, "length too large");
    // Shortens or extends: a 5-byte file set to length 8 gains three zero bytes, and set to 2 it
    // keeps the first two.
    data.resize(qsizetype(length), '\0');
    WriteOptions options;
    // The file was just read, so if it has vanished since, the write fails instead of creating it
    // again.
    options.create = false;
    writeAtomically(path, data, options);
}

void remove(const Path& path, bool recursive)
{
    std::error_code ec;
    // Looks at the link itself, so removing a link to a folder takes the branch for files and
    // leaves the folder alone.
    fs::file_status st = fs::symlink_status(path, ec);
    if (ec || !fs::exists(st))
        fail("Failed to remove", path, "no such file or folder");
    if (fs::is_directory(st)) {
        if (recursive) {
            fs::remove_all(path, ec);
        } else {
            // Succeeds only on an empty folder; otherwise the error code is set and reported
            // below.
            fs::remove(path, ec);
        }
    } else {
        fs::remove(path, ec);
    }
    if (ec)
        fail("Failed to remove", path, ec.message());
}

} // namespace brivo::host::fsfiles
