/*
 * Tests the store behind the file explorer against real files in a fresh workspace. Choosing a
 * folder lists its files, fetchMoreFiles() then moves them into the loaded list in portions, and
 * the file commands keep both lists in step with changes made on disk. The sort order goes through
 * a key-value storage, here a map that the tests can read, change and empty. Some tests start a
 * task and act before awaiting it, to pin down which request decides the outcome.
 */
#include "app/workspace/ExplorerStore.h"

#include "WorkspaceTestEnv.h"
#include "app/workspace/PathListStore.h"
#include "app/workspace/WorkspaceStateStorage.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace brivo::workspace;
using namespace brivo::workspace::test;

namespace {

// The order of the members matters: the api needs the host's bridge, the state storage needs the
// api and the workspace path, and the two list stores need that storage. Each is built from the
// ones above it.
class ExplorerStoreTest : public ::testing::Test {
protected:
    Host host;
    WorkspaceApi api { host.bridge };
    QString ws = freshWorkspace();
    WorkspaceStateStorage storage { api, [this] { return ws; } };
    FavoritesStore favorites { storage };
    RecentsStore recents { storage };
    // Belongs to the fixture and not to a store, so an order written by one ExplorerStore is there
    // for the next, as after a restart.
    std::map<std::string, std::string> pageStorage;
    // A missing key comes back as nullopt, which the store can tell from an empty text.
    KeyValueStorage keys { [this](const std::string& key) -> std::optional<std::string> {
                              auto it = pageStorage.find(key);
                              return it == pageStorage.end() ? std::nullopt : std::optional(it->second);
                          },
        [this](const std::string& key, const std::string& text) { pageStorage[key] = text; } };

    void SetUp() override { await(api.ensureWorkspace(ws)); }

    FileEntry folderEntry(const QString& relative) { return await(api.getFileEntry(ws + "/" + relative)); }
    // Entry names come without the extension, so a.brivo is compared as "a".
    static QStringList names(const std::vector<FileEntry>& entries)
    {
        QStringList out;
        for (const FileEntry& e : entries)
            out << e.name;
        return out;
    }
};

TEST_F(ExplorerStoreTest, PagesOfFifty)
{
    // Numbers are padded to three digits, so file 7 is 007.brivo and the names sort in numeric
    // order.
    for (int i = 0; i < 120; ++i)
        writeBytes(ws + QString("/Drafts/%1.brivo").arg(i, 3, 10, QChar('0')), "{}");
    ExplorerStore explorer(api, favorites, recents);
    await(explorer.setCurrentFolder(folderEntry("Drafts")));
    EXPECT_EQ(explorer.view(), ExplorerStore::View::Folder);
    // Choosing the folder lists all the files but loads none of them; showing them is left to
    // fetchMoreFiles().
    EXPECT_EQ(explorer.files().size(), 120u);
    EXPECT_TRUE(explorer.loadedFiles().empty());
    // The 120 files arrive as 50, 50 and 20. The fourth call finds nothing left and must leave the
    // list as it is.
    for (std::size_t expected : { 50u, 100u, 120u, 120u }) {
        await(explorer.fetchMoreFiles());
        EXPECT_EQ(explorer.loadedFiles().size(), expected);
    }
}

TEST_F(ExplorerStoreTest, ADocumentOpenedWhileAFolderIsReadStaysShown)
{
    writeBytes(ws + "/Drafts/a.brivo", "{}");
    ExplorerStore explorer(api, favorites, recents);
    // The start-up shows Drafts; a document opens before the folder's files are read.
    Task<> reading = explorer.setCurrentFolder(folderEntry("Drafts"));
    // Runs after the folder was requested and before the request is awaited. The later choice of
    // view must hold when the listing ends, or a document just opened would be covered by the
    // folder.
    explorer.setView(ExplorerStore::View::Editor);
    await(reading);
    EXPECT_EQ(explorer.view(), ExplorerStore::View::Editor);
    EXPECT_EQ(names(explorer.files()), QStringList({ "a" })) << "the folder is still listed for later";

    // With no choice made meanwhile, the folder read shows the folder.
    await(explorer.setCurrentFolder(folderEntry("Drafts"), true));
    // The same folder is requested again with the force flag, since it is already the current one
    // and would otherwise not be read.
    EXPECT_EQ(explorer.view(), ExplorerStore::View::Folder);
}

TEST_F(ExplorerStoreTest, SortOrderIsKeptInPageStorage)
{
    writeBytes(ws + "/Drafts/b.brivo", "{}");
    writeBytes(ws + "/Drafts/a.brivo", "{}");
    writeBytes(ws + "/Drafts/c.brivo", "{}");
    {
        // The scope ends the first store before the second is made, so the order can reach the
        // second only through pageStorage.
        ExplorerStore explorer(api, favorites, recents, keys);
        await(explorer.setCurrentFolder(std::nullopt));
        // Clearing the folder writes the order even though nobody has changed it yet, so the
        // default appears in storage.
        EXPECT_EQ(pageStorage["explorer"],
            R"({"state":{"sortBy":{"field":"mtime","direction":"desc"}},"version":0})");
        explorer.setSortBy({ "name", "asc" });
        EXPECT_EQ(pageStorage["explorer"],
            R"({"state":{"sortBy":{"field":"name","direction":"asc"}},"version":0})");
    }
    ExplorerStore restarted(api, favorites, recents, keys);
    // Read by the constructor: nothing has been called on the new store so far.
    EXPECT_EQ(restarted.sortBy(), (SortBy { "name", "asc" }));
    await(restarted.setCurrentFolder(folderEntry("Drafts")));
    EXPECT_EQ(names(restarted.files()), QStringList({ "a", "b", "c" }));
    // Changing the order rearranges the files already listed, with no new request for the folder.
    restarted.setSortBy({ "name", "desc" });
    EXPECT_EQ(names(restarted.files()), QStringList({ "c", "b", "a" }));

    // A stored text of the wrong shape leaves the default order.
    pageStorage["explorer"] = R"({"state":{"sortBy":{"field":3}},"version":0})";
    // The field is a number where a name is expected, and the direction is missing. The whole
    // stored order is given up rather than half of it used.
    EXPECT_EQ(ExplorerStore(api, favorites, recents, keys).sortBy(), SortBy {});
}

TEST_F(ExplorerStoreTest, EveryChangeKeepsTheOrderAndAStoreMadeEarlyReadsItBackLater)
{
    writeBytes(ws + "/Drafts/a.brivo", "{}");
    const std::string byName = R"({"state":{"sortBy":{"field":"name","direction":"asc"}},"version":0})";
    const std::string byDefault = R"({"state":{"sortBy":{"field":"mtime","direction":"desc"}},"version":0})";
    // Made while its storage holds nothing yet, as when page storage comes later.
    ExplorerStore explorer(api, favorites, recents, keys);
    // Set directly in the map, so the store knows nothing of it until reload().
    pageStorage["explorer"] = byName;
    explorer.reload();
    EXPECT_EQ(explorer.sortBy(), (SortBy { "name", "asc" }));

    // The entries run in this order on one store and build on each other: the folder is chosen
    // before its file is added, updated and removed.
    const std::vector<std::pair<const char*, std::function<void()>>> changes {
        { "setView", [&] { explorer.setView(ExplorerStore::View::Folder); } },
        { "fetchFolders", [&] { await(explorer.fetchFolders(ws)); } },
        { "setCurrentFolder", [&] { await(explorer.setCurrentFolder(folderEntry("Drafts"))); } },
        { "fetchMoreFiles", [&] { await(explorer.fetchMoreFiles()); } },
        { "addFile", [&] { await(explorer.addFile(ws + "/Drafts/a.brivo")); } },
        { "updateFile", [&] { await(explorer.updateFile(ws + "/Drafts/a.brivo")); } },
        { "removeFile", [&] { explorer.removeFile(ws + "/Drafts/a.brivo"); } },
        { "setFiles", [&] { explorer.setFiles({}); } },
    };
    for (const auto& [name, change] : changes) {
        // Emptied before each change, so a text found afterwards was written by that change and is
        // not left from the one before.
        pageStorage.erase("explorer");
        change();
        EXPECT_EQ(pageStorage["explorer"], byName) << name;
    }
    // Reading back never writes.
    pageStorage.erase("explorer");
    explorer.reload();
    // Uses count() because operator[] would itself insert an empty entry for the missing key.
    EXPECT_EQ(pageStorage.count("explorer"), 0u);
    EXPECT_EQ(explorer.sortBy(), (SortBy { "name", "asc" })) << "nothing stored keeps what is there";
    await(explorer.setCurrentFolder(std::nullopt));
    // Clearing the folder goes back to the default order and stores it, whereas choosing Drafts
    // above kept the order by name.
    EXPECT_EQ(pageStorage["explorer"], byDefault);
}

TEST_F(ExplorerStoreTest, ShowingFoldersAndPseudoFolders)
{
    writeBytes(ws + "/Drafts/a.brivo", "{}");
    writeBytes(ws + "/Work/w.brivo", "{}");
    ExplorerStore explorer(api, favorites, recents);
    // findFolder() searches the folders fetched here, so this has to come first.
    await(explorer.fetchFolders(ws));
    ASSERT_TRUE(explorer.findFolder(ws + "/Work").has_value());
    // None of these counts as a listed folder: the trash, the workspace root itself, an empty path
    // and a file among the workspace's own data.
    for (const QString& path : { ws + "/.trash", ws, QString(), ws + "/.brivo/recents.json" })
        EXPECT_FALSE(explorer.findFolder(path).has_value()) << path.toStdString();

    await(explorer.setCurrentFolder(explorer.findFolder(ws + "/Drafts")));
    EXPECT_EQ(names(explorer.files()), QStringList({ "a" }));
    // The folder already shown is not listed again unless forced.
    writeBytes(ws + "/Drafts/b.brivo", "{}");
    await(explorer.setCurrentFolder(explorer.findFolder(ws + "/Drafts")));
    // b.brivo is on disk by now, but the list still holds the one file from the first reading.
    EXPECT_EQ(explorer.files().size(), 1u);
    await(explorer.setCurrentFolder(explorer.findFolder(ws + "/Drafts"), true));
    EXPECT_EQ(explorer.files().size(), 2u);

    // Favourites list what still exists, and do not switch the view.
    favorites.addToFavorites(ws + "/Work/w.brivo");
    // This file was never written, so the favourite points at nothing and must be left out of the
    // listing.
    favorites.addToFavorites(ws + "/Drafts/gone.brivo");
    // Set before the favourites are chosen, so that a switch to the folder view would show.
    explorer.setView(ExplorerStore::View::Editor);
    FileEntry favoritesFolder = api.createFileEntry({ { "isDirectory", true },
        { "fullPath", (ws + "/.brivo/favorites.json").toStdString() }, { "tag", "favorites" } });
    await(explorer.setCurrentFolder(favoritesFolder));
    EXPECT_EQ(names(explorer.files()), QStringList({ "w" }));
    EXPECT_EQ(explorer.view(), ExplorerStore::View::Editor);

    // The search pseudo-folder shows nothing until a search fills it.
    FileEntry search = api.createFileEntry({ { "isDirectory", true }, { "tag", "search" } });
    await(explorer.setCurrentFolder(search));
    EXPECT_EQ(explorer.currentFolder()->tag, QString("search"));
    EXPECT_TRUE(explorer.files().empty());
    // A search does not fill the store by itself: the caller runs it and hands over the results,
    // which become the listed files.
    explorer.setFiles(await(api.searchFiles(ws, "w")));
    EXPECT_EQ(names(explorer.files()), QStringList({ "w" }));
}

TEST_F(ExplorerStoreTest, ListedFilesFollowTheCommands)
{
    writeBytes(ws + "/Drafts/a.brivo", "{}");
    ExplorerStore explorer(api, favorites, recents);
    await(explorer.setCurrentFolder(folderEntry("Drafts")));
    // Fills the loaded list first; otherwise the checks on it below would compare against an empty
    // list.
    await(explorer.fetchMoreFiles());
    writeBytes(ws + "/Drafts/new.brivo", "{}");
    await(explorer.addFile(ws + "/Drafts/new.brivo"));
    // The new file stands in front in both lists, in keeping with the default order of latest
    // change first.
    EXPECT_EQ(names(explorer.files()), QStringList({ "new", "a" }));
    EXPECT_EQ(names(explorer.loadedFiles()), QStringList({ "new", "a" }));
    writeBytes(ws + "/Drafts/a.brivo", "{\"bigger\":true}");
    await(explorer.updateFile(ws + "/Drafts/a.brivo"));
    // The text {"bigger":true} is 15 bytes. The entry is still at index 1, so the update refreshed
    // it in place.
    EXPECT_EQ(explorer.files()[1].size, 15);
    // The file is renamed on disk before the store is told, so the store finds it under its new
    // path. The entry then keeps its place in the list.
    QFile::rename(ws + "/Drafts/a.brivo", ws + "/Drafts/z.brivo");
    await(explorer.renameFile(ws + "/Drafts/a.brivo", ws + "/Drafts/z.brivo"));
    EXPECT_EQ(names(explorer.loadedFiles()), QStringList({ "new", "z" }));
    explorer.removeFile(ws + "/Drafts/new.brivo");
    EXPECT_EQ(names(explorer.files()), QStringList({ "z" }));
    EXPECT_EQ(names(explorer.loadedFiles()), QStringList({ "z" }));
}

TEST_F(ExplorerStoreTest, TheLatestFolderRequestWins)
{
    writeBytes(ws + "/A/a.brivo", "{}");
    writeBytes(ws + "/B/b.brivo", "{}");
    ExplorerStore explorer(api, favorites, recents);
    // Both requests are started before either is awaited. Whichever listing finishes last, A's
    // files must not replace B's, because B was asked for later.
    Task<> first = explorer.setCurrentFolder(folderEntry("A"));
    Task<> second = explorer.setCurrentFolder(folderEntry("B"));
    await(first);
    await(second);
    EXPECT_EQ(explorer.currentFolder()->name, "B");
    EXPECT_EQ(names(explorer.files()), QStringList({ "b" }));
}

} // namespace
