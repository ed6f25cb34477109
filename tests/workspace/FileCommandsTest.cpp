/*
 * Runs the file commands against a workspace folder on disk and checks that everything they touch
 * stays in step: the files, the session's working file and unsaved flag, the favorites and
 * recents, the explorer, and the notifications and log. A command is a task, and some leave
 * further steps running after it ends. Most tests therefore go through a helper that waits for
 * both, while tests of results, failures or overlapping work await the tasks themselves. The tests
 * share no fixture state, since each gets its own workspace and session.
 */
#include "app/workspace/FileCommands.h"

#include "StoreSession.h"
#include "WorkspaceTestEnv.h"
#include "app/workspace/ExplorerStore.h"
#include "app/workspace/Notifier.h"
#include "app/workspace/PathListStore.h"
#include "app/workspace/WorkspaceApi.h"
#include "app/workspace/WorkspaceStateStorage.h"
#include "engine/model/JsonWriter.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace brivo::workspace;
using namespace brivo::workspace::test;

namespace {

class FileCommandsTest : public ::testing::Test {
protected:
    Host host;
    WorkspaceApi api { host.bridge };
    QString ws = freshWorkspace();
    StoreSession session { ws };
    WorkspaceStateStorage storage { api, [this] { return session.workspaceDir(); } };
    FavoritesStore favorites { storage };
    RecentsStore recents { storage };
    ExplorerStore explorer { api, favorites, recents };
    LoggingNotifier notifier;
    FileCommands commands { api, explorer, favorites, recents, session, notifier };
    LogCapture log;

    void SetUp() override
    {
        // Files and folders without a given name are named after the day, so a fixed date makes
        // names such as 2026-12-16.brivo predictable.
        api.setToday([] { return QDate(2026, 12, 16); });
        await(api.ensureWorkspace(ws));
    }

    QString path(const QString& relative) const { return ws + "/" + relative; }
    // Writes the smallest document the tests open, with a single page. The page name is how a test
    // later tells which document is open; it is inserted unescaped, so it must be valid inside a
    // JSON string.
    void doc(const QString& relative, const QString& pageName = "P")
    {
        writeBytes(path(relative),
            QString(R"({"type":"Doc","id":"d","children":[{"type":"Page","id":"p","name":"%1"}]})")
                .arg(pageName)
                .toUtf8());
    }
    // Runs a command and what it left for later.
    template <class T> void run(const Task<T>& task)
    {
        await(task);
        // Asked for after the command has ended, so that it covers the steps that command left
        // behind.
        await(commands.followUp());
    }
    // Gives the text of every notification since the last clear, whatever its kind, so an empty
    // list means that the user was told nothing.
    QStringList errors() const
    {
        QStringList out;
        for (const auto& n : notifier.notifications())
            out << n.text;
        return out;
    }
    // Reads the name from the session's store, not from disk, and needs a document with at least
    // one child.
    std::string openPageName()
    {
        return session.store().root->children.at(0)->toJSON().value("name", std::string("?"));
    }
};

TEST_F(FileCommandsTest, NewFilesTakeTheDateNameAndOpen)
{
    // Without a folder the files go into Drafts. The name is taken on the second and third round,
    // so the counter gives (1) and then (2).
    for (int i = 0; i < 3; ++i)
        run(commands.newFile({}));
    for (const char* name : { "2026-12-16.brivo", "2026-12-16 (1).brivo", "2026-12-16 (2).brivo" })
        EXPECT_TRUE(QFile::exists(path("Drafts/") + name)) << name;
    ASSERT_TRUE(session.workingFile());
    EXPECT_EQ(session.workingFile()->fullPath, path("Drafts/2026-12-16 (2).brivo"));
    // The file is already a complete document on disk, before any edit or save.
    Json written = Json::parse(readBytes(path("Drafts/2026-12-16.brivo")).toStdString());
    EXPECT_EQ(written["type"], "Doc");
    ASSERT_EQ(written["children"].size(), 1u);
    EXPECT_EQ(written["children"][0]["name"], "Page");
    EXPECT_EQ(openPageName(), "Page");
    EXPECT_EQ(explorer.view(), ExplorerStore::View::Editor);
    EXPECT_TRUE(errors().isEmpty()) << errors().join('|').toStdString();

    // Never into the trash, where emptying it would delete the document: into Drafts.
    run(commands.newFile(path(".trash")));
    // Drafts already holds the plain name, (1) and (2), so the redirected file becomes (3).
    EXPECT_FALSE(QFile::exists(path(".trash/2026-12-16.brivo")));
    EXPECT_TRUE(QFile::exists(path("Drafts/2026-12-16 (3).brivo")));
    // Into another folder; a list file or an outside folder is refused.
    QDir().mkpath(path("Notes"));
    run(commands.newFile(path("Notes")));
    EXPECT_TRUE(QFile::exists(path("Notes/2026-12-16.brivo")));
    writeBytes(path(".brivo/recents.json"), "{}");
    // The last path begins with the workspace's own text but leads to its sibling through "..", so
    // comparing the start of the string would not be enough to refuse it.
    for (const QString& base : { path(".brivo/recents.json"), home(), path("../Elsewhere") }) {
        notifier.clear();
        run(commands.newFile(base));
        EXPECT_EQ(errors(), QStringList({ "Failed to create file: " })) << base.toStdString();
    }
    EXPECT_TRUE(log.contains("Failed to create file: "));
    EXPECT_FALSE(QFile::exists(home() + "/2026-12-16.brivo"));
}

TEST_F(FileCommandsTest, OpenLoadsTheDocumentAsSaved)
{
    doc("Drafts/a.brivo", "First");
    session.edit(); // an unsaved edit without a working file goes nowhere
    run(commands.open(path("Drafts/a.brivo")));
    EXPECT_EQ(openPageName(), "First");
    EXPECT_EQ(session.workingFile()->fullPath, path("Drafts/a.brivo"));
    EXPECT_FALSE(session.isModified());
    // Opening alone does not enter a file in the recents; the save test shows that a save which
    // writes does.
    EXPECT_TRUE(recents.files().isEmpty());

    // Failures keep the open document and say which file.
    writeBytes(path("Drafts/bad.brivo"), "{ not json");
    // This one parses, but its root is a page and not a document, so valid JSON is not enough to
    // be opened.
    writeBytes(path("Drafts/notdoc.brivo"), R"({"type":"Page"})");
    // Five ways to fail: a missing file, broken JSON, a wrong root, a path outside, and one that
    // leaves the workspace through "..". The loop checks after each that the first document is
    // still open under its own path.
    for (const QString& file : { path("Drafts/gone.brivo"), path("Drafts/bad.brivo"),
             path("Drafts/notdoc.brivo"), QString("/etc/hostname"), path("../x.brivo") }) {
        notifier.clear();
        run(commands.open(file));
        EXPECT_EQ(errors(), QStringList({ "Failed to open file: " + file })) << file.toStdString();
        EXPECT_TRUE(log.contains("[] Failed to open file: " + file.toStdString()));
        EXPECT_EQ(openPageName(), "First");
        EXPECT_EQ(session.workingFile()->fullPath, path("Drafts/a.brivo"));
    }
}

TEST_F(FileCommandsTest, TheTextReadAheadOfAnOpenIsHandedOnUnlessAnotherOpenStarted)
{
    doc("Drafts/a.brivo", "First");
    doc("Drafts/b.brivo", "Second");
    await(commands.prepareOpen(path("Drafts/a.brivo")));
    // Reading ahead hands the session the raw text of the file; it does not open the document.
    EXPECT_EQ(session.prepared, std::vector<std::string> { readBytes(path("Drafts/a.brivo")).toStdString() });

    // An open started while the text was read reads for itself.
    session.prepared.clear();
    // This task is not awaited until the other open has run. Its text is then out of date and must
    // be dropped, even though the file itself could be read.
    Task<> ahead = commands.prepareOpen(path("Drafts/a.brivo"));
    run(commands.open(path("Drafts/b.brivo")));
    await(ahead);
    EXPECT_TRUE(session.prepared.empty());
    EXPECT_EQ(openPageName(), "Second");

    // What cannot be read ahead is left to the open to report.
    for (const QString& file : { path("Drafts/gone.brivo"), QString("/etc/hostname"), path("../x.brivo") }) {
        notifier.clear();
        await(commands.prepareOpen(file));
        EXPECT_TRUE(session.prepared.empty()) << file.toStdString();
        EXPECT_TRUE(errors().isEmpty()) << file.toStdString();
    }
}

TEST_F(FileCommandsTest, SaveWritesOnlyUnsavedEdits)
{
    doc("Drafts/a.brivo", "First");
    run(commands.open(path("Drafts/a.brivo")));
    const QByteArray before = readBytes(path("Drafts/a.brivo"));
    // Having nothing to save counts as success: the result is true, the bytes stay the same and
    // the recents are not touched.
    EXPECT_TRUE(await(commands.save()));
    EXPECT_EQ(readBytes(path("Drafts/a.brivo")), before);
    EXPECT_TRUE(recents.files().isEmpty());

    session.edit();
    EXPECT_TRUE(await(commands.save()));
    EXPECT_FALSE(session.isModified());
    EXPECT_EQ(readBytes(path("Drafts/a.brivo")).toStdString(), session.documentText());
    EXPECT_EQ(recents.files(), QStringList({ path("Drafts/a.brivo") }));

    // An edit made while the text is being written stays unsaved.
    session.edit();
    // The second edit comes after the save has started but before it is awaited. The save still
    // succeeds, yet it may not clear the unsaved flag, because the newer edit is not part of what
    // it wrote.
    Task<bool> saving = commands.save();
    session.edit();
    EXPECT_TRUE(await(saving));
    EXPECT_TRUE(session.isModified());
    // Saves asked for together write one after the other and each sees what is left.
    Task<bool> first = commands.save();
    Task<bool> second = commands.save();
    EXPECT_TRUE(await(first));
    EXPECT_TRUE(await(second));
    EXPECT_FALSE(session.isModified());
}

TEST_F(FileCommandsTest, TheOpenDocumentIsStillSavedAfterAnotherWorkspaceIsChosen)
{
    doc("Drafts/a.brivo", "First");
    run(commands.open(path("Drafts/a.brivo")));
    // A workspace the open document does not lie in.
    session.setWorkspace(path("Elsewhere"));
    session.edit();
    EXPECT_TRUE(await(commands.save())) << errors().join(" | ").toStdString();
    EXPECT_EQ(readBytes(path("Drafts/a.brivo")).toStdString(), session.documentText());

    // A working file these commands never opened is written only inside the workspace.
    writeBytes(path("Drafts/b.brivo"), "untouched");
    // Setting the working file directly goes around the open command, so the commands have no
    // record of it. With the workspace now at Elsewhere, a file in Drafts counts as outside and
    // the save must return false.
    session.setWorkingFile(await(api.getFileEntry(path("Drafts/b.brivo"))));
    session.edit();
    EXPECT_FALSE(await(commands.save()));
    EXPECT_EQ(readBytes(path("Drafts/b.brivo")), "untouched");
}

TEST_F(FileCommandsTest, DocumentsBehindLinksOutOfTheWorkspaceAreNeitherOpenedNorWritten)
{
    const QString outside = downloads() + "/Shared";
    const QByteArray theirs
        = R"({"type":"Doc","id":"t","children":[{"type":"Page","id":"q","name":"Theirs"}]})";
    writeBytes(outside + "/theirs.brivo", theirs);
    // One link leads to a file and the other to a folder. Both paths read as lying inside the
    // workspace, so refusing them takes a look at where they lead.
    QFile::link(outside + "/theirs.brivo", path("Drafts/link.brivo"));
    QFile::link(outside, path("Outside"));
    doc("Drafts/a.brivo", "First");
    run(commands.open(path("Drafts/a.brivo")));

    for (const QString& file : { path("Drafts/link.brivo"), path("Outside/theirs.brivo") }) {
        notifier.clear();
        await(commands.prepareOpen(file));
        EXPECT_TRUE(session.prepared.empty()) << "read ahead: " << file.toStdString();
        EXPECT_TRUE(errors().isEmpty()) << "the open says what fails";
        run(commands.open(file));
        EXPECT_EQ(errors(), QStringList({ "Failed to open file: " + file })) << file.toStdString();
        EXPECT_EQ(openPageName(), "First");
        notifier.clear();
        // A copy would bring outside content into the workspace under an ordinary name, so
        // duplicating is refused as well and gives no path.
        EXPECT_FALSE(await(commands.duplicate(file)).has_value());
        EXPECT_EQ(errors(), QStringList({ "Failed to duplicate file." })) << file.toStdString();
    }
    notifier.clear();
    run(commands.newFile(path("Outside")));
    EXPECT_EQ(errors(), QStringList({ "Failed to create file: " }));

    // The open document's file swapped for a link since it was opened.
    QFile::remove(path("Drafts/a.brivo"));
    QFile::link(outside + "/theirs.brivo", path("Drafts/a.brivo"));
    session.edit();
    notifier.clear();
    EXPECT_FALSE(await(commands.save()));
    EXPECT_EQ(errors(), QStringList({ "Failed to save file" }));
    // The refused edit stays marked as unsaved, so it is not lost silently.
    EXPECT_TRUE(session.isModified());

    EXPECT_EQ(readBytes(outside + "/theirs.brivo"), theirs);
    // The listing also shows that the new file asked for in the linked folder was not created
    // there.
    EXPECT_EQ(QDir(outside).entryList(QDir::Files), QStringList({ "theirs.brivo" }));
}

TEST_F(FileCommandsTest, AFailedSaveKeepsTheDocumentUntilTheUserAgrees)
{
    doc("Work/a.brivo", "First");
    doc("Drafts/b.brivo", "Second");
    run(commands.open(path("Work/a.brivo")));
    session.edit();
    // Removing the folder makes the save fail while the document stays open with its edit.
    QDir(path("Work")).removeRecursively(); // the write has nowhere to go
    EXPECT_FALSE(await(commands.save()));
    EXPECT_EQ(errors(), QStringList({ "Failed to save file" }));
    EXPECT_TRUE(log.contains("Failed to save file "));
    EXPECT_TRUE(session.isModified());

    // Declined: the other document is not opened and nothing quits.
    session.answers = { false, false, false };
    run(commands.open(path("Drafts/b.brivo")));
    run(commands.newFile({}));
    run(commands.quit());
    EXPECT_EQ(session.questions.size(), 3);
    EXPECT_EQ(openPageName(), "First");
    EXPECT_TRUE(session.isModified());
    EXPECT_EQ(session.quits, 0);
    // The question comes before the new file is created, so declining leaves nothing behind on
    // disk.
    EXPECT_FALSE(QFile::exists(path("Drafts/2026-12-16.brivo")));

    // Agreed: the user chose to go on.
    session.answers = { true };
    run(commands.open(path("Drafts/b.brivo")));
    EXPECT_EQ(openPageName(), "Second");
    EXPECT_FALSE(session.isModified());
}

TEST_F(FileCommandsTest, StepsLeftRunningLogTheirFailures)
{
    doc("Drafts/a.brivo", "First");
    // Gives the explorer a listed folder, so that the saved and the new file have an entry there
    // to update.
    await(explorer.setCurrentFolder(await(api.getFileEntry(path("Drafts")))));
    run(commands.open(path("Drafts/a.brivo")));
    // The host refuses one call from here on; the command's own work does not need it.
    auto refuse = [this](std::string refused) {
        host.bridge.setPermissionCheck([refused](const std::string&, const std::string& fullName) {
            return fullName == refused ? std::string("refused") : std::string();
        });
    };
    struct Case {
        const char* refused;
        std::function<void()> command;
        std::string logged;
    };
    // The cases run in order on the same workspace. The last two refuse the same call but expect
    // different messages: reading the folders again and showing the new folder fail separately.
    // They use different names so that the second folder is not given a counter.
    const std::vector<Case> cases {
        { "plugin:fs|stat",
            [&] {
                session.edit();
                EXPECT_TRUE(await(commands.save()));
            },
            "Failed to update the entry of " + path("Drafts/a.brivo").toStdString() + ": refused" },
        { "plugin:fs|stat", [&] { await(commands.newFile(path("Drafts"))); },
            "Failed to list the new file " + path("Drafts/2026-12-16.brivo").toStdString() + ": refused" },
        { "plugin:fs|read_dir", [&] { await(commands.newFolder({}, "New")); },
            "Failed to read the folders: refused" },
        { "plugin:fs|read_dir", [&] { await(commands.newFolder({}, "Newer")); },
            "Failed to show the new folder " + path("Newer").toStdString() + ": refused" },
    };
    for (const Case& c : cases) {
        refuse(c.refused);
        c.command();
        // The commands are awaited without their follow-up, so the failing step may still be
        // running and the log has to be polled.
        EXPECT_TRUE(waitFor([&] { return log.contains(c.logged); })) << c.logged;
    }
}

TEST_F(FileCommandsTest, QuitSavesFirst)
{
    doc("Drafts/a.brivo");
    run(commands.open(path("Drafts/a.brivo")));
    session.edit();
    run(commands.quit());
    // The session is asked to quit once, and by then the edit is on disk and the unsaved flag is
    // clear.
    EXPECT_EQ(session.quits, 1);
    EXPECT_FALSE(session.isModified());
    EXPECT_EQ(readBytes(path("Drafts/a.brivo")).toStdString(), session.documentText());
}

TEST_F(FileCommandsTest, StepsLeftForLaterEndWithTheCommands)
{
    doc("Drafts/a.brivo");
    QDir().mkpath(path("Work"));
    // A separate instance can be destroyed in the middle of the test, while the fixture's own
    // lives until the end.
    auto own = std::make_unique<FileCommands>(api, explorer, favorites, recents, session, notifier);
    run(own->open(path("Drafts/a.brivo")));
    await(own->quit());
    // Awaiting the quit command does not yet quit; that is one of the steps left for later, and it
    // is still pending here.
    Task<> quitting = own->followUp();
    await(own->renameFolder(path("Work"), "Play"));
    Task<> showing = own->followUp();
    // Both tasks must still be open at this point, or destroying the commands would prove nothing.
    ASSERT_FALSE(quitting.isDone());
    ASSERT_FALSE(showing.isDone());
    own.reset();
    // The waiting tasks must end once their owner is gone, instead of hanging. The quit they held
    // back is dropped, so the count stays at zero.
    await(quitting);
    await(showing);
    EXPECT_EQ(session.quits, 0);
}

TEST_F(FileCommandsTest, RenameKeepsEverythingInStep)
{
    doc("Drafts/a.brivo");
    doc("Drafts/taken.brivo");
    run(commands.open(path("Drafts/a.brivo")));
    recents.addToRecents(path("Drafts/a.brivo"));
    favorites.addToFavorites(path("Drafts/a.brivo"));
    await(explorer.setCurrentFolder(await(api.getFileEntry(path("Drafts")))));

    // Renaming a file to the name it already has is accepted quietly; it must not be reported as a
    // clash with itself.
    run(commands.rename(path("Drafts/a.brivo"), "a"));
    EXPECT_TRUE(errors().isEmpty());
    run(commands.rename(path("Drafts/a.brivo"), "taken"));
    EXPECT_EQ(errors(), QStringList({ "File already exists." }));

    // The typed name carries no extension. The command adds .brivo on disk, while the entry's name
    // stays "Plan v2".
    run(commands.rename(path("Drafts/a.brivo"), "Plan v2"));
    EXPECT_TRUE(QFile::exists(path("Drafts/Plan v2.brivo")));
    EXPECT_FALSE(QFile::exists(path("Drafts/a.brivo")));
    EXPECT_EQ(session.workingFile()->fullPath, path("Drafts/Plan v2.brivo"));
    EXPECT_EQ(session.workingFile()->name, "Plan v2");
    EXPECT_EQ(recents.files(), QStringList({ path("Drafts/Plan v2.brivo") }));
    EXPECT_EQ(favorites.files(), QStringList({ path("Drafts/Plan v2.brivo") }));
    // The explorer may catch up later than the command. The result of the wait is not checked here
    // because the comparison of the full list below fails if the old name is still there.
    waitFor([&] {
        return std::none_of(explorer.files().begin(), explorer.files().end(),
            [](const FileEntry& f) { return f.name == "a"; });
    });
    QStringList listed;
    for (const FileEntry& f : explorer.files())
        listed << f.name;
    listed.sort();
    EXPECT_EQ(listed, QStringList({ "Plan v2", "taken" }));

    // Later saves write the new path.
    session.edit();
    EXPECT_TRUE(await(commands.save()));
    EXPECT_EQ(readBytes(path("Drafts/Plan v2.brivo")).toStdString(), session.documentText());
    EXPECT_FALSE(QFile::exists(path("Drafts/a.brivo")));
}

TEST_F(FileCommandsTest, TypedNamesThatAreNotPlainNamesAreRefused)
{
    doc("Drafts/a.brivo");
    QDir().mkpath(path("Work"));
    // Covers empty and blank names, the two dot names, and both kinds of slash, since any of these
    // could point somewhere other than a plain entry in the same folder.
    for (const char* name : { "", " ", ".", "..", "../a", "x/y", "..\\up" }) {
        notifier.clear();
        run(commands.rename(path("Drafts/a.brivo"), name));
        run(commands.renameFolder(path("Work"), name));
        // A new folder without a name takes the date instead.
        const bool unnamed = QString(name).isEmpty();
        if (!unnamed)
            run(commands.newFolder({}, name));
        // The empty name is refused by the two renames only, giving 2 messages; every other name
        // is also refused for a new folder, giving 3.
        ASSERT_EQ(errors().size(), unnamed ? 2 : 3) << name;
        for (const QString& text : errors())
            EXPECT_TRUE(text.startsWith("The name cannot")) << name << ": " << text.toStdString();
    }
    EXPECT_TRUE(QFile::exists(path("Drafts/a.brivo")));
    EXPECT_TRUE(QFileInfo(path("Work")).isDir());
    // Hidden entries are counted too, so a refused name beginning with a dot could not leave
    // something behind unnoticed.
    EXPECT_EQ(QDir(ws).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 4);
    EXPECT_FALSE(QFile::exists(ws + "/../a.brivo"));
}

TEST_F(FileCommandsTest, DeleteStopsAtTheFirstFailure)
{
    doc("Drafts/a.brivo");
    doc("Drafts/c.brivo");
    run(commands.open(path("Drafts/a.brivo")));
    // The failure is the command's, after its notification.
    EXPECT_NE(failure(commands.deleteFiles(
                  { path("Drafts/a.brivo"), path("Drafts/missing.brivo"), path("Drafts/c.brivo") })),
        "<succeeded>");
    EXPECT_EQ(errors(), QStringList({ "Failed to delete files." }));
    EXPECT_TRUE(log.contains("Failed to delete files:"));
    EXPECT_FALSE(QFile::exists(path("Drafts/a.brivo")));
    EXPECT_TRUE(QFile::exists(path("Drafts/c.brivo")));
    // The deleted working file is closed and never written back.
    EXPECT_FALSE(session.workingFile());
    session.edit();
    // With no working file left, a save succeeds without writing anything, so the edit cannot
    // create the deleted file again.
    EXPECT_TRUE(await(commands.save()));
    EXPECT_FALSE(QFile::exists(path("Drafts/a.brivo")));

    notifier.clear();
    writeBytes(home() + "/outside.brivo", "x");
    EXPECT_NE(failure(commands.deleteFiles({ home() + "/outside.brivo" })), "<succeeded>");
    EXPECT_EQ(errors(), QStringList({ "Failed to delete files." }));
    EXPECT_TRUE(QFile::exists(home() + "/outside.brivo"));
}

TEST_F(FileCommandsTest, RenameFolderRewritesTheListsByPrefix)
{
    doc("Projects/a.brivo");
    doc("Projects/Sub/b.brivo");
    doc("Projects2/c.brivo");
    QDir().mkpath(path("Taken"));
    run(commands.open(path("Projects/Sub/b.brivo")));
    // The lists put the newest entry first, so adding c, b and a gives the order a, b, c that is
    // checked below.
    for (const char* file : { "Projects2/c.brivo", "Projects/Sub/b.brivo", "Projects/a.brivo" })
        favorites.addToFavorites(path(file));
    recents.addToRecents(path("Projects/a.brivo"));

    run(commands.renameFolder(path("Projects"), "Taken"));
    EXPECT_EQ(errors(), QStringList({ "Folder already exists." }));
    notifier.clear();

    run(commands.renameFolder(path("Projects"), "Work"));
    EXPECT_TRUE(errors().isEmpty()) << errors().join('|').toStdString();
    EXPECT_TRUE(QFile::exists(path("Work/Sub/b.brivo")));
    // Projects2 begins with the same letters as the renamed folder but is a different one. The
    // prefix has to end at a path separator, or its file would wrongly be listed under Work2.
    EXPECT_EQ(favorites.files(),
        QStringList({ path("Work/a.brivo"), path("Work/Sub/b.brivo"), path("Projects2/c.brivo") }));
    EXPECT_EQ(recents.files(), QStringList({ path("Work/a.brivo") }));
    // The open document lies two levels down and must follow as well, or the next save would aim
    // at a folder that is gone.
    EXPECT_EQ(session.workingFile()->fullPath, path("Work/Sub/b.brivo"));
    // The renamed folder is shown once the tree has been read again.
    ASSERT_TRUE(explorer.currentFolder());
    EXPECT_EQ(explorer.currentFolder()->fullPath, path("Work"));
    EXPECT_EQ(explorer.view(), ExplorerStore::View::Folder);
    ASSERT_TRUE(explorer.findFolder(path("Work/Sub")));
}

TEST_F(FileCommandsTest, DeleteFolderOnlyWhenEmpty)
{
    // A folder whose single entry is a hidden file still counts as not empty, so the file is not
    // deleted unseen.
    writeBytes(path("Hidden/.keep"), "");
    QDir().mkpath(path("Empty"));
    run(commands.deleteFolder(path("Missing")));
    run(commands.deleteFolder(path("Hidden")));
    EXPECT_EQ(errors(), QStringList({ "Folder does not exist.", "Folder is not empty." }));
    for (const auto& line : log.lines)
        EXPECT_NE(line.first, brivo::log::Level::Error) << line.second; // refusals write no console line
    run(commands.deleteFolder(path("Empty")));
    EXPECT_FALSE(QFileInfo::exists(path("Empty")));
    // After the delete the explorer shows Drafts.
    EXPECT_EQ(explorer.currentFolder()->fullPath, path("Drafts"));
    EXPECT_EQ(explorer.currentFolder()->tag, QString("drafts"));
    notifier.clear();
    // The workspace root is refused with the general failure message, not with the one for folders
    // that have content.
    run(commands.deleteFolder(ws));
    EXPECT_EQ(errors(), QStringList({ "Failed to delete folder." }));
}

TEST_F(FileCommandsTest, DuplicateAndNewFolderTakeFreeNames)
{
    doc("Drafts/Plan.brivo");
    // The first copy takes the plain "Copy of" name; the second finds it taken and gets the
    // counter before the extension.
    EXPECT_EQ(await(commands.duplicate(path("Drafts/Plan.brivo"))), path("Drafts/Copy of Plan.brivo"));
    EXPECT_EQ(await(commands.duplicate(path("Drafts/Plan.brivo"))), path("Drafts/Copy of Plan (1).brivo"));
    EXPECT_EQ(readBytes(path("Drafts/Copy of Plan (1).brivo")), readBytes(path("Drafts/Plan.brivo")));
    EXPECT_EQ(await(commands.duplicate(path("Drafts/none.brivo"))), std::nullopt);
    EXPECT_EQ(errors(), QStringList({ "Failed to duplicate file." }));

    // An empty parent means the workspace root. The second call clashes and becomes "New Folder
    // (1)", while the third goes inside the first folder and ends up as the one shown.
    run(commands.newFolder({}, "New Folder"));
    run(commands.newFolder({}, "New Folder"));
    run(commands.newFolder(path("New Folder"), "Inner"));
    EXPECT_TRUE(QFileInfo(path("New Folder (1)")).isDir());
    EXPECT_TRUE(QFileInfo(path("New Folder/Inner")).isDir());
    EXPECT_EQ(explorer.currentFolder()->fullPath, path("New Folder/Inner"));
    EXPECT_EQ(explorer.view(), ExplorerStore::View::Folder);
    waitFor([&] { return explorer.folders().size() == 3; });
    EXPECT_EQ(explorer.folders().size(), 3u);
}

TEST_F(FileCommandsTest, ANewFolderWithoutANameIsNamedAfterTheDate)
{
    // The counter applies within one folder: the date is still free in Drafts although the root
    // already uses it, and only the second one in the root becomes "2026-12-16 (1)".
    run(commands.newFolder({}, ""));
    run(commands.newFolder(path("Drafts"), ""));
    run(commands.newFolder({}, ""));
    EXPECT_TRUE(errors().isEmpty()) << errors().join('|').toStdString();
    for (const char* folder : { "2026-12-16", "Drafts/2026-12-16", "2026-12-16 (1)" })
        EXPECT_TRUE(QFileInfo(path(folder)).isDir()) << folder;
    ASSERT_TRUE(explorer.currentFolder());
    EXPECT_EQ(explorer.currentFolder()->fullPath, path("2026-12-16 (1)"));
    EXPECT_EQ(explorer.view(), ExplorerStore::View::Folder);
}

TEST_F(FileCommandsTest, MoveGivesClashesTheCounterSuffix)
{
    doc("Drafts/Plan.brivo");
    // The extension also appears in the middle of this name. Only the last one is the extension,
    // so the file must arrive under its full name.
    doc("Drafts/x.brivo copy.brivo");
    doc("Work/Plan.brivo");
    doc("Work/Stay.brivo");
    run(commands.open(path("Drafts/Plan.brivo")));
    favorites.addToFavorites(path("Drafts/Plan.brivo"));
    // The three files meet different rules: Plan clashes and becomes "Plan (1)", Stay is already
    // in the target and must not clash with itself, and the third keeps its free name.
    run(commands.move(
        { path("Drafts/Plan.brivo"), path("Work/Stay.brivo"), path("Drafts/x.brivo copy.brivo") },
        path("Work")));
    EXPECT_TRUE(errors().isEmpty()) << errors().join('|').toStdString();
    EXPECT_TRUE(QFile::exists(path("Work/Plan (1).brivo")));
    EXPECT_TRUE(QFile::exists(path("Work/Stay.brivo")));
    EXPECT_TRUE(QFile::exists(path("Work/x.brivo copy.brivo")));
    EXPECT_EQ(session.workingFile()->fullPath, path("Work/Plan (1).brivo"));
    EXPECT_EQ(favorites.files(), QStringList({ path("Work/Plan (1).brivo") }));
    // Later saves write the moved file; nothing comes back in the old folder.
    session.edit();
    EXPECT_TRUE(await(commands.save()));
    EXPECT_FALSE(QFile::exists(path("Drafts/Plan.brivo")));

    // A target outside the workspace fails the command after its notification, and the file stays
    // where it was.
    EXPECT_NE(failure(commands.move({ path("Work/Stay.brivo") }, home())), "<succeeded>");
    EXPECT_EQ(errors(), QStringList({ "Failed to move file." }));
    EXPECT_TRUE(QFile::exists(path("Work/Stay.brivo")));
}

TEST_F(FileCommandsTest, TrashingTheWorkingFileClosesIt)
{
    doc("Drafts/Plan.brivo");
    run(commands.open(path("Drafts/Plan.brivo")));
    favorites.addToFavorites(path("Drafts/Plan.brivo"));
    recents.addToRecents(path("Drafts/Plan.brivo"));
    session.edit();
    // Kept before the command runs, because the document is closed by the time the trashed file is
    // compared with it.
    const std::string edited = session.documentText();
    // The edit was never saved by hand, so the command has to write it before moving the file, or
    // the trash would hold the old text.
    run(commands.moveToTrash({ path("Drafts/Plan.brivo") }));
    EXPECT_TRUE(errors().isEmpty()) << errors().join('|').toStdString();
    // The trash holds the latest edits; the document is closed and never written back.
    EXPECT_EQ(readBytes(path(".trash/Plan.brivo")).toStdString(), edited);
    EXPECT_TRUE(favorites.files().isEmpty());
    EXPECT_TRUE(recents.files().isEmpty());
    EXPECT_FALSE(session.workingFile());
    session.edit();
    EXPECT_TRUE(await(commands.save()));
    EXPECT_FALSE(QFile::exists(path("Drafts/Plan.brivo")));

    // Restoring it to Drafts does not bring it back into the lists.
    run(commands.move({ path(".trash/Plan.brivo") }, path("Drafts")));
    EXPECT_TRUE(QFile::exists(path("Drafts/Plan.brivo")));
    EXPECT_TRUE(favorites.files().isEmpty());
}

TEST_F(FileCommandsTest, EmptyTrashRemovesOnlyDocuments)
{
    doc(".trash/a.brivo");
    doc(".trash/b.brivo");
    writeBytes(path(".trash/notes.txt"), "keep");
    doc(".trash/Sub/c.brivo");
    // Only documents lying directly in the trash are removed: the text file stays, and so does the
    // document in the subfolder.
    run(commands.emptyTrash());
    EXPECT_TRUE(errors().isEmpty());
    EXPECT_FALSE(QFile::exists(path(".trash/a.brivo")));
    EXPECT_FALSE(QFile::exists(path(".trash/b.brivo")));
    EXPECT_TRUE(QFile::exists(path(".trash/notes.txt")));
    EXPECT_TRUE(QFile::exists(path(".trash/Sub/c.brivo")));
    ASSERT_TRUE(explorer.currentFolder());
    EXPECT_EQ(explorer.currentFolder()->tag, QString("trash"));
    // The list is empty although notes.txt is still on disk, so the explorer does not list it as a
    // file.
    EXPECT_TRUE(explorer.files().empty());
}

TEST_F(FileCommandsTest, FavoritesTakeWorkspacePathsOnly)
{
    // Neither file was written to disk. Favorites check where a path lies, not whether something
    // exists there.
    run(commands.addToFavorites(path("Drafts/a.brivo")));
    run(commands.addToFavorites(path("Drafts/b.brivo")));
    run(commands.addToFavorites("/etc/passwd"));
    EXPECT_EQ(errors(), QStringList({ "Failed to add file to favorites." }));
    EXPECT_EQ(favorites.files(), QStringList({ path("Drafts/b.brivo"), path("Drafts/a.brivo") }));
    run(commands.removeFromFavorites(path("Drafts/b.brivo")));
    EXPECT_EQ(favorites.files(), QStringList({ path("Drafts/a.brivo") }));
}

TEST_F(FileCommandsTest, ExportWritesFreeNamesIntoDownloads)
{
    // The checks below expect exact names, so a Brivo.png left over from an earlier export would
    // turn the first one into "Brivo (1).png".
    QDir(downloads()).removeRecursively();
    QDir().mkpath(downloads());
    ExportRequest png;
    // The image is both returned and written to disk. With no document open, the file is named
    // Brivo.
    EXPECT_EQ(await(commands.exportImage(png)), QByteArray("\x89PNG-data", 9));
    await(commands.exportImage(png));
    EXPECT_EQ(readBytes(downloads() + "/Brivo.png"), QByteArray("\x89PNG-data", 9));
    EXPECT_TRUE(QFile::exists(downloads() + "/Brivo (1).png"));
    ExportRequest svg;
    svg.format = "image/svg+xml";
    doc("Drafts/Plan.brivo");
    run(commands.open(path("Drafts/Plan.brivo")));
    // With a document open, the export takes its name, and the extension follows the requested
    // format, giving Plan.svg.
    EXPECT_EQ(await(commands.exportImage(svg)), "<svg/>");
    EXPECT_EQ(readBytes(downloads() + "/Plan.svg"), "<svg/>");
    // Failures reach the caller and notify nothing.
    session.store().root->children.clear();
    // Unlike most commands here, the export leaves it to its caller to tell the user, so the
    // message arrives as the task's failure.
    EXPECT_EQ(failure(commands.exportImage(png)), "No page found");
    EXPECT_TRUE(errors().isEmpty());
}

} // namespace
