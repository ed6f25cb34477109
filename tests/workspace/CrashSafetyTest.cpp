// A save killed at any moment leaves the old document or the new one, whole.

#include "WorkspaceTestEnv.h"
#include "app/workspace/WorkspaceApi.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <cstdio>
#include <gtest/gtest.h>

using namespace brivo::workspace;
using namespace brivo::workspace::test;

namespace {

// Doubles as the switch for the child test: unset, as in an ordinary run, the endless loop is
// skipped.
const char* childVariable = "BRIVO_SAVE_LOOP_FILE";

// A document of about 2 MB whose every shape carries `mark`.
std::string bigDocument(char mark)
{
    // Both marks give texts of equal length, so a file mixed from the two shows only in a
    // comparison of contents, not in its size.
    std::string text
        = R"({"type":"Doc","id":"d","children":[{"type":"Page","id":"p","name":"Page","children":[)";
    for (int i = 0; i < 20000; ++i) {
        if (i)
            text += ',';
        text += R"({"type":"Rectangle","id":")" + std::to_string(i) + R"(","text":")" + std::string(60, mark)
            + R"("})";
    }
    text += "]}]}";
    return text;
}

// The child: saves A and B in turn through the host until it is killed,
// telling the parent as each write starts.
TEST(CrashSafetyChild, SavesUntilKilled)
{
    const QByteArray file = qgetenv(childVariable);
    if (file.isEmpty())
        GTEST_SKIP() << "runs only as the child of TheDocumentSurvivesAKilledSave";
    Host host;
    WorkspaceApi api(host.bridge);
    const std::string docs[] = { bigDocument('a'), bigDocument('b') };
    for (int i = 0;; ++i) {
        std::printf("write %d\n", i);
        std::fflush(stdout);
        await(api.writeFile(QString::fromLocal8Bit(file), docs[i % 2]));
        if (i == 0) {
            // Told once the first write is complete. Before that there may be no document at all,
            // so the parent must not kill yet.
            std::printf("ready\n");
            std::fflush(stdout);
        }
    }
}

TEST(CrashSafety, TheDocumentSurvivesAKilledSave)
{
    const QString ws = freshWorkspace();
    QDir().mkpath(ws + "/Drafts");
    const QString file = ws + "/Drafts/big.brivo";
    const QByteArray a = QByteArray::fromStdString(bigDocument('a'));
    const QByteArray b = QByteArray::fromStdString(bigDocument('b'));
    int killedMidWay = 0;
    for (int round = 0; round < 100; ++round) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(childVariable, file);
        env.insert("BRIVO_TEST_HOME", home());
        child.setProcessEnvironment(env);
        // Starts this same test program again, filtered down to the child test.
        child.start(
            QCoreApplication::applicationFilePath(), { "--gtest_filter=CrashSafetyChild.SavesUntilKilled" });
        ASSERT_TRUE(child.waitForStarted(10000));
        // Gives 1 to 6, so the kill follows the start of a later write and both documents get
        // their turn as the old one.
        const int killAfter = 1 + int(QRandomGenerator::global()->bounded(6));
        QByteArray out;
        int writes = -1;
        while (writes < killAfter && child.state() == QProcess::Running) {
            child.waitForReadyRead(10000);
            out += child.readAllStandardOutput();
            // The index of the latest write started, since counting begins at 0: "write 0" to
            // "write 3" give 3. It stays -1 until "ready" has arrived.
            writes = int(out.count("write ")) - 1;
            if (!out.contains("ready"))
                writes = -1;
        }
        child.kill();
        child.waitForFinished(10000);
        // Adds 1 only if the wanted write had started; a child that ended early or stayed silent
        // adds nothing.
        killedMidWay += writes >= killAfter;
        const QByteArray now = readBytes(file);
        // The file stays from round to round, so either document may be the old one.
        ASSERT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
        EXPECT_FALSE(Json::parse(now.toStdString(), nullptr, false).is_discarded());
    }
    // Guards the test itself: if children seldom got as far as the kill, the rounds above would
    // prove little.
    EXPECT_GT(killedMidWay, 90);
}

} // namespace
