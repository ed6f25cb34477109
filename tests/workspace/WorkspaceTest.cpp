/*
 * Drives the assembled workspace: setup reads the stored lists and the folder tree, and auto-save
 * writes the open document once editing pauses. Time is a plain number that tests move forward,
 * and the saver's check is called by hand for each simulated second, so nothing waits on a real
 * clock. An edit has to reach both the session, which holds the modified flag, and the saver,
 * which measures the pause.
 */
#include "app/workspace/Workspace.h"

#include "StoreSession.h"
#include "WorkspaceTestEnv.h"
#include "app/workspace/Notifier.h"
#include "engine/model/shapes/Shape.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace brivo::workspace;
using namespace brivo::workspace::test;

namespace {

// The workspace is declared last because it takes the host, the session and the notifier and reads
// now through its clock callback.
class WorkspaceTest : public ::testing::Test {
protected:
    Host host;
    QString ws = freshWorkspace();
    StoreSession session { ws };
    LoggingNotifier notifier;
    qint64 now = 1000;
    Workspace workspace { host.bridge, session, notifier, {}, [this] { return now; } };

    // With the timer stopped, checks come from seconds() alone and cannot fall between two steps
    // of a test.
    void SetUp() override { workspace.autoSaver.timer().stop(); }
    QString path(const QString& relative) const { return ws + "/" + relative; }
    void seconds(int count)
    {
        for (int i = 0; i < count; ++i) {
            // The clock moves before the check and each check is awaited, so a save it starts has
            // finished before the next second begins.
            now += 1000;
            await(workspace.autoSaver.check());
        }
    }
    // An edit as the editor pane reports it: the document is modified and the saver ticked.
    void edit()
    {
        session.edit();
        workspace.autoSaver.tick();
    }
};

TEST_F(WorkspaceTest, SetupReadsTheListsAndTheTree)
{
    writeBytes(path(".brivo/recents.json"),
        ("{\"state\":{\"files\":[\"" + path("Drafts/a.brivo") + "\"]},\"version\":0}").toUtf8());
    writeBytes(path(".brivo/favorites.json"),
        ("{\"state\":{\"files\":[\"" + path("Work/b.brivo") + "\"]},\"version\":0}").toUtf8());
    QDir().mkpath(path("Work"));
    await(workspace.setup(ws));
    EXPECT_TRUE(QFileInfo(path(".trash")).isDir());
    // No file exists at either listed path; setup keeps the entries without looking for the
    // documents.
    EXPECT_EQ(workspace.recents.files(), QStringList({ path("Drafts/a.brivo") }));
    EXPECT_EQ(workspace.favorites.files(), QStringList({ path("Work/b.brivo") }));
    ASSERT_EQ(workspace.explorer.folders().size(), 2u);
    EXPECT_EQ(workspace.explorer.folders()[0].tag, QString("drafts"));
}

TEST_F(WorkspaceTest, AutoSaveWritesTheWorkingFileAfterThePause)
{
    await(workspace.setup(ws));
    writeBytes(path("Drafts/a.brivo"),
        R"({"type":"Doc","id":"d","children":[{"type":"Page","id":"p","name":"P"}]})");
    await(workspace.commands.open(path("Drafts/a.brivo")));
    const QByteArray original = readBytes(path("Drafts/a.brivo"));

    // Edits (and undo or redo, which tick the same way) every five seconds: no write.
    for (int i = 0; i < 4; ++i) {
        // The four rounds span 20 seconds, longer than the pause that later triggers a save.
        // Nothing is written because each edit starts the pause again.
        edit();
        seconds(5);
    }
    EXPECT_EQ(readBytes(path("Drafts/a.brivo")), original);
    // The name is changed directly in the store, without a tick, so the pause still counts from
    // the last edit while the text now differs from the file.
    std::static_pointer_cast<brivo::Shape>(session.store().root->children.at(0))->name = "Renamed";
    seconds(6); // 11 s after the last edit
    EXPECT_NE(readBytes(path("Drafts/a.brivo")), original);
    EXPECT_EQ(readBytes(path("Drafts/a.brivo")).toStdString(), session.documentText());
    EXPECT_FALSE(session.isModified());
    EXPECT_FALSE(workspace.autoSaver.isModified());
    EXPECT_EQ(workspace.recents.files(), QStringList({ path("Drafts/a.brivo") }));

    // Written once: later checks find nothing to do.
    QFile::remove(path("Drafts/a.brivo"));
    // With the file removed, another write would bring it back, so its absence proves that no
    // second save took place.
    seconds(20);
    EXPECT_FALSE(QFile::exists(path("Drafts/a.brivo")));
}

TEST_F(WorkspaceTest, EditsWithoutAWorkingFileWriteNothing)
{
    await(workspace.setup(ws));
    edit();
    seconds(12);
    // The saver drops its pending state although there was no file to write, so it does not try
    // again each second, and the user is shown no notification.
    EXPECT_FALSE(workspace.autoSaver.isModified());
    EXPECT_TRUE(workspace.recents.files().isEmpty());
    EXPECT_TRUE(notifier.notifications().empty());
}

} // namespace
