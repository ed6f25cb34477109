/*
 * Runs the workspace file operations against real folders through a host bridge and compares their
 * results with what is on disk. The fixture creates a fresh workspace and fixes the date before
 * each of its tests, which then lay out files directly, call the API and wait for the returned
 * task. Because files are written and read back outside the API, a mistake in it cannot hide
 * itself. Sorting, the stored form of entries and the path rules are checked as plain functions,
 * without the fixture.
 */
#include "app/workspace/WorkspaceApi.h"

#include "WorkspaceTestEnv.h"
#include "app/workspace/WorkspacePaths.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace brivo::workspace;
using namespace brivo::workspace::test;

namespace {

// The host comes before the API, which is built on its bridge; members are destroyed in reverse,
// so the API goes first.
class WorkspaceApiTest : public ::testing::Test {
protected:
    Host host;
    WorkspaceApi api { host.bridge };
    QString ws = freshWorkspace();

    void SetUp() override
    {
        // Names generated without a given stem are built from this date, so the expected
        // 2026-12-16 names hold on whatever day the tests run.
        api.setToday([] { return QDate(2026, 12, 16); });
        await(api.ensureWorkspace(ws));
    }

    void touch(const QString& relative, const QByteArray& bytes = "{}")
    {
        writeBytes(ws + "/" + relative, bytes);
    }
    // mkpath creates missing parents and accepts a folder that already exists, so the order of
    // calls does not matter.
    void folder(const QString& relative) { QDir().mkpath(ws + "/" + relative); }

    // A tag is appended after a hash sign, so one comparison covers order, names and tags: the
    // tagged drafts folder reads as Drafts#drafts.
    static QStringList names(const std::vector<FileEntry>& entries)
    {
        QStringList out;
        for (const FileEntry& e : entries)
            out << e.basename + (e.tag ? "#" + *e.tag : QString());
        return out;
    }
};

// One name has bytes that are never valid in UTF-8, the other ends in a lead byte with nothing
// after it. Both must be left out of the results without hiding their neighbours.
TEST_F(WorkspaceApiTest, ANameThatIsNotUtf8LeavesItsFolderUsable)
{
    touch("Notes/good.brivo");
    folder("Notes/Sub");
    touch("Notes/Sub/deep.brivo");
    const QByteArray bad = QFile::encodeName(ws + "/Notes/") + "bad\xff\xfe.brivo";
    const QByteArray badFolder = QFile::encodeName(ws + "/Notes/") + "folder\xc3";
    // The POSIX call takes the raw bytes; going through QString would change them.
    const int fd = ::open(bad.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ::mkdir(badFolder.constData(), 0755);
    // Names Qt cannot spell are removed here, or the next workspace would keep them.
    struct Cleanup {
        // The destructor also runs when an ASSERT returns early, so the odd names are removed on a
        // failing run too.
        QByteArray file, folder;
        ~Cleanup()
        {
            ::unlink(file.constData());
            ::rmdir(folder.constData());
        }
    } cleanup { bad, badFolder };

    const auto& tree = await(api.getFolders(ws, true));
    // This has to be an ASSERT, since the next check indexes the second folder.
    ASSERT_EQ(names(tree), QStringList({ "Drafts#drafts", "Notes" }));
    EXPECT_EQ(names(*tree[1].children), QStringList({ "Sub" }));
    EXPECT_EQ(names(await(api.getFiles(ws + "/Notes"))), QStringList({ "good.brivo" }));
    QStringList found = names(await(api.searchFiles(ws, "")));
    // Search results are sorted before comparing, so the test does not depend on the order in
    // which folders are walked.
    found.sort();
    EXPECT_EQ(found, QStringList({ "deep.brivo", "good.brivo" }));
}

TEST_F(WorkspaceApiTest, FreshWorkspaceHoldsOnlyDrafts)
{
    // The empty suffix checks the workspace folder itself. The two dot folders exist on disk, yet
    // the tree read below has a single entry, so hidden folders are not listed.
    for (const char* sub : { "", "/Drafts", "/.brivo", "/.trash" })
        EXPECT_TRUE(QFileInfo(ws + sub).isDir()) << sub;
    const auto& tree = await(api.getFolders(ws, true));
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_EQ(tree[0].fullPath, ws + "/Drafts");
    EXPECT_EQ(tree[0].tag, QString("drafts"));
    ASSERT_TRUE(tree[0].children.has_value());
    EXPECT_TRUE(tree[0].children->empty());
    // Running it again on an existing workspace changes nothing and does not fail.
    EXPECT_EQ(await(api.ensureWorkspace(ws)), ws);
}

TEST_F(WorkspaceApiTest, FoldersListDraftsFirstThenLocaleOrder)
{
    // Drafts and drafts are two folders here, which needs a file system that tells case apart.
    for (const char* name :
        { "Notes", "archive", "Zebra", "drafts", ".hidden", "Notes/Drafts", "Notes/Alpha" })
        folder(name);
    touch("Notes.brivo");
    const auto& tree = await(api.getFolders(ws, true));
    // Byte order would put Notes and Zebra before archive; locale order does not let case decide.
    // The file Notes.brivo is absent because the tree holds folders only.
    EXPECT_EQ(names(tree), QStringList({ "Drafts#drafts", "archive", "drafts", "Notes", "Zebra" }));
    // The tag rule holds at every level; "drafts" in lower case is an ordinary folder.
    EXPECT_EQ(names(*tree[3].children), QStringList({ "Drafts#drafts", "Alpha" }));
    EXPECT_FALSE(tree[2].tag.has_value());
    EXPECT_EQ(tree[1].name, "archive");
    EXPECT_EQ(tree[1].extname, "");
    EXPECT_TRUE(tree[1].isDirectory);
}

TEST_F(WorkspaceApiTest, DocumentsAreFilesEndingInTheExtensionExactly)
{
    touch("Drafts/a.brivo", "hello");
    // The comparison of extensions is case-sensitive, so this one is not a document.
    touch("Drafts/X.BRIVO");
    touch("Drafts/notes.txt");
    touch("Drafts/.brivo"); // no extension to the path service: skipped, not fatal
    touch("Drafts/b.brivo.brivo");
    // A folder is not a document even when its name ends in the extension.
    folder("Drafts/folder.brivo");
    auto files = await(api.getFiles(ws + "/Drafts"));
    // The vector is sorted in place, which is why files itself is compared next.
    WorkspaceApi::sortFiles(files, { "name", "asc" });
    ASSERT_EQ(names(files), QStringList({ "a.brivo", "b.brivo.brivo" }));
    const FileEntry& a = files[0];
    EXPECT_EQ(a.fullPath, ws + "/Drafts/a.brivo");
    EXPECT_EQ(a.dirname, ws + "/Drafts");
    EXPECT_EQ(a.name, "a");
    EXPECT_EQ(a.extname, ".brivo");
    EXPECT_EQ(a.size, 5);
    EXPECT_FALSE(a.isDirectory);
    EXPECT_NE(a.mode, 0);
    ASSERT_TRUE(a.mtime.has_value());
    // The two minutes allow for a slow run while still catching a wrong unit or time zone.
    EXPECT_LT(std::abs(a.mtime->secsTo(QDateTime::currentDateTimeUtc())), 120);
    EXPECT_FALSE(a.tag.has_value());
    EXPECT_FALSE(a.children.has_value());
    EXPECT_EQ(files[1].name, "b.brivo"); // only the last extension goes
}

// The text is compared without regard to case and against the name including its extension,
// whereas the test for being a document stays case-sensitive. Hidden folders are walked as well,
// so a trashed document is found.
TEST_F(WorkspaceApiTest, SearchWalksEveryFolderAndMatchesTheWholeName)
{
    touch("Drafts/Plan.brivo");
    touch("Work/Deep/plan b.brivo");
    touch(".trash/old plan.brivo");
    touch("Work/PLAN.txt");
    touch("Work/Shout.BRIVO");
    QStringList all = names(await(api.searchFiles(ws, "")));
    all.sort();
    EXPECT_EQ(all, QStringList({ "Plan.brivo", "old plan.brivo", "plan b.brivo" }));
    // The three documents match through their extension alone; PLAN.txt and Shout.BRIVO are not
    // documents and stay out.
    EXPECT_EQ(await(api.searchFiles(ws, "BRIVO")).size(), 3u);
    EXPECT_EQ(names(await(api.searchFiles(ws, "plan b"))), QStringList({ "plan b.brivo" }));
    // The name would match, but its upper-case extension keeps the file out of the search.
    EXPECT_TRUE(await(api.searchFiles(ws, "shout")).empty());
}

TEST_F(WorkspaceApiTest, FreeNamesCountUpFromOne)
{
    const QString drafts = ws + "/Drafts";
    QStringList made;
    for (int i = 0; i < 3; ++i) {
        QString path = await(api.generateUniqueFileName(drafts));
        // The generator only reports a free name and reserves nothing. The file must be created
        // before the next round, or all three rounds would return the same path.
        touch("Drafts/" + QFileInfo(path).fileName());
        made << QFileInfo(path).fileName();
    }
    EXPECT_EQ(made, QStringList({ "2026-12-16.brivo", "2026-12-16 (1).brivo", "2026-12-16 (2).brivo" }));
    // A folder of the same name counts as taken, and so does a file for a folder name.
    folder("Drafts/Copy of x.brivo");
    EXPECT_EQ(await(api.generateUniqueFileName(drafts, "Copy of x")), drafts + "/Copy of x (1).brivo");
    touch("New Folder");
    // With an empty extension the counter goes at the very end, as folder names need.
    EXPECT_EQ(await(api.generateUniqueFileName(ws, "New Folder", "")), ws + "/New Folder (1)");
}

TEST_F(WorkspaceApiTest, OverlappingCreationsNeverShareAName)
{
    // Started together, every one sees the first name free; the exclusive create
    // makes the later ones move on instead of replacing the first file.
    std::vector<Task<QString>> tasks;
    // The tasks are all started before the first one is awaited, which is what makes them compete
    // for 2026-12-16.brivo.
    for (int i = 0; i < 4; ++i)
        tasks.push_back(api.createUniqueFile(ws + "/Drafts", "", ".brivo", "doc " + std::to_string(i)));
    QStringList paths;
    for (int i = 0; i < 4; ++i) {
        QString path = await(tasks[i]);
        paths << QFileInfo(path).fileName();
        // Each path must hold the text of its own task; a file overwritten by a later creation
        // would show the wrong number here.
        EXPECT_EQ(readBytes(path), QByteArray::fromStdString("doc " + std::to_string(i)));
    }
    // Which task gets which number is left open, so only the set of names is compared. The
    // unnumbered name sorts last because a space comes before a dot.
    paths.sort();
    EXPECT_EQ(paths,
        QStringList(
            { "2026-12-16 (1).brivo", "2026-12-16 (2).brivo", "2026-12-16 (3).brivo", "2026-12-16.brivo" }));
}

// The trash is flat: the source folder is not part of the name, so Plan.brivo from A and from B
// collide and the second becomes Plan (1).brivo.
TEST_F(WorkspaceApiTest, TrashKeepsBothDocumentsOfOneName)
{
    touch("A/Plan.brivo", "a");
    touch("B/Plan.brivo", "b");
    await(api.moveToTrash(ws, ws + "/A/Plan.brivo"));
    await(api.moveToTrash(ws, ws + "/B/Plan.brivo"));
    EXPECT_EQ(readBytes(ws + "/.trash/Plan.brivo"), "a");
    EXPECT_EQ(readBytes(ws + "/.trash/Plan (1).brivo"), "b");
    EXPECT_FALSE(QFile::exists(ws + "/A/Plan.brivo"));
}

TEST_F(WorkspaceApiTest, FilesAndConfigFilesRoundTrip)
{
    // Spaces, letters outside ASCII and the characters # and % would be damaged if a path were
    // treated as a URL or in a local encoding on its way to the host.
    const QString path = ws + "/Drafts/ü ñ #%.brivo";
    await(api.writeFile(path, "{\"ä\":1}"));
    EXPECT_EQ(await(api.readFile(path)), "{\"ä\":1}");
    EXPECT_TRUE(await(api.existsFile(path)));
    await(api.renameFile(path, ws + "/Drafts/b.brivo"));
    EXPECT_FALSE(await(api.existsFile(path)));
    // Renaming never replaces an existing file.
    touch("Drafts/c.brivo", "c");
    // failure() yields the text <succeeded> when the task did not fail, so this line demands an
    // error. The content check after it shows the target was not touched.
    EXPECT_NE(failure(api.renameFile(ws + "/Drafts/b.brivo", ws + "/Drafts/c.brivo")), "<succeeded>");
    EXPECT_EQ(readBytes(ws + "/Drafts/c.brivo"), "c");
    await(api.removeFile(ws + "/Drafts/b.brivo"));
    EXPECT_FALSE(QFile::exists(ws + "/Drafts/b.brivo"));

    await(api.writeConfigFile(ws, "recents.json", "[1]"));
    EXPECT_EQ(readBytes(ws + "/.brivo/recents.json"), "[1]");
    EXPECT_EQ(await(api.readConfigFile(ws, "recents.json")), "[1]");
    await(api.deleteConfigFile(ws, "recents.json"));
    EXPECT_FALSE(QFile::exists(ws + "/.brivo/recents.json"));

    // A write never creates the folder it goes into.
    EXPECT_NE(failure(api.writeFile(ws + "/Missing/x.brivo", "x")), "<succeeded>");
}

// No boundary is set in this test, so the refusal comes from the host itself. The last check makes
// sure the refused write left no file behind.
TEST_F(WorkspaceApiTest, HostRefusesPathsOutsideItsFolders)
{
    EXPECT_NE(failure(api.readFile("/etc/hostname")).find("not allowed"), std::string::npos);
    EXPECT_NE(failure(api.writeFile(home() + "/escape.brivo", "x")).find("not allowed"), std::string::npos);
    EXPECT_FALSE(QFile::exists(home() + "/escape.brivo"));
}

TEST_F(WorkspaceApiTest, LinksLeadingOutOfTheWorkspaceAreNeitherListedNorRead)
{
    // The boundary is a callback that returns the workspace folder. The links are spelled with
    // paths inside the workspace, so they can only be refused by looking at where they lead.
    api.setBoundary([this] { return ws; });
    const QString outside = downloads() + "/Shared";
    writeBytes(outside + "/theirs.brivo", "theirs");
    touch("Drafts/a.brivo", "mine");
    QFile::link(outside + "/theirs.brivo", ws + "/Drafts/link.brivo");
    QFile::link(outside, ws + "/Outside");
    // This link has a document's extension but leads to a folder outside, so it must show up
    // neither among the files nor among the folders.
    QFile::link(outside, ws + "/Outside.brivo");
    // A link that stays inside is an ordinary document.
    QFile::link(ws + "/Drafts/a.brivo", ws + "/Drafts/alias.brivo");

    QStringList listed = names(await(api.getFiles(ws + "/Drafts")));
    listed.sort();
    EXPECT_EQ(listed, QStringList({ "a.brivo", "alias.brivo" }));
    EXPECT_TRUE(names(await(api.getFiles(ws))).isEmpty());
    EXPECT_EQ(names(await(api.getFolders(ws, true))), QStringList({ "Drafts#drafts" }));
    QStringList found = names(await(api.searchFiles(ws, "")));
    found.sort();
    EXPECT_EQ(found, QStringList({ "a.brivo", "alias.brivo" }));
    EXPECT_TRUE(
        await(api.getFileEntries({ ws + "/Drafts/link.brivo", ws + "/Outside/theirs.brivo" })).empty());
    // Knowing the path does not help: a direct read is refused both for a linked file and for a
    // file below a linked folder.
    for (const QString& path : { ws + "/Drafts/link.brivo", ws + "/Outside/theirs.brivo" }) {
        EXPECT_NE(failure(api.readFile(path)).find("outside the workspace"), std::string::npos)
            << path.toStdString();
    }
    EXPECT_NE(failure(api.getFiles(ws + "/Outside")).find("outside the workspace"), std::string::npos);
    EXPECT_EQ(await(api.readFile(ws + "/Drafts/alias.brivo")), "mine");
}

TEST_F(WorkspaceApiTest, EntriesOfAListSkipMissingPaths)
{
    touch("Drafts/a.brivo");
    touch("Drafts/c.brivo");
    const auto& entries = await(
        api.getFileEntries({ ws + "/Drafts/c.brivo", ws + "/Drafts/gone.brivo", ws + "/Drafts/a.brivo" }));
    // The result follows the order of the request, c before a, rather than the alphabet; the
    // missing path leaves no gap.
    EXPECT_EQ(names(entries), QStringList({ "c.brivo", "a.brivo" }));
}

TEST_F(WorkspaceApiTest, ParsePathFollowsThePathService)
{
    const ParsedPath doc = await(api.parsePath(ws + "/Drafts/a.b.brivo"));
    EXPECT_EQ(doc.dir, ws + "/Drafts");
    EXPECT_EQ(doc.base, "a.b.brivo");
    EXPECT_EQ(doc.ext, ".brivo");
    EXPECT_EQ(doc.name, "a.b");
    // The second argument marks the path as a folder. Drafts has no extension, and without the
    // flag it would fail as the plain name below does.
    const ParsedPath dir = await(api.parsePath(ws + "/Drafts", true));
    EXPECT_EQ(dir.name, "Drafts");
    EXPECT_EQ(dir.ext, "");
    // No extension, or only a leading dot: the path service has none to give.
    EXPECT_NE(failure(api.parsePath(ws + "/Drafts/.brivo")), "<succeeded>");
    EXPECT_NE(failure(api.parsePath(ws + "/Drafts/plain")), "<succeeded>");
}

// A missing time must be set explicitly, because a new FileEntry starts with the epoch rather than
// with no time.
FileEntry dated(const QString& name, std::optional<qint64> mtime)
{
    FileEntry e;
    e.name = name;
    e.mtime = mtime ? std::optional(QDateTime::fromMSecsSinceEpoch(*mtime, Qt::UTC)) : std::nullopt;
    e.birthtime = e.mtime;
    return e;
}

TEST(SortFiles, OrdersAreStableAndDirectional)
{
    struct Case {
        SortBy sortBy;
        QString expected;
    };
    // A missing time counts as zero, so none falls between b1 at 50 and a at -1. Entries with
    // equal keys keep their input order in both directions: b1 stays before b2 even when
    // descending. In the last case every size is equal, so the input order comes back unchanged.
    const Case cases[] = {
        { { "mtime", "desc" }, "c b1 b2 none a" },
        { { "mtime", "asc" }, "a none b1 b2 c" },
        { { "birthtime", "desc" }, "c b1 b2 none a" },
        { { "name", "asc" }, "a b1 b2 c none" },
        { { "name", "desc" }, "none c b2 b1 a" },
        { { "size", "asc" }, "b1 a c b2 none" },
    };
    for (const Case& c : cases) {
        // The list is rebuilt for each case because sorting reorders it, and a stable sort shows
        // its input order in the result.
        std::vector<FileEntry> files = { dated("b1", 50), dated("a", -1), dated("c", 90), dated("b2", 50),
            dated("none", std::nullopt) };
        files[1].mtime = QDateTime::fromMSecsSinceEpoch(-1, Qt::UTC);
        files[1].birthtime = files[1].mtime;
        QStringList order;
        for (const FileEntry& f : WorkspaceApi::sortFiles(files, c.sortBy))
            order << f.name;
        EXPECT_EQ(order.join(' '), c.expected)
            << c.sortBy.field.toStdString() << " " << c.sortBy.direction.toStdString();
    }
}

TEST_F(WorkspaceApiTest, RelativePaths)
{
    EXPECT_EQ(api.getSeparator(), "/");
    EXPECT_EQ(api.getRelPath(ws, ws + "/Drafts"), "Drafts");
    // A doubled slash is normalised before the prefix is removed.
    EXPECT_EQ(api.getRelPath(ws, ws + "//Drafts/x"), "Drafts/x");
    EXPECT_EQ(api.getRelPath(ws, ws), "");
    // A path outside the base comes back unchanged instead of climbing up with dots.
    EXPECT_EQ(api.getRelPath(ws, "/elsewhere/x"), "/elsewhere/x");
}

TEST(FileEntryJson, StoredFormRoundTrips)
{
    FileEntry e;
    e.fullPath = "/w/Drafts/a.brivo";
    e.name = "a";
    e.extname = ".brivo";
    e.mode = 33188;
    e.size = 12;
    // The trailing 123 milliseconds must survive as .123Z in the text, or the comparison after
    // reading back would fail.
    e.mtime = QDateTime::fromMSecsSinceEpoch(1765843200123, Qt::UTC);
    e.atime = std::nullopt;
    e.tag = "drafts";
    const Json json = e.toJson();
    // The whole text is compared, so the order of members counts too. A time that is not set is
    // written as null, one never assigned as the epoch, and the unset children are left out.
    EXPECT_EQ(json.dump(),
        R"({"isDirectory":false,"fullPath":"/w/Drafts/a.brivo","dirname":"","basename":"","name":"a","extname":".brivo",)"
        R"("mode":33188,"size":12,"atime":null,"mtime":"2025-12-16T00:00:00.123Z","birthtime":"1970-01-01T00:00:00.000Z",)"
        R"("readonly":false,"tag":"drafts"})");
    EXPECT_EQ(FileEntry::fromJson(json), e);
    // Damaged members keep their defaults instead of failing.
    FileEntry odd
        = FileEntry::fromJson(Json::parse(R"({"fullPath":3,"size":"big","mtime":"yesterday","readonly":1})"));
    EXPECT_EQ(odd.fullPath, "");
    EXPECT_EQ(odd.size, 0);
    EXPECT_EQ(odd.mtime, FileEntry::epoch());
    // The number 1 is not accepted as a boolean, so the default stays.
    EXPECT_FALSE(odd.readonly);
}

TEST(WorkspacePaths, InsideTheFolder)
{
    const QString ws = documents() + "/Brivo";
    QDir().mkpath(ws + "/Drafts");
    // Brivo2 shares its leading characters with Brivo, so a comparison of plain text prefixes
    // would wrongly take it as inside.
    QDir().mkpath(documents() + "/Brivo2");
    QFile::link(home(), ws + "/link-out");
    struct Case {
        QString path;
        bool inside;
    };
    // The folder counts as inside itself. Dots are resolved before the decision, so
    // Drafts/../x.brivo stays in and ../Brivo2/x.brivo does not. Links are followed, and relative
    // or empty paths are refused.
    const Case cases[] = {
        { ws, true },
        { ws + "/Drafts/a.brivo", true },
        { ws + "/Drafts/../x.brivo", true },
        { ws + "/../Brivo2/x.brivo", false },
        { documents() + "/Brivo2/x.brivo", false },
        { ws + "/link-out/x.brivo", false },
        { "/etc/passwd", false },
        { "relative/x.brivo", false },
        { "", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(isInsideFolder(ws, c.path), c.inside) << c.path.toStdString();
    // This removes the link, not the home folder it points to.
    QFile::remove(ws + "/link-out");
}

TEST(WorkspacePaths, NamesTypedByTheUser)
{
    // Both slash and backslash are refused, as are blank names, the two dot names and control
    // characters such as a tab.
    for (const char* bad : { "", "  ", ".", "..", "../x", "a/b", "a\\b", "tab\there" })
        EXPECT_FALSE(nameProblem(QString::fromUtf8(bad)).isEmpty()) << bad;
    for (const char* good : { "Plan", "Plan v2.1", "..hidden-ish", "ünïcödé", "a.brivo" })
        EXPECT_TRUE(nameProblem(QString::fromUtf8(good)).isEmpty()) << good;
    // One extension is cut from the end; the same text earlier in the name stays.
    EXPECT_EQ(stemOf("a.brivo.brivo"), "a.brivo");
    EXPECT_EQ(stemOf("x.brivo copy.brivo"), "x.brivo copy");
    EXPECT_EQ(stemOf("plain"), "plain");
}

} // namespace
