// A log-out, a shutdown or a closed terminal sends the program SIGTERM or SIGHUP: a real
// child process with an unsaved edit gets the real signal, and the edit is on disk after.

#include "Program.h"
#include "app/core/CoreStores.h"
#include "engine/editor/Editor.h"
#include "engine/model/shapes/Page.h"
#include "engine/view/CanvasWidget.h"

#include <QProcess>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>

namespace brivo::e2e {
namespace {

// Carries the home folder from parent to child. It is unset in an ordinary run, which makes the
// child's test skip itself.
const char* signalHomeVariable = "BRIVO_SIGNAL_HOME";

// The child: one edit that the auto-saver has not written (its clock stands still), then
// it waits for the program to ask the host to end the process.
TEST(QuitSignalChild, EditsAndWaitsForTheSignal)
{
    const QString homePath = qEnvironmentVariable(signalHomeVariable);
    if (homePath.isEmpty())
        GTEST_SKIP() << "runs only as the child of QuitSignal";
    startChildApplication();
    Home home(homePath);
    TestClock clock;
    Program program(home, clock);
    ASSERT_TRUE(program.start());
    // Must come before the parent learns of the edit, since a signal without this handler would
    // end the process at once.
    program.catchQuitSignals();
    ASSERT_TRUE(program.openNewFile());
    ASSERT_TRUE(program.chooseTool("Rectangle"));
    const QPoint at = program.canvas().rect().center();
    program.drag(at, at + QPoint(80, 60));
    ASSERT_EQ(program.page().children.size(), 1u);
    ASSERT_TRUE(program.app().stores().editor.modified());
    // Printed only once the edit is in memory and marked as unsaved; the parent takes this line as
    // its cue to send the signal.
    tellParent("signal-child", "edited " + program.workingFile().toStdString());
    // qWaitFor() keeps the event loop running, so the quit request and the save can proceed
    // meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.exitCode().has_value(); }, 20000));
    tellParent("signal-child", "exit " + std::to_string(*program.exitCode()));
}

TEST(QuitSignal, TermAndHangUpSaveTheLastEditBeforeTheProcessEnds)
{
    ui::testing::ensureApplication();
    for (const int signal : { SIGTERM, SIGHUP }) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGHUP");
        // A new home for each signal, so the second round cannot find the first round's document.
        Home home;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(signalHomeVariable, home.path());
        // Inherited sharding could leave the child with nothing to run: with 4 shards and index 2,
        // its single test belongs to shard 0.
        for (const char* shard : { "GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE" })
            env.remove(QString::fromLatin1(shard));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
            { "--gtest_filter=QuitSignalChild.EditsAndWaitsForTheSignal" });
        ASSERT_TRUE(child.waitForStarted(10000));
        QString output;
        QString file;
        // Output arrives in pieces, so it is collected, and the path is taken only once its line
        // is complete. The marker is 21 characters long: found at 0 with the line break at 60, it
        // leaves the 39 characters from 21 on.
        auto readOutput = [&] {
            output += QString::fromUtf8(child.readAllStandardOutput());
            const qsizetype at = output.indexOf("signal-child: edited ");
            if (at >= 0 && file.isEmpty()) {
                const qsizetype end = output.indexOf('\n', at);
                if (end > at)
                    file = output.mid(at + 21, end - at - 21);
            }
        };
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                child.waitForReadyRead(50);
                readOutput();
                // A child that ends early also ends the wait; the check for a path below then
                // fails with its output.
                return !file.isEmpty() || child.state() == QProcess::NotRunning;
            },
            60000))
            << output.toStdString();
        ASSERT_FALSE(file.isEmpty()) << output.toStdString();
        // Without this, a shape found at the end could come from an earlier save and would prove
        // nothing about the signal.
        EXPECT_TRUE(shapesOf(readDocument(file)).empty()) << "saved before the signal";

        ASSERT_EQ(::kill(pid_t(child.processId()), signal), 0);
        ASSERT_TRUE(child.waitForFinished(30000));
        // Collects what the child wrote after the last read, including its exit line.
        readOutput();
        // A process killed by the signal's default action would be reported as CrashExit, so this
        // shows that the signal was handled.
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_TRUE(output.contains("signal-child: exit 0")) << output.toStdString();
        const auto shapes = shapesOf(readDocument(file));
        ASSERT_EQ(shapes.size(), 1u) << output.toStdString();
        EXPECT_EQ(shapes[0].value("type", ""), "Rectangle");
    }
}

} // namespace
} // namespace brivo::e2e
