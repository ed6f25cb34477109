// Saving and the file commands as the running program does them: a close whose save fails,
// the file browser's order across a restart, and the file commands seen through the
// command manager with the files they leave on disk.

#include "Program.h"
#include "app/core/CoreStores.h"
#include "app/ui/files/FileCard.h"
#include "app/ui/files/FileGrid.h"
#include "app/ui/headers/FolderHeader.h"
#include "app/ui/screen/AppRoot.h"
#include "engine/editor/Editor.h"
#include "engine/model/shapes/Page.h"
#include "engine/view/CanvasWidget.h"
#include "host/MainWindow.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace brivo::e2e {
namespace {

// Every test here starts a whole Program on the fixture's Home and judges it from outside, by the
// files on disk, the toasts, the stored settings and the outcomes that commands hand back. Home
// and the TestClock belong to the fixture and outlive the Programs built on them, so a second
// Program on the same Home acts as a restart. run goes through the command manager and waits for
// the command's end, while write and read go straight to the disk, past the program. A test calls
// start first, then waits for the folder view or opens a new file before it acts on what is shown.
struct SavingScenario : ::testing::Test {
    Home home;
    TestClock clock;

    // Creates missing parent folders and replaces an existing file. A failed ASSERT leaves only
    // this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop the test as well.
    // The file is closed on return, when the QFile goes out of scope.
    static void write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Gives empty bytes when the file cannot be opened, so a missing file and an empty one look
    // the same to the caller.
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Runs a command through the program's command manager and waits for its end.
    static app::Outcome run(Program& p, const std::string& id, const Json& args = Json::object())
    {
        // The callback shares ownership of this slot, so a command that ends after the wait has
        // been given up still writes to living memory. The optional tells "not ended yet" from an
        // outcome that is a failure.
        auto outcome = std::make_shared<std::optional<app::Outcome>>();
        p.app().commands.execute(id, args, [outcome](app::Outcome o) { *outcome = std::move(o); });
        if (!QTest::qWaitFor([&] { return outcome->has_value(); }, 10000)) {
            // A fatal assertion cannot be used in a function that returns a value, so the failure
            // is recorded here and a rejected outcome goes back, which also fails the caller's
            // check of ok().
            ADD_FAILURE() << id << " did not end";
            return app::Outcome::reject("did not end");
        }
        Program::settle();
        return **outcome;
    }

    // Drags from the canvas centre to a point 80 right of it and 60 below. The shape count must
    // grow by exactly one, so a drag that draws nothing stops the test here and not in a later
    // check of the saved file.
    static void drawRectangle(Program& p)
    {
        ASSERT_TRUE(p.chooseTool("Rectangle"));
        const QPoint at = p.canvas().rect().center();
        const std::size_t before = p.page().children.size();
        p.drag(at, at + QPoint(80, 60));
        ASSERT_EQ(p.page().children.size(), before + 1);
    }

    // Reads the raw stored text, or nothing while no entry has been written. Callers fall back to
    // "null", which parses as JSON null, so a missing entry fails the comparison instead of
    // raising a parse error.
    static std::optional<std::string> explorerKey(Program& p)
    {
        return p.app().stores().pageStorage.item("explorer");
    }
};

// A close whose save fails must keep the window and the edits. Tests run as root here, for whom a
// read-only folder is still writable, so the document's folder is replaced by a plain file of the
// same name: no user can write a file inside it.
TEST_F(SavingScenario, ClosingWhileTheFolderCannotBeWrittenKeepsTheWindowAndTheEdits)
{
    Program p(home, clock);
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.openNewFile());
    ASSERT_NO_FATAL_FAILURE(drawRectangle(p));
    const QString file = p.workingFile();
    const QString folder = QFileInfo(file).absolutePath();
    // Taken while the folder is still in place, to be compared with the file once the folder is
    // back.
    const QByteArray saved = read(file);
    // Renaming keeps the document intact under the ".away" name. It has to come before the write,
    // which needs the folder's name to be free.
    ASSERT_TRUE(QDir().rename(folder, folder + ".away"));
    ASSERT_NO_FATAL_FAILURE(write(folder, "not a folder"));

    p.window().close();
    // The program asks before it lets the edits go; keeping them keeps the window.
    ASSERT_TRUE(p.answerMessageBox("Cancel"))
        << "no question; toasts: " << p.toasts().join(" | ").toStdString();
    Program::settle();
    EXPECT_TRUE(p.window().isVisible());
    EXPECT_TRUE(p.toasts().contains("Failed to save file")) << p.toasts().join(" | ").toStdString();
    EXPECT_EQ(p.page().children.size(), 1u);
    // The failed save must leave the document marked as modified, since the rectangle is still to
    // be written by the second close.
    EXPECT_TRUE(p.app().stores().editor.modified());
    EXPECT_EQ(p.workingFile(), file);

    // The folder back: the next close writes the edits and closes.
    ASSERT_TRUE(QFile::remove(folder));
    // The plain file has to be gone before this, because a folder cannot be renamed onto an
    // existing file.
    ASSERT_TRUE(QDir().rename(folder + ".away", folder));
    EXPECT_EQ(read(file), saved) << "nothing was written meanwhile";
    ASSERT_TRUE(p.close());
    const auto shapes = shapesOf(readDocument(file));
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].value("type", ""), "Rectangle");
}

// Two Programs run one after the other on the same Home: the first stores name ascending, the
// second must come up with it. The inner block ends the first before the two files are written and
// the second starts.
TEST_F(SavingScenario, TheFileBrowserKeepsItsOrderAcrossARestart)
{
    const QString drafts = home.drafts();
    {
        Program p(home, clock);
        ASSERT_TRUE(p.start());
        ASSERT_TRUE(p.waitForFolderView());
        // Showing Drafts is a change of the file browser: its order is kept from the first one on.
        EXPECT_TRUE(QTest::qWaitFor([&] { return explorerKey(p).has_value(); }, 3000))
            << "nothing kept under \"explorer\"";
        // Both sides are parsed, so key order and spacing in the stored text do not matter. This
        // also pins the order before a choice is made: modification time, descending.
        EXPECT_EQ(Json::parse(explorerKey(p).value_or("null")),
            Json::parse(R"({"state":{"sortBy":{"field":"mtime","direction":"desc"}},"version":0})"));
        ASSERT_TRUE(
            run(p, "view:file-sort", { { "sortBy", { { "field", "name" }, { "direction", "asc" } } } }).ok());
        ASSERT_TRUE(p.close());
    }
    // Newest first would list "b" before "a".
    ASSERT_NO_FATAL_FAILURE(write(drafts + "/a.brivo", "{}"));
    ASSERT_NO_FATAL_FAILURE(write(drafts + "/b.brivo", "{}"));
    QFile a(drafts + "/a.brivo");
    ASSERT_TRUE(a.open(QIODevice::ReadWrite));
    // With a.brivo two days older than b.brivo, the two orders give opposite lists: time
    // descending gives b, a and name ascending gives a, b. Without it both files would be about
    // equally new and the listing could prove little. ReadWrite opens the file for setFileTime
    // without emptying it.
    ASSERT_TRUE(a.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
    a.close();

    Program p(home, clock);
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.waitForFolderView());
    // Checked apart from the listing, so that a setting that was not restored can be told from a
    // listing that ignores it.
    EXPECT_EQ(p.app().steps().fileSort(), Json::parse(R"({"field":"name","direction":"asc"})"));
    auto* grid = p.find<ui::FileGrid>("file-grid");
    ASSERT_NE(grid, nullptr);
    QStringList listed;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Each poll starts from an empty list. Otherwise names would pile up, and two polls
            // that saw one card each would count as two files.
            listed.clear();
            for (ui::FileCard* card : grid->cards())
                listed << QFileInfo(card->fullPath()).fileName();
            return listed.size() == 2;
        },
        5000));
    EXPECT_EQ(listed, QStringList({ "a.brivo", "b.brivo" }));
    ASSERT_TRUE(run(p, "file:new-folder", { { "dirName", "Later" } }).ok());
    // Any later change keeps the chosen order, too.
    EXPECT_EQ(Json::parse(explorerKey(p).value_or("null")),
        Json::parse(R"({"state":{"sortBy":{"field":"name","direction":"asc"}},"version":0})"));
}

// Listeners record the ids of commands as they start and as they end. The starts are compared in
// order; the ends are compared sorted, because a command that runs others can end after them.
TEST_F(SavingScenario, NewFileAndTheAutoSaverRunTheirSavesAndOpensAsCommands)
{
    Program p(home, clock);
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.waitForFolderView());
    std::vector<std::string> started;
    std::vector<std::string> executed;
    // Added once the folder view is up, so commands run before that point are not counted.
    p.app().commands.onBeforeExecuteCommand.addListener(
        [&](const std::string& id) { started.push_back(id); });
    p.app().commands.onCommandExecuted.addListener([&](const std::string& id) { executed.push_back(id); });

    ASSERT_TRUE(p.openNewFile());
    // The new file's own save first, then its opening, which saves first as every opening does.
    const std::vector<std::string> newFile { "file:new", "file:save", "file:open", "file:save" };
    EXPECT_EQ(started, newFile);
    // Sorting a copy keeps duplicates, so both "file:save" entries must have ended, not just one
    // of them.
    std::vector<std::string> ended = executed;
    std::sort(ended.begin(), ended.end());
    std::vector<std::string> expected = newFile;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ended, expected);

    // From here the lists hold just what the drawing sets off. The exact match with a single
    // "file:save" also rules out a second save or some other command.
    started.clear();
    executed.clear();
    ASSERT_NO_FATAL_FAILURE(drawRectangle(p));
    ASSERT_TRUE(p.waitForAutoSave());
    EXPECT_EQ(started, std::vector<std::string> { "file:save" });
    EXPECT_EQ(executed, std::vector<std::string> { "file:save" });
    EXPECT_EQ(shapesOf(readDocument(p.workingFile())).size(), 1u);
}

// Shows each list from the sidebar, then runs "file:new" with the list's own path as basePath. The
// new file must not land at that path but in the drafts folder, and must open in the editor.
TEST_F(SavingScenario, NewFileWhileAListIsShownGoesToDrafts)
{
    Program p(home, clock);
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.waitForFolderView());
    const QString date = QDate::currentDate().toString("yyyy-MM-dd");
    struct Case {
        const char* title;
        const char* tag;
        QString created;
    };
    // The order of the cases matters. The Recents round creates the file named after the date, so
    // the Favorites round finds that name taken and must get the same name with " (1)" added.
    const Case cases[] = {
        { "Recents", "recents", home.drafts() + "/" + date + ".brivo" },
        { "Favorites", "favorites", home.drafts() + "/" + date + " (1).brivo" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        auto* entry = p.find<QWidget>(QStringLiteral("sidebar-") + c.title);
        ASSERT_NE(entry, nullptr);
        p.clickOn(*entry);
        // In the second round the editor is still up from the first, so the view is checked
        // together with the folder's tag. The folder can be null and is tested before its tag is
        // read.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                auto folder = p.root().folderHeader()->folder();
                return p.root().view() == ui::AppRoot::View::Folder && folder && folder->tag == c.tag;
            },
            5000));
        // What is shown is the list's file, as the folder header knows it.
        const QString shown = p.root().folderHeader()->folder()->fullPath;
        ASSERT_TRUE(run(p, "file:new", { { "basePath", shown.toStdString() } }).ok());
        ASSERT_TRUE(QTest::qWaitFor([&] { return p.workingFile() == c.created; }, 5000))
            << "opened: " << p.workingFile().toStdString() << "; " << p.toasts().join(" | ").toStdString();
        EXPECT_EQ(p.root().view(), ui::AppRoot::View::Editor);
        EXPECT_FALSE(p.toasts().contains("Failed to create file: "));
        EXPECT_EQ(readDocument(c.created).value("type", ""), "Doc");
    }
}

// Checks that the dated folder lies directly in the workspace, and that the folder header then
// moves to it.
TEST_F(SavingScenario, ANewFolderWithoutANameIsNamedAfterTheDate)
{
    Program p(home, clock);
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.waitForFolderView());
    const QString ws = home.workspace();

    // A folder without a name is named after the date.
    app::Outcome made = run(p, "file:new-folder", { { "dirName", "" } });
    ASSERT_TRUE(made.ok()) << made.errorText();
    const QString dated = ws + "/" + QDate::currentDate().toString("yyyy-MM-dd");
    EXPECT_TRUE(QFileInfo(dated).isDir()) << p.toasts().join(" | ").toStdString();
    // Polled because the header may show the new folder some time after the command has ended.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto folder = p.root().folderHeader()->folder();
            return folder && folder->fullPath == dated;
        },
        5000));
}

// Runs move and delete first on files that exist, then on a name that was never written. The
// table's order is also the order of execution, and all cases share one Program.
TEST_F(SavingScenario, MoveAndDeleteGiveNothingAndAFailureFailsTheCommand)
{
    Program p(home, clock);
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.waitForFolderView());
    const QString work = home.workspace() + "/Work";
    ASSERT_TRUE(QDir().mkpath(work));

    // Success gives nothing; a failure is the command failing, after its notification.
    ASSERT_NO_FATAL_FAILURE(write(home.drafts() + "/Move me.brivo", "{}"));
    ASSERT_NO_FATAL_FAILURE(write(home.drafts() + "/Delete me.brivo", "{}"));
    struct Case {
        const char* id;
        Json args;
        bool succeeds;
        QString notification;
    };
    // The two failing cases expect different texts, so a toast left over from the failed move
    // cannot satisfy the check for the failed delete.
    const Case cases[] = {
        { "file:move",
            { { "filePaths", { (home.drafts() + "/Move me.brivo").toStdString() } },
                { "newPath", work.toStdString() } },
            true, {} },
        { "file:delete", { { "filePaths", { (home.drafts() + "/Delete me.brivo").toStdString() } } }, true,
            {} },
        { "file:move",
            { { "filePaths", { (home.drafts() + "/Missing.brivo").toStdString() } },
                { "newPath", work.toStdString() } },
            false, "Failed to move file." },
        { "file:delete", { { "filePaths", { (home.drafts() + "/Missing.brivo").toStdString() } } }, false,
            "Failed to delete files." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id + std::string(" ") + c.args.dump());
        app::Outcome outcome = run(p, c.id, c.args);
        EXPECT_EQ(outcome.ok(), c.succeeds) << outcome.errorText();
        if (c.succeeds) {
            // Null is the whole promise on success: a command that began to return a path or a
            // count would fail here.
            EXPECT_TRUE(outcome.value.is_null()) << outcome.value.dump();
        } else {
            EXPECT_FALSE(outcome.errorText().empty());
            EXPECT_TRUE(p.toasts().contains(c.notification)) << p.toasts().join(" | ").toStdString();
        }
    }
    // Looked at after all four commands, so this also shows that the failed ones did not disturb
    // what the first two had done.
    EXPECT_TRUE(QFile::exists(work + "/Move me.brivo"));
    EXPECT_FALSE(QFile::exists(home.drafts() + "/Move me.brivo"));
    EXPECT_FALSE(QFile::exists(home.drafts() + "/Delete me.brivo"));
}

// The clipboard command's text serves as the reference. The exported file's bytes and the value
// returned by the export command must both equal it.
TEST_F(SavingScenario, AnSvgFileCarriesTheFontRulesOfTheClipboardCopy)
{
    Program p(home, clock);
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.openNewFile());
    ASSERT_NO_FATAL_FAILURE(drawRectangle(p));
    const Json svg = { { "format", "image/svg+xml" } };
    app::Outcome copied = run(p, "edit:copy-image-to-clipboard", svg);
    ASSERT_TRUE(copied.ok()) << copied.errorText();
    app::Outcome exported = run(p, "file:export-image", svg);
    ASSERT_TRUE(exported.ok()) << exported.errorText();
    // Checked before the conversion below, which throws when the value is not a string.
    ASSERT_TRUE(copied.value.is_string());
    const std::string clipboard = copied.value.get<std::string>();
    // Without this the comparison would also hold for two texts that both lack the font rules.
    ASSERT_NE(clipboard.find("@font-face"), std::string::npos) << "the copy has its rules";

    const QStringList files = QDir(home.downloads()).entryList({ "*.svg" }, QDir::Files);
    // Exactly one SVG file may be there, which makes files[0] the one this export wrote.
    ASSERT_EQ(files.size(), 1) << files.join(", ").toStdString();
    const QByteArray onDisk = read(home.downloads() + "/" + files[0]);
    // Compared whole, but not printed: the rules are long.
    EXPECT_TRUE(onDisk.toStdString() == clipboard)
        << "the file's defs: " << onDisk.left(onDisk.indexOf("</defs>")).toStdString();
    EXPECT_TRUE(exported.value == Json(clipboard));
}

} // namespace
} // namespace brivo::e2e
