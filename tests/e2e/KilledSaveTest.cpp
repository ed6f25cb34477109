// The whole program killed while it saves a large document, again and again: every
// start after a kill opens the document whole, as it was before the save or after it.

#include "LargeDocument.h"
#include "Program.h"
#include "app/core/CoreStores.h"
#include "app/ui/screen/AppRoot.h"
#include "engine/editor/Editor.h"
#include "engine/model/shapes/Page.h"
#include "engine/view/CanvasWidget.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <set>

namespace brivo::e2e {
namespace {

const char* homeVariable = "BRIVO_KILL_HOME";
const int shapeCount = 2000;

// The child: starts the program on the given home, reports the document it opened, then
// draws a box and saves it with the save key, over and over, until it is killed.
TEST(KilledSaveChild, DrawsAndSavesUntilKilled)
{
    const QString homePath = qEnvironmentVariable(homeVariable);
    if (homePath.isEmpty())
        GTEST_SKIP() << "runs only as the child of KilledSave";
    startChildApplication();
    Home home(homePath);
    TestClock clock;
    Program program(home, clock);
    ASSERT_TRUE(program.start());
    const bool opened = QTest::qWaitFor(
        [&] {
            return program.root().view() == ui::AppRoot::View::Editor && !program.workingFile().isEmpty()
                && !program.page().children.empty();
        },
        20000);
    if (!opened) {
        tellParent("kill-child", "not opened: " + program.toasts().join(" | ").toStdString());
        FAIL();
    }
    int shapes = int(program.page().children.size());
    tellParent("kill-child", "opened " + std::to_string(shapes));
    // The boxes go near the middle of the view, over the document.
    const QPoint topLeft = program.canvas().rect().center();
    for (int i = 0;; ++i) {
        if (!program.chooseTool("Rectangle"))
            FAIL();
        const QPoint at = topLeft + QPoint((i % 8) * 20, (i % 5) * 20);
        program.drag(at, at + QPoint(40, 30));
        if (int(program.page().children.size()) != shapes + 1) {
            tellParent("kill-child", "no box drawn");
            FAIL();
        }
        ++shapes;
        tellParent("kill-child", "save " + std::to_string(shapes));
        program.key(Qt::Key_S, Qt::ControlModifier);
        if (!QTest::qWaitFor([&] { return !program.app().stores().editor.modified(); }, 20000)) {
            tellParent("kill-child", "not saved: " + program.toasts().join(" | ").toStdString());
            FAIL();
        }
        tellParent("kill-child", "saved " + std::to_string(shapes));
    }
}

int countOf(const QString& line, const QString& word)
{
    return line.startsWith(word + ' ') ? line.mid(word.size() + 1).toInt() : -1;
}

int shapesOnFirstPage(const Json& doc)
{
    if (!doc.is_object() || !doc.contains("children") || doc["children"].empty())
        return -1;
    const Json& page = doc["children"][0];
    return page.contains("children") ? int(page["children"].size()) : 0;
}

// Starts the child on one home again and again, kills it in one of its first saves, and
// checks the file and the next start against what the child said it was writing.
class Lane {
public:
    struct Shared {
        int roundsLeft = 0;
        // How long the last save took, as seen from here; the kills fall within it.
        qint64 saveTime = 0;
        int killedWhileSaving = 0;
        QStringList failures;
    };

    Lane(const QString& home, Shared& shared)
        : m_home(home)
        , m_file(home + "/Documents/Brivo/Drafts/Plans.brivo")
        , m_shared(shared)
    { }

    bool prepare()
    {
        Home env(m_home);
        return makeWorkingFile(m_file, largeDocumentText(shapeCount));
    }
    ~Lane()
    {
        if (!m_child)
            return;
        QObject::disconnect(m_child, nullptr, nullptr, nullptr);
        m_child->kill();
        m_child->waitForFinished(10000);
        delete m_child;
    }

    QString file() const { return m_file; }
    bool running() const { return m_child != nullptr; }

    void startRound()
    {
        if (m_shared.roundsLeft <= 0 || !m_shared.failures.isEmpty())
            return;
        --m_shared.roundsLeft;
        ++m_round;
        m_opened = false;
        m_saving = false;
        m_savesSeen = 0;
        m_killed = false;
        m_pending.clear();
        // The first round measures a save before it kills one.
        m_killInSave = m_shared.saveTime == 0 ? 2 : 1 + int(QRandomGenerator::global()->bounded(2));
        m_child = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(homeVariable, m_home);
        // The child runs its one test whole: were this run split into shards, the child
        // would keep only its part of that one test, nothing, and end at once.
        for (const char* name : { "GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE" })
            env.remove(QString::fromLatin1(name));
        m_child->setProcessEnvironment(env);
        m_child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(m_child, &QProcess::readyReadStandardOutput, m_child, [this] { readLines(); });
        QObject::connect(m_child, &QProcess::finished, m_child, [this] { ended(); });
        m_child->start(QCoreApplication::applicationFilePath(),
            { "--gtest_filter=KilledSaveChild.DrawsAndSavesUntilKilled" });
    }

private:
    void fail(const QString& what)
    {
        m_shared.failures << QStringLiteral("%1, round %2: %3").arg(m_home).arg(m_round).arg(what);
        m_child->kill();
    }

    void readLines()
    {
        m_pending += m_child->readAllStandardOutput();
        for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
            const QString line = QString::fromUtf8(m_pending.left(end));
            m_pending.remove(0, end + 1);
            if (line.startsWith("kill-child: "))
                follow(line.mid(12));
        }
    }

    // The file holds the last saved state, or the one being written.
    void follow(const QString& line)
    {
        if (!m_opened) {
            const int opened = countOf(line, "opened");
            if (!m_allowed.contains(opened))
                return fail("the start said \"" + line + "\"");
            m_opened = true;
            m_lastSaved = opened;
            m_allowed = { opened };
        } else if (const int writing = countOf(line, "save"); writing > 0) {
            m_allowed = { m_lastSaved, writing };
            m_saving = true;
            m_saveTimer.start();
            if (++m_savesSeen == m_killInSave && !m_killed) {
                m_killed = true;
                const qint64 delay = QRandomGenerator::global()->bounded(m_shared.saveTime + 1);
                QTimer::singleShot(int(delay), m_child, [child = m_child] { child->kill(); });
            }
        } else if (const int written = countOf(line, "saved"); written > 0) {
            m_lastSaved = written;
            m_allowed = { written };
            m_saving = false;
            m_shared.saveTime = m_saveTimer.elapsed();
        } else {
            fail("the child said \"" + line + "\"");
        }
    }

    void ended()
    {
        readLines();
        if (!m_killed && m_shared.failures.isEmpty())
            fail("the child ended by itself");
        m_shared.killedWhileSaving += m_saving;
        const int shapes = shapesOnFirstPage(readDocument(m_file));
        if (!m_allowed.contains(shapes))
            fail(QStringLiteral("the file holds %1 shapes in %2 bytes")
                     .arg(shapes)
                     .arg(QFileInfo(m_file).size()));
        m_child->deleteLater();
        m_child = nullptr;
        startRound();
    }

    QString m_home;
    QString m_file;
    Shared& m_shared;
    QProcess* m_child = nullptr;
    QByteArray m_pending;
    std::set<int> m_allowed { shapeCount };
    int m_round = 0;
    int m_lastSaved = shapeCount;
    int m_savesSeen = 0;
    int m_killInSave = 1;
    bool m_opened = false;
    bool m_saving = false;
    bool m_killed = false;
    QElapsedTimer m_saveTimer;
};

TEST(KilledSave, EveryStartOpensTheDocumentWhole)
{
    Home home;
    ui::testing::ensureApplication();
    QCoreApplication::setApplicationName("app.brivo");
    const int kills = 50;
    Lane::Shared shared;
    shared.roundsLeft = kills;
    // Two programs at a time, each on a home of its own, keep the waits of one start
    // filled with the work of the other.
    std::vector<std::unique_ptr<Lane>> lanes;
    for (int i = 0; i < 2; ++i) {
        lanes.push_back(std::make_unique<Lane>(home.path() + "/home" + QString::number(i), shared));
        ASSERT_TRUE(lanes.back()->prepare());
    }
    for (auto& lane : lanes)
        lane->startRound();
    const bool done = QTest::qWaitFor(
        [&] {
            return !shared.failures.isEmpty()
                || (shared.roundsLeft == 0
                    && std::none_of(lanes.begin(), lanes.end(), [](auto& l) { return l->running(); }));
        },
        600000);
    EXPECT_TRUE(done) << shared.roundsLeft << " rounds were not run";
    ASSERT_TRUE(shared.failures.isEmpty()) << shared.failures.join("\n").toStdString();
    for (auto& lane : lanes) {
        // No half-written copies are left beside the document for the folder view to show.
        // A kill between the atomic write's link and rename can leave its
        // temporary name, which the folder view never lists.
        EXPECT_EQ(QFileInfo(lane->file()).dir().entryList({ "*.brivo" }, QDir::Files | QDir::Hidden),
            QStringList { "Plans.brivo" });
    }
    // The kills landed in the writes, not only around them.
    EXPECT_GT(shared.killedWhileSaving, kills / 4);
}

} // namespace
} // namespace brivo::e2e
