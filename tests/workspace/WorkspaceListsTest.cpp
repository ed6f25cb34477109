/*
 * Checks the favorites and recents lists together with the JSON files that hold them. A change to
 * a list shows in memory at once and is written by a task, so tests wait for lastWrite() before
 * they read the file. Both lists share one storage object, which goes through the workspace API
 * and asks for the workspace folder through a callback. Reading back is tested with damaged files,
 * foreign paths and no workspace at all.
 */
#include "WorkspaceTestEnv.h"
#include "app/workspace/PathListStore.h"
#include "app/workspace/WorkspaceApi.h"
#include "app/workspace/WorkspaceStateStorage.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace brivo::workspace;
using namespace brivo::workspace::test;

namespace {

// The members build on each other from top to bottom: host, API, storage, then the two lists.
// Reordering them would hand a constructor something not yet built.
class WorkspaceListsTest : public ::testing::Test {
protected:
    Host host;
    WorkspaceApi api { host.bridge };
    QString ws = freshWorkspace();
    QString workspaceDir = ws;
    // The folder is looked up through the callback, so a test can change workspaceDir after
    // construction and the storage follows.
    WorkspaceStateStorage storage { api, [this] { return workspaceDir; } };
    FavoritesStore favorites { storage };
    RecentsStore recents { storage };

    QString doc(const QString& relative) const { return ws + "/" + relative; }
    QByteArray listFile(const char* name) const { return readBytes(ws + "/.brivo/" + name); }
    // Nothing is escaped, so this suits only paths without quotes or backslashes.
    static QByteArray quoted(const QStringList& paths)
    {
        QStringList q;
        for (const QString& p : paths)
            q << "\"" + p + "\"";
        return q.join(',').toUtf8();
    }
};

TEST_F(WorkspaceListsTest, FavoritesAreNewestFirstWithoutDuplicates)
{
    favorites.addToFavorites(doc("Drafts/a.brivo"));
    favorites.addToFavorites(doc("Drafts/b.brivo"));
    // Adding a listed path again moves it to the front: b, a becomes a, b rather than a, b, a.
    favorites.addToFavorites(doc("Drafts/a.brivo"));
    await(favorites.lastWrite());
    EXPECT_EQ(favorites.files(), QStringList({ doc("Drafts/a.brivo"), doc("Drafts/b.brivo") }));
    EXPECT_EQ(listFile("favorites.json"),
        "{\"state\":{\"files\":[" + quoted(favorites.files()) + "]},\"version\":0}");

    // The new path takes the old one's place; with a removed next, c is the only entry left.
    favorites.updateFavoriteItem(doc("Drafts/b.brivo"), doc("Drafts/c.brivo"));
    favorites.removeFromFavorites(doc("Drafts/a.brivo"));
    await(favorites.lastWrite());
    EXPECT_EQ(listFile("favorites.json"),
        "{\"state\":{\"files\":[\"" + doc("Drafts/c.brivo").toUtf8() + "\"]},\"version\":0}");
}

TEST_F(WorkspaceListsTest, RecentsKeepTheTwentyLatest)
{
    // Documents 0 to 20 make 21 entries, one over the limit, so document 0 drops off the end and 1
    // becomes the last.
    for (int i = 0; i < 21; ++i)
        recents.addToRecents(doc(QString("Drafts/%1.brivo").arg(i)));
    await(recents.lastWrite());
    ASSERT_EQ(recents.files().size(), 20);
    EXPECT_EQ(recents.files().first(), doc("Drafts/20.brivo"));
    EXPECT_EQ(recents.files().last(), doc("Drafts/1.brivo"));
    EXPECT_EQ(
        listFile("recents.json"), "{\"state\":{\"files\":[" + quoted(recents.files()) + "]},\"version\":0}");
    // Saving a listed one moves it to the front.
    recents.addToRecents(doc("Drafts/5.brivo"));
    EXPECT_EQ(recents.files().first(), doc("Drafts/5.brivo"));
    // The path is moved, not added a second time, so the list stays at twenty and loses no other
    // entry.
    EXPECT_EQ(recents.files().count(doc("Drafts/5.brivo")), 1);
    EXPECT_EQ(recents.files().size(), 20);
}

TEST_F(WorkspaceListsTest, FolderRenameRewritesByPrefixOnly)
{
    const QStringList before = { doc("Projects/a.brivo"), doc("Projects/Sub/b.brivo"),
        doc("Projects2/c.brivo"), doc("Projects"), doc("ProjectsX.brivo") };
    // Each addition goes to the front, so adding in reverse leaves the list in the order of
    // before.
    for (auto it = before.rbegin(); it != before.rend(); ++it)
        favorites.addToFavorites(*it);
    // The folder itself and everything below it change. Projects2 and ProjectsX.brivo merely start
    // with the same letters, so the match has to end at a slash or at the end of the path.
    favorites.replacePath(doc("Projects"), doc("Work"));
    EXPECT_EQ(favorites.files(),
        QStringList({ doc("Work/a.brivo"), doc("Work/Sub/b.brivo"), doc("Projects2/c.brivo"), doc("Work"),
            doc("ProjectsX.brivo") }));
    recents.addToRecents(doc("Projects/a.brivo"));
    recents.replaceRecentItem(doc("Projects/a.brivo"), doc("Other/a.brivo"));
    EXPECT_EQ(recents.files(), QStringList({ doc("Other/a.brivo") }));
}

TEST_F(WorkspaceListsTest, ReadingBackDropsWhatIsNotAWorkspacePath)
{
    LogCapture log;
    // The entries are, in order: a good path, a number, a path elsewhere, one that climbs out
    // through dots, a repeat, a spelling with a doubled slash and a dot, one that resolves to
    // b.brivo, and the workspace folder itself. Only a.brivo and b.brivo remain.
    const QByteArray stored = "{\"state\":{\"files\":[\"" + doc("Drafts/a.brivo").toUtf8()
        + "\",42,\"/etc/passwd\",\"" + doc("../Elsewhere/x.brivo").toUtf8() + "\",\""
        + doc("Drafts/a.brivo").toUtf8() + "\",\"/" + doc("Drafts/./a.brivo").toUtf8() + "\",\""
        + doc("Drafts/x/../b.brivo").toUtf8() + "\",\"" + ws.toUtf8()
        + "/\"],\"extra\":{\"kept\":true}},\"version\":0}";
    writeBytes(ws + "/.brivo/recents.json", stored);
    EXPECT_TRUE(await(recents.reload()));
    // Other spellings of a workspace path are kept in the plain one, once.
    EXPECT_EQ(recents.files(), QStringList({ doc("Drafts/a.brivo"), doc("Drafts/b.brivo") }));
    EXPECT_TRUE(log.contains("Dropped a path outside the workspace from recents.json: /etc/passwd"));
    EXPECT_TRUE(log.contains("Dropped an entry that is not a path from recents.json"));
    // Reading never writes; the next change writes the unknown member after the declared one.
    EXPECT_EQ(listFile("recents.json"), stored);
    // b.brivo is already listed, so this moves it to the front and triggers the first write since
    // the reload.
    recents.addToRecents(doc("Drafts/b.brivo"));
    await(recents.lastWrite());
    EXPECT_EQ(listFile("recents.json"),
        "{\"state\":{\"files\":[" + quoted({ doc("Drafts/b.brivo"), doc("Drafts/a.brivo") })
            + "],\"extra\":{\"kept\":true}},\"version\":0}");
}

TEST_F(WorkspaceListsTest, UnusableStoredTextsLeaveTheListAlone)
{
    struct Case {
        const char* text;
        bool applied;
    };
    // Text that does not parse, another version number and a top level that is not an object are
    // refused, and the list stays. A missing version is accepted, and files of the wrong type then
    // counts as an empty list.
    const Case cases[] = {
        { "not json", false },
        { "{\"state\":{\"files\":[]},\"version\":1}", false },
        { "{\"state\":{\"files\":\"x\"}}", true },
        { "[1,2]", false },
    };
    for (const Case& c : cases) {
        // Added again in each round because the applied case empties the list, and the case after
        // it needs something to keep.
        favorites.addToFavorites(doc("Drafts/keep.brivo"));
        await(favorites.lastWrite());
        writeBytes(ws + "/.brivo/favorites.json", c.text);
        EXPECT_EQ(await(favorites.reload()), c.applied) << c.text;
        EXPECT_EQ(favorites.files(), c.applied ? QStringList() : QStringList({ doc("Drafts/keep.brivo") }))
            << c.text;
        // Reloading leaves even an unusable file as it was, so its content is not lost until the
        // list next changes.
        EXPECT_EQ(listFile("favorites.json"), c.text);
    }
}

TEST_F(WorkspaceListsTest, StorageWarnsAndNeverFailsTowardsTheStore)
{
    LogCapture log;
    // With no folder to work in, reading, writing and removing each log a warning, and the awaited
    // tasks still finish normally.
    workspaceDir.clear();
    EXPECT_FALSE(await(favorites.reload()));
    EXPECT_TRUE(log.contains("Failed to read state from file: favorites.json"));
    favorites.addToFavorites(doc("Drafts/a.brivo"));
    await(favorites.lastWrite());
    EXPECT_TRUE(log.contains("Failed to write state to file: favorites.json"));
    await(storage.removeItem("favorites.json"));
    EXPECT_TRUE(log.contains("Failed to remove state file: favorites.json"));

    // With a workspace set, each operation makes sure the workspace exists first.
    workspaceDir = ws;
    // The whole workspace is deleted, so the Drafts folder found below can only come from
    // setItem().
    QDir(ws).removeRecursively();
    await(storage.setItem("favorites.json", "{}"));
    EXPECT_TRUE(QFileInfo(ws + "/Drafts").isDir());
    EXPECT_EQ(listFile("favorites.json"), "{}");
}

TEST_F(WorkspaceListsTest, ManyQuickChangesEndWithTheLastState)
{
    // The numbers run modulo 7, so there are seven paths that keep moving to the front. The last
    // one added is 1, from 29 % 7. Writes that overtook each other would leave an older order in
    // the file.
    for (int i = 0; i < 30; ++i)
        favorites.addToFavorites(doc(QString("Drafts/%1.brivo").arg(i % 7)));
    await(favorites.lastWrite());
    EXPECT_EQ(listFile("favorites.json"),
        "{\"state\":{\"files\":[" + quoted(favorites.files()) + "]},\"version\":0}");
}

} // namespace
