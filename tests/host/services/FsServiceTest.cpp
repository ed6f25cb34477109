/*
 * Sends file commands by name with JSON arguments to the service and compares the answers with
 * what is really on disk. The fixture redirects the home folder to a temporary one, then builds a
 * scope and a service on top of it. Commands expected to work go through ok and refused ones
 * through fails, while fileBytes reads files without the service, so a wrong read cannot hide a
 * wrong write. The tests cover the life of a document, missing files, base folders, paths leading
 * outside the scope, whole-file replacement, names that are not UTF-8, and copying, truncating and
 * reading by line.
 */
#include "host/services/FsService.h"

#include "ServiceTestSupport.h"
#include "host/services/FsScope.h"
#include "host/services/ResourcesService.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace brivo::host;

namespace {

class FsServiceTest : public ::testing::Test {
protected:
    // Declared first, so it is constructed before the scope and service and destroyed after them:
    // the redirected environment covers their whole life.
    test::TempHome home;
    std::shared_ptr<FsScope> scope;
    std::unique_ptr<FsService> service;
    std::string ws;

    void SetUp() override
    {
        // Creates Documents but not the workspace inside it. WorkspaceLifecycle relies on that
        // absence; tests that need the workspace make it themselves.
        QDir().mkpath(home.documents());
        scope = std::make_shared<FsScope>();
        service = std::make_unique<FsService>(scope);
        ws = home.workspace().toStdString();
    }

    // Expects exactly one answer, delivered after invoke() has returned, and hands back the reply
    // for further checks. It uses EXPECT because gtest's ASSERT macros cannot return from a
    // function with a result, so a failed command is reported and the test runs on.
    HostReply ok(const std::string& command, const Json& args)
    {
        test::Answer answer = test::call(*service, command, args);
        EXPECT_TRUE(answer.arrived) << command;
        EXPECT_FALSE(answer.synchronous) << command;
        EXPECT_EQ(answer.count, 1) << command;
        EXPECT_TRUE(answer.reply.ok) << command << ": " << answer.reply.errorText();
        return answer.reply;
    }

    // The mirror of ok: the command must answer with a failure. The error text is returned so that
    // callers can check what it names.
    std::string fails(const std::string& command, const Json& args)
    {
        test::Answer answer = test::call(*service, command, args);
        EXPECT_TRUE(answer.arrived) << command;
        EXPECT_FALSE(answer.reply.ok) << command << " succeeded";
        return answer.reply.errorText();
    }

    // A file that cannot be opened yields "<missing>" rather than an empty array, so a lost file
    // is not mistaken for an empty one.
    static QByteArray fileBytes(const std::string& path)
    {
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
};

TEST_F(FsServiceTest, WorkspaceLifecycle)
{
    // ensureWorkspace: exists, then recursive mkdir of the folders.
    EXPECT_EQ(ok("exists", { { "path", ws } }).value, false);
    // The empty suffix makes the workspace itself, which has to come first; the other three
    // folders land directly inside it.
    for (const char* sub : { "", "/Drafts", "/.brivo", "/.trash" })
        ok("mkdir", { { "path", ws + sub }, { "options", { { "recursive", true } } } });
    EXPECT_EQ(ok("exists", { { "path", ws + "/.trash" } }).value, true);

    // write_text_file with the body and the URI-encoded path header.
    const std::string doc = ws + "/Drafts/2026-12-15 (1).brivo";
    // Percent-encoding matters for this name: the space becomes %20 and "(1)" becomes %281%29. The
    // options arrive here as JSON text, whereas the mkdir calls above pass an object.
    ok("write_text_file",
        { { "data", "{\"type\":\"Doc\"}" },
            { "headers", { { "path", QUrl::toPercentEncoding(QString::fromStdString(doc)).toStdString() } } },
            { "options", "{}" } });
    EXPECT_EQ(fileBytes(doc), "{\"type\":\"Doc\"}");
    EXPECT_EQ(ok("read_text_file", { { "path", doc } }).value, "{\"type\":\"Doc\"}");

    // write_file with raw bytes (an exported image), as binary and as numbers.
    const std::string png = home.downloads().toStdString() + "/Brivo.png";
    QDir().mkpath(home.downloads());
    ok("write_file", { { "path", png }, { "data", Json::binary({ 0x89, 'P', 'N', 'G', 0, 255 }) } });
    // The explicit length 6 is needed because the data contains a zero byte; without it QByteArray
    // would stop after the four bytes before the zero.
    EXPECT_EQ(fileBytes(png), QByteArray("\x89PNG\0\xff", 6));
    ok("write_file", { { "path", png }, { "data", Json::array({ 1, 2, 3 }) } });
    EXPECT_EQ(fileBytes(png), QByteArray("\x01\x02\x03", 3));

    // read_dir lists direct children with their kinds, hidden ones included.
    Json children = ok("read_dir", { { "path", ws } }).value;
    // Collecting into a map makes the check independent of listing order, while comparing the
    // whole map still catches an extra entry, such as the document inside Drafts.
    std::map<std::string, bool> kinds;
    for (const Json& child : children)
        kinds[child["name"]] = child["isDirectory"];
    EXPECT_EQ(
        kinds, (std::map<std::string, bool> { { ".brivo", true }, { ".trash", true }, { "Drafts", true } }));

    // stat gives the fields a FileEntry is built from.
    Json st = ok("stat", { { "path", doc } }).value;
    EXPECT_EQ(st["isDirectory"], false);
    EXPECT_EQ(st["isFile"], true);
    // The text {"type":"Doc"} is 14 bytes long.
    EXPECT_EQ(st["size"], 14);
    EXPECT_TRUE(st["mtime"].is_number());
    EXPECT_TRUE(st["atime"].is_number());
    EXPECT_EQ(st["readonly"], false);
    EXPECT_TRUE(st["mode"].is_number());
    EXPECT_EQ(ok("stat", { { "path", ws + "/Drafts" } }).value["isDirectory"], true);

    // rename moves; an existing target refuses.
    const std::string trashed = ws + "/.trash/2026-12-15 (1).brivo";
    ok("rename", { { "oldPath", doc }, { "newPath", trashed } });
    EXPECT_EQ(ok("exists", { { "path", doc } }).value, false);
    EXPECT_EQ(fileBytes(trashed), "{\"type\":\"Doc\"}");
    // The rename took the document away, so a new source is written at the old path. Its different
    // content would show in the trashed file if the refused rename had overwritten it.
    ok("write_text_file", { { "path", doc }, { "data", "other" } });
    EXPECT_NE(fails("rename", { { "oldPath", doc }, { "newPath", trashed } }).find("already exists"),
        std::string::npos);
    EXPECT_EQ(fileBytes(trashed), "{\"type\":\"Doc\"}");

    // remove takes files and empty folders only (without recursion).
    ok("remove", { { "path", trashed } });
    EXPECT_EQ(ok("exists", { { "path", trashed } }).value, false);
    // Drafts still holds the document written again above, so it is not empty and must be refused.
    // The trash folder became empty with the removal before and can go.
    EXPECT_FALSE(fails("remove", { { "path", ws + "/Drafts" } }).empty());
    ok("remove", { { "path", ws + "/.trash" } });
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(ws + "/.trash")));
}

TEST_F(FsServiceTest, MissingFilesFailWithTheirPath)
{
    ok("mkdir", { { "path", ws }, { "options", { { "recursive", true } } } });
    const std::string missing = ws + "/nope.brivo";
    // Every row lacks something on disk: the entry itself, the source of the rename, or the parent
    // folder that write_text_file and a non-recursive mkdir need.
    struct Case {
        std::string command;
        Json args;
    } cases[] = {
        { "read_text_file", { { "path", missing } } },
        { "read_file", { { "path", missing } } },
        { "stat", { { "path", missing } } },
        { "read_dir", { { "path", ws + "/nope" } } },
        { "remove", { { "path", missing } } },
        { "rename", { { "oldPath", missing }, { "newPath", ws + "/other.brivo" } } },
        { "write_text_file", { { "path", ws + "/no-folder/a.brivo" }, { "data", "x" } } },
        { "mkdir", { { "path", ws + "/a/b" } } },
    };
    for (const Case& c : cases) {
        std::string error = fails(c.command, c.args);
        // Looks for the workspace prefix instead of a full path because the rename row carries two
        // paths; all paths in the table start with it.
        EXPECT_NE(error.find(ws), std::string::npos) << c.command << ": " << error;
    }
    // A rename without a source must not leave an empty target behind.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(ws + "/other.brivo")));
    // With no path argument there is nothing to name, so any non-empty error text will do.
    EXPECT_FALSE(fails("read_text_file", Json::object()).empty());
}

TEST_F(FsServiceTest, RelativePathsUseTheBaseFolder)
{
    // The settings storage: bare name, options {baseDir: 14}; fails while the folder is missing.
    const Json options = { { "baseDir", 14 } };
    // SetUp does not create the application data folder, so reading and writing both fail here.
    // The failing write also shows that a missing parent folder is not created on the way.
    EXPECT_FALSE(fails("read_text_file", { { "path", "settings.json" }, { "options", options } }).empty());
    EXPECT_FALSE(
        fails("write_text_file", { { "path", "settings.json" }, { "data", "{}" }, { "options", options } })
            .empty());
    QDir().mkpath(home.appData());
    // The bare name comes through the headers and the options as dumped JSON text. The read below
    // passes both directly, and the two forms must lead to the same file.
    ok("write_text_file",
        { { "headers", { { "path", "settings.json" } } }, { "data", "{\"state\":{}}" },
            { "options", options.dump() } });
    EXPECT_EQ(fileBytes(home.appData().toStdString() + "/settings.json"), "{\"state\":{}}");
    EXPECT_EQ(ok("read_text_file", { { "path", "settings.json" }, { "options", options } }).value,
        "{\"state\":{}}");
}

TEST_F(FsServiceTest, RefusesPathsOutsideTheScope)
{
    // Lies in the temporary home but beside Documents. The folder and its file really exist, so a
    // failure below cannot be explained by a missing file.
    const QString outside = home.path() + "/elsewhere";
    QDir().mkpath(outside);
    QDir().mkpath(home.workspace());
    {
        // The inner block closes the file, and so flushes it, before the commands run. It also
        // keeps this name apart from the path string declared below.
        QFile secret(outside + "/secret.txt");
        ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
        secret.write("keep");
    }
    fs::create_directory_symlink(outside.toStdString(), ws + "/link");
    const std::string secret = outside.toStdString() + "/secret.txt";
    // The workspace is Documents/Brivo under the home folder, so two steps up reach the home
    // folder and the path ends at elsewhere/secret.txt.
    const std::string viaDots = ws + "/../../elsewhere/secret.txt";
    // By its text this path stays inside the workspace; it leaves only once the link is followed.
    // Comparing path prefixes alone would let it through.
    const std::string viaLink = ws + "/link/secret.txt";
    for (const std::string& path : { secret, viaDots, viaLink }) {
        // Even exists has to fail here instead of answering false, so a refused path stays
        // distinct from an absent one.
        for (const char* command : { "read_text_file", "exists", "stat", "remove" }) {
            std::string error = fails(command, { { "path", path } });
            // The message quotes the path as it was sent, with its dots or link still in it, not
            // the resolved location.
            EXPECT_NE(error.find("Path not allowed: \"" + path + "\""), std::string::npos) << error;
        }
        fails("write_text_file", { { "path", path }, { "data", "overwritten" } });
        // Here the source is outside and the target inside; the rename after the loop tries the
        // opposite direction.
        fails("rename", { { "oldPath", path }, { "newPath", ws + "/stolen.txt" } });
    }
    fails("rename", { { "oldPath", ws + "/link" }, { "newPath", secret + ".moved" } });
    // Unchanged content shows that none of the refused removes, writes and renames took effect
    // before failing.
    EXPECT_EQ(fileBytes(secret), "keep");
    // The link itself may go; its target stays.
    ok("remove", { { "path", ws + "/link" } });
    EXPECT_EQ(fileBytes(secret), "keep");
}

TEST_F(FsServiceTest, WritesReplaceTheFileWhole)
{
    QDir().mkpath(home.workspace());
    const std::string doc = ws + "/a.brivo";
    ok("write_text_file", { { "path", doc }, { "data", "first version, rather long" } });
    // Shorter than the first version on purpose: overwriting in place without truncating would
    // leave the tail of the old text behind.
    ok("write_text_file", { { "path", doc }, { "data", "second" } });
    EXPECT_EQ(fileBytes(doc), "second");
    ok("write_text_file", { { "path", doc }, { "data", "+more" }, { "options", { { "append", true } } } });
    EXPECT_EQ(fileBytes(doc), "second+more");
    // createNew demands that the file does not exist yet, so it must fail here and leave the
    // content alone.
    EXPECT_FALSE(fails(
        "write_text_file", { { "path", doc }, { "data", "x" }, { "options", { { "createNew", true } } } })
                     .empty());
    EXPECT_EQ(fileBytes(doc), "second+more");
    // No temporary files are left beside it.
    EXPECT_EQ(QDir(home.workspace()).entryList(QDir::Files | QDir::Hidden), QStringList { "a.brivo" });

    // Root is not bound by permission bits, so the read-only folder would not stop the write and
    // the check is skipped.
    if (::geteuid() != 0) {
        // A write that cannot complete leaves the old file as it was.
        fs::permissions(ws, fs::perms::owner_read | fs::perms::owner_exec);
        // The folder has lost its write permission, so no new file can be created in it, although
        // the document itself keeps its own permissions.
        fails("write_text_file", { { "path", doc }, { "data", "lost?" } });
        // Write permission has to return before the test ends, or the temporary home could not
        // delete the folder's content.
        fs::permissions(ws, fs::perms::owner_all);
        EXPECT_EQ(fileBytes(doc), "second+more");
    }
}

// Stands in for a full disk: every file of the process is limited to a few
// kilobytes, so a write fails with the system's own reason even for root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        // Exceeding the limit raises SIGXFSZ, whose default action ends the process. With the
        // signal ignored, the write returns EFBIG instead.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        // Lowers the soft limit and keeps the hard one, because an unprivileged process may raise
        // its soft limit again only up to the hard limit.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes back before the signal handler, so no write can meet the low limit while
        // the default action is active again.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old {};
    void (*m_oldHandler)(int) = nullptr;
};

TEST_F(FsServiceTest, AFailedWriteSaysWhyAndKeepsTheFile)
{
    QDir().mkpath(home.workspace());
    const std::string doc = ws + "/a.brivo";
    ok("write_text_file", { { "path", doc }, { "data", "saved before" } });
    std::string error;
    {
        // The limit holds for the whole process, so the block ends it right after the one write.
        // That write is 256 KiB, or 262144 bytes, against 4096 allowed.
        FileSizeLimit limit(4096);
        error = fails("write_text_file", { { "path", doc }, { "data", std::string(256 * 1024, 'x') } });
    }
    EXPECT_NE(error.find(std::strerror(EFBIG)), std::string::npos) << error;
    // A general notice of cancellation must not take the place of the system's reason.
    EXPECT_EQ(error.find("canceled"), std::string::npos) << error;
    EXPECT_EQ(fileBytes(doc), "saved before");
    // The write broke off partway, and the partial data must not stay behind under another name.
    EXPECT_EQ(QDir(home.workspace()).entryList(QDir::Files | QDir::Hidden), QStringList { "a.brivo" });
}

TEST_F(FsServiceTest, ANameThatIsNotUtf8HidesOnlyItself)
{
    QDir().mkpath(home.workspace() + "/Sub");
    // The link's target does not exist. The entry must still be listed, since a listing concerns
    // the link and not what it points to.
    QFile::link(home.workspace() + "/nowhere", home.workspace() + "/dangling.brivo");
    for (const std::string name : { "/a.brivo", "/bad\xff\xfe.brivo", "/Sub/b.brivo" }) {
        // Uses the system call with raw bytes because Qt would convert the name, and these bytes
        // are not valid UTF-8.
        const int fd = ::open((ws + name).c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0) << name;
        ::close(fd);
    }
    ::mkdir((ws + "/dir\xc3").c_str(), 0755);
    Json children = ok("read_dir", { { "path", ws } }).value;
    ASSERT_TRUE(children.is_array());
    std::set<std::string> names;
    for (const Json& child : children)
        names.insert(child["name"].get<std::string>());
    // The file with stray bytes and the folder ending in an incomplete UTF-8 sequence are left out
    // without failing the listing. The file inside Sub is absent because it is not a direct child.
    EXPECT_EQ(names, (std::set<std::string> { "a.brivo", "Sub", "dangling.brivo" }));
    // The temporary home cannot remove names Qt cannot spell.
    ::unlink((ws + "/bad\xff\xfe.brivo").c_str());
    ::rmdir((ws + "/dir\xc3").c_str());
}

TEST_F(FsServiceTest, OtherGrantedCommands)
{
    QDir().mkpath(home.workspace());
    const std::string a = ws + "/a.txt";
    ok("write_text_file", { { "path", a }, { "data", "line one\r\nline two\n" } });
    ok("copy_file", { { "fromPath", a }, { "toPath", ws + "/b.txt" } });
    EXPECT_EQ(fileBytes(ws + "/b.txt"), "line one\r\nline two\n");
    ok("truncate", { { "path", ws + "/b.txt" }, { "len", 4 } });
    EXPECT_EQ(fileBytes(ws + "/b.txt"), "line");
    // The size of a folder is the sum of its files: a.txt has 10 + 9 = 19 bytes including line
    // ends, and b.txt was cut to 4.
    EXPECT_EQ(ok("size", { { "path", ws } }).value, 19 + 4);
    Json bin = ok("read_file", { { "path", ws + "/b.txt" } }).value;
    ASSERT_TRUE(bin.is_binary());
    EXPECT_EQ(bin.get_binary().size(), 4u);

    // Returns a number that identifies the open reader; the following calls pass it back to get
    // one line at a time.
    int rid = ok("read_text_file_lines", { { "path", a } }).value;
    EXPECT_EQ(ok("read_text_file_lines_next", { { "rid", rid } }).value, Json::array({ "line one", false }));
    // The flag is already true together with the last line, so no extra call is needed to learn of
    // the end. Both "\r\n" and "\n" are stripped from the lines.
    EXPECT_EQ(ok("read_text_file_lines_next", { { "rid", rid } }).value, Json::array({ "line two", true }));

    fs::create_symlink(a, ws + "/alias");
    // lstat describes the link itself, whereas stat below follows it to the regular file. The link
    // is made after the size check so that it cannot affect that sum.
    EXPECT_EQ(ok("lstat", { { "path", ws + "/alias" } }).value["isSymlink"], true);
    EXPECT_EQ(ok("stat", { { "path", ws + "/alias" } }).value["isFile"], true);

    // These commands are refused even with a permitted path, and the error names the full command,
    // for example "plugin:fs|watch".
    for (const char* command : { "watch", "unwatch", "open", "read", "seek" })
        EXPECT_NE(
            fails(command, { { "path", a } }).find(std::string("plugin:fs|") + command), std::string::npos);
}

} // namespace
