// Two programs started on one workspace, as real processes: the second is told and steps
// back without touching the workspace; once the first has died, its lock is taken over.

#include "Program.h"
#include "app/core/CoreStores.h"

#include <QAbstractButton>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>

namespace brivo::e2e {
namespace {

// The parent test runs its own executable again as child processes, filtered to the one child test
// and steered by these two environment variables. The children report with "lock-child: " lines on
// standard output, which Child gathers and searches, while the parent reads the lock file itself.
// The order is fixed: the first child holds the workspace, the second is turned away, the first is
// killed, and a third takes the lock over.
const char* lockHomeVariable = "BRIVO_LOCK_HOME";
const char* roleVariable = "BRIVO_LOCK_ROLE";

// Gives null while no message box is visible, which lets the child test poll it.
QMessageBox* visibleMessageBox()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible())
            return box;
    return nullptr;
}

// Skipped unless the home variable is set, so an ordinary run passes over it. The role "first"
// holds the workspace until it is killed. Otherwise the child waits 5 seconds for a message box:
// with one it reports the text and the exit code, without one it reports "started" and stays until
// the file "done" appears. The result of start is ignored because being turned away is an expected
// course.
TEST(TwoProgramsChild, StartsOnTheWorkspace)
{
    const QString homePath = qEnvironmentVariable(lockHomeVariable);
    if (homePath.isEmpty())
        GTEST_SKIP() << "runs only as the child of TwoPrograms";
    startChildApplication();
    Home home(homePath);
    TestClock clock;
    Program program(home, clock);
    (void)program.start();
    if (qEnvironmentVariable(roleVariable) == "first") {
        ASSERT_TRUE(program.waitForFolderView());
        tellParent("lock-child", "holding " + std::to_string(QCoreApplication::applicationPid()));
        // Until the parent ends it.
        (void)QTest::qWaitFor([] { return false; }, 120000);
        return;
    }
    QMessageBox* box = nullptr;
    if (QTest::qWaitFor([&] { return (box = visibleMessageBox()) != nullptr; }, 5000)) {
        tellParent("lock-child", "told " + box->text().simplified().toStdString());
        box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->accept();
        ASSERT_TRUE(QTest::qWaitFor([&] { return program.exitCode().has_value(); }, 10000));
        tellParent("lock-child", "exit " + std::to_string(*program.exitCode()));
        return;
    }
    ASSERT_TRUE(program.waitForFolderView());
    tellParent("lock-child", "started " + std::to_string(QCoreApplication::applicationPid()));
    // Holds on until the parent has looked at the lock.
    (void)QTest::qWaitFor([&] { return QFile::exists(homePath + "/done"); }, 60000);
}

struct Child {
    QProcess process;
    QString output;

    void start(const QString& home, const char* role)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(lockHomeVariable, home);
        env.insert(roleVariable, role);
        // With inherited shard settings, the child's single test could be assigned to another
        // shard, and the child would end without running it.
        for (const char* shard : { "GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE" })
            env.remove(QString::fromLatin1(shard));
        process.setProcessEnvironment(env);
        // The child's errors go straight to the parent's error output; standard output stays
        // readable here.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(),
            { "--gtest_filter=TwoProgramsChild.StartsOnTheWorkspace" });
    }
    // Also stops early when the child has ended, so the text is checked once more for the result.
    // Output is gathered over all polls, so a word split between two reads is still found.
    bool waitFor(const QString& word, int ms = 60000)
    {
        return QTest::qWaitFor(
                   [&] {
                       process.waitForReadyRead(50);
                       output += QString::fromUtf8(process.readAllStandardOutput());
                       return output.contains("lock-child: " + word)
                           || process.state() == QProcess::NotRunning;
                   },
                   ms)
            && output.contains("lock-child: " + word);
    }
    // Collects the output left after the last read. The result tells whether the process ended,
    // not with which exit code.
    bool finish()
    {
        const bool ended = process.waitForFinished(60000);
        output += QString::fromUtf8(process.readAllStandardOutput());
        return ended;
    }
};

// Gives -1 when the lock file cannot be opened, and 0 when it opens but holds no numeric pid, so a
// missing lock can be told from an unreadable one.
qint64 lockPid(const Home& home)
{
    QFile file(home.workspace() + "/.brivo/lock");
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return qint64(QJsonDocument::fromJson(file.readAll()).object().value("pid").toDouble());
}

TEST(TwoPrograms, TheSecondStepsBackAndALockOfADeadProgramIsTakenOver)
{
    ui::testing::ensureApplication();
    Home home;
    Child first;
    first.start(home.path(), "first");
    ASSERT_TRUE(first.waitFor("holding")) << first.output.toStdString();
    EXPECT_EQ(lockPid(home), first.process.processId());

    Child second;
    second.start(home.path(), "second");
    ASSERT_TRUE(second.finish());
    EXPECT_TRUE(second.output.contains("lock-child: told Brivo is already open on the workspace"))
        << second.output.toStdString();
    EXPECT_TRUE(second.output.contains(QString("process %1").arg(first.process.processId())))
        << second.output.toStdString();
    EXPECT_TRUE(second.output.contains("lock-child: exit 0")) << second.output.toStdString();
    EXPECT_EQ(lockPid(home), first.process.processId()) << "the second took the lock";

    // The first dies without a word; its lock stays behind and is taken over.
    ASSERT_EQ(::kill(pid_t(first.process.processId()), SIGKILL), 0);
    // Waiting also reaps the killed process, so its id no longer belongs to a process when the
    // third child starts.
    ASSERT_TRUE(first.finish());
    Child third;
    // The role "second" sends this child down the same path as the one turned away, so it would
    // report a message box if one came up.
    third.start(home.path(), "second");
    ASSERT_TRUE(third.waitFor("started")) << third.output.toStdString();
    EXPECT_FALSE(third.output.contains("lock-child: told")) << third.output.toStdString();
    EXPECT_EQ(lockPid(home), third.process.processId());
    // Written after the lock has been checked, because this file is what lets the third child end.
    QFile done(home.path() + "/done");
    ASSERT_TRUE(done.open(QIODevice::WriteOnly));
    done.close();
    ASSERT_TRUE(third.finish());
    // A program that ends leaves no lock behind.
    EXPECT_EQ(lockPid(home), -1);
}

} // namespace
} // namespace brivo::e2e
