// The workspace folder as a desktop leaves it: the Trash shown when New File is pressed, a
// folder of documents whose hidden folders are gone, a folder that cannot be written and a
// document on a read-only mount.

#include "Program.h"
#include "app/core/CoreStores.h"
#include "app/ui/headers/EditorHeader.h"
#include "app/ui/headers/FolderHeader.h"
#include "app/ui/kit/Button.h"
#include "app/ui/screen/AppRoot.h"
#include "engine/editor/Editor.h"
#include "engine/model/shapes/Page.h"
#include "engine/view/CanvasWidget.h"
#include "host/MainWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#ifdef Q_OS_LINUX
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

namespace brivo::e2e {
namespace {

// Starts the program on a temporary workspace, changes the folders or the mount from outside, and
// checks which view, file or message results. The fixture holds the folder and the clock, and its
// static helpers run a command to its end, look for a message box and draw a shape. The read-only
// case needs a process of its own: one test starts this executable again with an environment
// variable set, and a second test does the work only where it finds that variable. The parent
// judges the child by its output and exit code.
const QByteArray documentText
    = R"({"id":"d","type":"Doc","children":[{"id":"p","type":"Page","name":"Page","children":[]}]})";

struct WorkspaceFolderScenario : ::testing::Test {
    Home home;
    TestClock clock;

    // Turns a command that answers through a callback into a plain call, by spinning the event
    // loop until the answer is there. Static, so that the read-only child can use it without the
    // fixture.
    static app::Outcome run(Program& p, const std::string& id, const Json& args = Json::object())
    {
        // Shared with the callback: an answer that comes after the wait has given up still writes
        // to living memory.
        auto outcome = std::make_shared<std::optional<app::Outcome>>();
        p.app().commands.execute(id, args, [outcome](app::Outcome o) { *outcome = std::move(o); });
        if (!QTest::qWaitFor([&] { return outcome->has_value(); }, 10000)) {
            // A fatal assertion can't be used in a function that returns a value, so the failure
            // is recorded and a rejected outcome handed back.
            ADD_FAILURE() << id << " did not end";
            return app::Outcome::reject("did not end");
        }
        Program::settle();
        return **outcome;
    }

    static QMessageBox* visibleMessageBox()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible())
                return box;
        return nullptr;
    }

    // Its assertions only leave this function; a caller that must stop as well wraps the call in
    // ASSERT_NO_FATAL_FAILURE.
    static void drawRectangle(Program& p)
    {
        ASSERT_TRUE(p.chooseTool("Rectangle"));
        const QPoint at = p.canvas().rect().center();
        const std::size_t before = p.page().children.size();
        p.drag(at, at + QPoint(80, 60));
        ASSERT_EQ(p.page().children.size(), before + 1);
    }
};

TEST_F(WorkspaceFolderScenario, NewFileWhileTheTrashIsShownGoesToDraftsAndEmptyTrashKeepsIt)
{
    Program p(home, clock);
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.waitForFolderView());
    auto* trash = p.find<QWidget>("sidebar-Trash");
    ASSERT_NE(trash, nullptr);
    p.clickOn(*trash);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The header may have no folder yet while the view changes, so the pointer is tested
            // before its tag.
            auto folder = p.root().folderHeader()->folder();
            return p.root().view() == ui::AppRoot::View::Folder && folder && folder->tag == "trash";
        },
        5000));
    auto* newFile = p.root().folderHeader()->findChild<ui::kit::Button*>("New File");
    ASSERT_NE(newFile, nullptr);
    p.clickWidget(*newFile);
    // Waits for the file as well as the view, since its path is read right afterwards.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return p.root().view() == ui::AppRoot::View::Editor && !p.workingFile().isEmpty(); }, 5000))
        << p.toasts().join(" | ").toStdString();
    const QString created = p.workingFile();
    EXPECT_EQ(QFileInfo(created).absolutePath(), home.drafts());
    EXPECT_TRUE(QDir(home.trash()).entryList({ "*.brivo" }).isEmpty());

    // Emptied only now, with the new file there: had it been put in the trash, it would be lost
    // here.
    ASSERT_TRUE(run(p, "file:empty-trash").ok());
    EXPECT_TRUE(QFileInfo::exists(created));
}

TEST_F(WorkspaceFolderScenario, AFolderOfDocumentsWithoutItsHiddenFoldersStartsWithoutAQuestion)
{
    {
        // A first run makes the workspace with its folders. The block ends that program before
        // they are removed under it.
        Program first(home, clock);
        ASSERT_TRUE(first.start());
        ASSERT_TRUE(first.waitForFolderView());
    }
    // A copy of the documents without the hidden folders, as a backup or a sync may leave it.
    ASSERT_TRUE(QDir(home.workspace() + "/.brivo").removeRecursively());
    ASSERT_TRUE(QDir(home.workspace() + "/.trash").removeRecursively());
    QFile plans(home.drafts() + "/Plans.brivo");
    ASSERT_TRUE(plans.open(QIODevice::WriteOnly));
    plans.write(documentText);
    // Closed so that the bytes are on disk before the next program looks.
    plans.close();
    {
        Program p(home, clock);
        ASSERT_TRUE(p.start());
        // No question, and the start goes on to the folder view.
        ASSERT_TRUE(p.waitForFolderView())
            << (visibleMessageBox() ? visibleMessageBox()->text().toStdString() : "");
        EXPECT_EQ(visibleMessageBox(), nullptr);
        // The folder may be made a little after the view is shown, hence the wait.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(home.workspace() + "/.brivo").isDir(); }, 5000));
        EXPECT_TRUE(QFileInfo(home.workspace() + "/.trash").isDir());
        EXPECT_TRUE(QFileInfo::exists(home.drafts() + "/Plans.brivo"));
    }
}

TEST_F(WorkspaceFolderScenario, AFailedSaveSaysWhy)
{
    Program p(home, clock);
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.openNewFile());
    ASSERT_NO_FATAL_FAILURE(drawRectangle(p));
    // The document's folder gone under it (a removed drive, a folder deleted elsewhere).
    const QString folder = QFileInfo(p.workingFile()).absolutePath();
    // Renamed rather than removed, so that it can be put back at the end.
    ASSERT_TRUE(QDir().rename(folder, folder + ".away"));
    p.key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.toasts().contains("Failed to save file"); }, 5000));
    // Toasts and their descriptions are parallel lists; the title's index finds the reason.
    const qsizetype at = p.toasts().indexOf("Failed to save file");
    const QString why = p.toastDescriptions()[at];
    EXPECT_TRUE(why.contains("No such file or directory", Qt::CaseInsensitive)) << why.toStdString();
    // A failed save must leave the document marked as changed, or the edit would pass for saved.
    EXPECT_TRUE(p.app().stores().editor.modified());
    ASSERT_TRUE(QDir().rename(folder + ".away", folder));
}

#ifdef Q_OS_LINUX
const char* readOnlyChildVariable = "BRIVO_READ_ONLY_CHILD";

// The child: a mount of its own, made before any thread exists so that every thread of the
// program sees it, and gone with the process.
TEST(ReadOnlyMountChild, ADocumentOnAReadOnlyMountOpensLocked)
{
    if (!qEnvironmentVariableIsSet(readOnlyChildVariable))
        GTEST_SKIP() << "runs only as the child of ReadOnlyMount";
    // The checks run in order and stop at the first that fails: root, then a mount namespace of
    // its own, then private propagation for the whole tree, which keeps the mount below from
    // reaching the system outside. A missing right is a skip, not a failure.
    if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0
        || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "no private mount here";
    startChildApplication();
    Home home;
    TestClock clock;
    const QString mounted = home.workspace() + "/Mounted";
    const QString file = mounted + "/Plans.brivo";
    QDir().mkpath(mounted);
    const QByteArray target = QFile::encodeName(mounted);
    // Mounted writable at first, for the document has to be put there. A real read-only mount is
    // needed because root may write past file permissions.
    ASSERT_EQ(::mount("tmpfs", target.constData(), "tmpfs", 0, "size=1m"), 0);
    {
        // The block closes the file: the kernel refuses to remount read-only while a file is open
        // for writing.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(documentText), documentText.size());
    }
    ASSERT_EQ(::mount(nullptr, target.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);

    Program p(home, clock);
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.waitForFolderView());
    ASSERT_TRUE(WorkspaceFolderScenario::run(p, "file:open", { { "filePath", file.toStdString() } }).ok());
    ASSERT_EQ(p.workingFile(), file) << p.toasts().join(" | ").toStdString();
    auto* lock = p.find<QWidget>("editor-header-lock");
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return lock->isVisible(); }, 5000));
    // Drawing does nothing, so no save can fail.
    if (p.chooseTool("Rectangle")) {
        const QPoint at = p.canvas().rect().center();
        p.drag(at, at + QPoint(80, 60));
    }
    // Holds whether the tool could not be chosen or the drag drew nothing.
    EXPECT_TRUE(p.page().children.empty());
    EXPECT_FALSE(p.app().stores().editor.modified());
    ::umount2(target.constData(), MNT_DETACH);
}

TEST(ReadOnlyMount, ADocumentOnAReadOnlyMountOpensLocked)
{
    // The path of the executable, asked for below, needs an application object.
    ui::testing::ensureApplication();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(readOnlyChildVariable, "1");
    // With the runner's sharding inherited, the child's only test could fall to another shard and
    // nothing would run.
    for (const char* shard : { "GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE" })
        env.remove(QString::fromLatin1(shard));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
        { "--gtest_filter=ReadOnlyMountChild.ADocumentOnAReadOnlyMountOpensLocked" });
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromUtf8(child.readAll());
    // A skipped test still exits with 0, so the text is what tells a skip from a pass.
    if (output.contains("[  SKIPPED ]"))
        GTEST_SKIP() << "no private read-only mount here";
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // An exit code of 0 also comes from a filter that matches nothing; this line proves that the
    // one test ran.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}
#endif

} // namespace
} // namespace brivo::e2e
