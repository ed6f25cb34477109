// The folder view over twenty documents of about 20 MB each, with real host services
// behind the bridge: how long an input waits for its frame while the thumbnails build,
// and how much memory the program holds once they are shown.
//
// Input to frame: a thread other than the GUI thread posts a key press to a probe widget
// every 10 ms; the probe asks for a repaint, and the latency is the time from the post
// to the paint. A GUI thread busy building a document shows as a long wait.

#include "BenchApp.h"
#include "BenchRuns.h"
#include "BenchWait.h"
#include "app/core/CommandManager.h"
#include "app/ui/files/FileCard.h"
#include "app/ui/files/FileGrid.h"
#include "app/ui/files/ThumbnailLoader.h"
#include "app/workspace/Notifier.h"
#include "app/workspace/Workspace.h"
#include "tests/HostTestEnv.h"
#include "tests/workspace/StoreSession.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QInputDevice>
#include <QKeyEvent>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <fstream>
#include <mutex>
#include <thread>
#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace brivo;

namespace {

constexpr int documentCount = 20;
// A run that only shows it ends well (the test stages) reads smaller documents.
const qsizetype documentBytes = qsizetype(bench::smokeRun() ? 1 : 20) << 20;

using bench::wait;
using bench::waitUntil;

double residentMb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

#ifdef __GLIBC__
double heapInUseMb()
{
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}
#endif

// A page of rectangles and ellipses, about `bytes` long; each document a little different.
QByteArray largeDocument(int n, qsizetype bytes)
{
    QByteArray text
        = R"({"type":"Doc","id":"d","children":[{"type":"Page","id":"p","name":"Page","children":[)";
    for (int i = 0; text.size() < bytes; ++i) {
        if (i)
            text += ',';
        text += QStringLiteral(R"({"type":"%1","id":"s%2","left":%3,"top":%4,"width":%5,"height":%6,)"
                               R"("fillColor":"#%7","strokeColor":"#1e1f24"})")
                    .arg(i % 2 ? "Ellipse" : "Rectangle")
                    .arg(i)
                    .arg((i * 37 + n * 11) % 4000)
                    .arg((i * 53) % 3000)
                    .arg(20 + i % 90)
                    .arg(20 + i % 70)
                    .arg(QString::number(0x204060 + (i + n) * 7919 % 0xdfdfdf, 16).rightJustified(6, '0'))
                    .toUtf8();
    }
    text += "]}]}";
    return text;
}

// Removed at exit, after the benchmarks; the rest of the set-up is never destroyed.
QTemporaryDir& home()
{
    static QTemporaryDir dir;
    return dir;
}

struct Setup {
    std::unique_ptr<QWidget> hostWindow;
    std::unique_ptr<host::HostBridge> bridge;
    std::unique_ptr<workspace::test::StoreSession> session;
    workspace::LoggingNotifier notifier;
    std::unique_ptr<workspace::Workspace> ws;
    app::CommandManager commands;
    QString folder;
    double emptyMb = 0;
    double emptyHeapMb = 0;

    Setup()
    {
        brivo::testing::useTemporaryHome(home().path());
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QCoreApplication::setApplicationName("app.brivo");
        bench::application<QApplication>("ThumbnailBench");
        hostWindow = std::make_unique<QWidget>();
        hostWindow->setObjectName("main");
        bridge = std::make_unique<host::HostBridge>();
        brivo::testing::serveHost(*bridge, hostWindow.get());
        const QString root = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Brivo";
        session = std::make_unique<workspace::test::StoreSession>(root);
        ws = std::make_unique<workspace::Workspace>(*bridge, *session, notifier);
        wait(ws->setup(root));
        folder = root + "/Large";
        QDir().mkpath(folder);
        for (int i = 0; i < documentCount; ++i) {
            QFile file(folder + QStringLiteral("/Large %1.brivo").arg(i, 2, 10, QLatin1Char('0')));
            if (file.open(QIODevice::WriteOnly))
                file.write(largeDocument(i, documentBytes));
        }
        // The empty program: its window shown, with a grid of no documents.
        {
            QWidget window;
            auto* layout = new QVBoxLayout(&window);
            layout->addWidget(new ui::FileGrid(context(), &window));
            window.resize(1280, 1600);
            window.show();
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        emptyMb = residentMb();
#ifdef __GLIBC__
        emptyHeapMb = heapInUseMb();
#endif
    }

    ui::FilesContext context()
    {
        ui::FilesContext c;
        c.explorer = &ws->explorer;
        c.api = &ws->api;
        c.favorites = &ws->favorites;
        c.commands = &commands;
        c.notifier = &notifier;
        c.workspaceDir = [this] { return session->workspaceDir(); };
        return c;
    }

    workspace::Task<> show()
    {
        workspace::Json partial { { "fullPath", folder.toStdString() }, { "isDirectory", true } };
        return ws->explorer.setCurrentFolder(workspace::FileEntry::fromJson(partial), true);
    }
};

Setup& setup()
{
    static Setup* s = new Setup;
    return *s;
}

bool allShown(const ui::FileGrid& grid)
{
    if (grid.cards().size() != std::size_t(documentCount))
        return false;
    for (ui::FileCard* card : grid.cards())
        if (card->thumbnailState() != ui::FileCard::Thumbnail::Loaded
            && card->thumbnailState() != ui::FileCard::Thumbnail::Failed)
            return false;
    return true;
}

// Records the wait of every posted key press until the frame that shows it, and the time
// the GUI thread ran meanwhile: a long wait in which it hardly ran is the machine's load
// (or a lock), one in which it ran throughout is work of the program on that thread.
class Probe : public QWidget {
    Q_OBJECT
public:
    struct Post {
        qint64 at; // ns on `clock`
        qint64 guiCpu; // ns the GUI thread ran
        qint64 guiQueued; // ns the GUI thread was ready to run and waited for a processor
    };
    QElapsedTimer clock;
    std::mutex mutex;
    std::vector<Post> posted; // in order
    std::vector<double> latenciesMs;
    double worstMs = 0;
    double worstAtS = 0;
    double worstCpuMs = 0;
    double worstQueuedMs = 0;
    int shown = 0;

    Probe()
        : m_schedstat("/proc/self/task/" + std::to_string(gettid()) + "/schedstat")
    {
        clock.start();
    }

    Post now() const
    {
        Post post { clock.nsecsElapsed(), 0, 0 };
        std::ifstream(m_schedstat) >> post.guiCpu >> post.guiQueued;
        return post;
    }

    // The input thread's wake-up, by name: an event made there and posted would
    // reach the GUI thread across Qt's own lock, which the race checker cannot see.
    Q_INVOKABLE void press()
    {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        QCoreApplication::sendEvent(this, &key);
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            ++shown;
            update();
            return true;
        }
        return QWidget::event(event);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), shown % 2 ? Qt::black : Qt::white);
        const Post shownAt = now();
        std::lock_guard lock(mutex);
        for (const Post& post : posted) {
            latenciesMs.push_back(double(shownAt.at - post.at) / 1e6);
            if (latenciesMs.back() > worstMs) {
                worstMs = latenciesMs.back();
                worstAtS = double(post.at) / 1e9;
                worstCpuMs = double(shownAt.guiCpu - post.guiCpu) / 1e6;
                worstQueuedMs = double(shownAt.guiQueued - post.guiQueued) / 1e6;
            }
        }
        posted.clear();
    }

private:
    std::string m_schedstat;
};

void BM_InputToFrameWhileLargeThumbnailsBuild(benchmark::State& state)
{
    Setup& s = setup();
    double worstMs = 0, worstAtS = 0, p99Ms = 0, medianMs = 0, builtMb = 0, cachedMb = 0, samples = 0,
           totalS = 0, trimmedMb = 0, heapMb = 0, busyMs = 0, queuedMs = 0;
    for (auto _ : state) {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* probe = new Probe;
        probe->setFixedHeight(8);
        layout->addWidget(probe);
        auto* grid = new ui::FileGrid(s.context(), &window);
        layout->addWidget(grid, 1);
        window.resize(1280, 1600);
        window.show();
        QCoreApplication::processEvents();

        std::atomic<bool> stop { false };
        // A key event made first on another thread would make the keyboard device there,
        // as a child of the application it cannot have.
        (void)QInputDevice::primaryKeyboard();
        std::thread input([&] {
            while (!stop.load()) {
                {
                    std::lock_guard lock(probe->mutex);
                    probe->posted.push_back(probe->now());
                }
                QMetaObject::invokeMethod(probe, "press", Qt::QueuedConnection);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        wait(s.show());
        waitUntil([&] { return allShown(*grid); });
        stop = true;
        input.join();
        // The presses still queued get their frame too.
        waitUntil([&] {
            std::lock_guard lock(probe->mutex);
            return probe->posted.empty();
        });

        std::vector<double> latencies = probe->latenciesMs;
        std::sort(latencies.begin(), latencies.end());
        samples = double(latencies.size());
        if (!latencies.empty()) {
            worstMs = latencies.back();
            medianMs = latencies[latencies.size() / 2];
            p99Ms = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
        }
        worstAtS = probe->worstAtS;
        busyMs = probe->worstCpuMs;
        queuedMs = probe->worstQueuedMs;
        totalS = double(probe->clock.nsecsElapsed()) / 1e9;
        builtMb = residentMb() - s.emptyMb;
#ifdef __GLIBC__
        // What of that is free heap that the allocator has not given back yet.
        malloc_trim(0);
#endif
        trimmedMb = residentMb() - s.emptyMb;
#ifdef __GLIBC__
        heapMb = heapInUseMb() - s.emptyHeapMb;
#endif
        cachedMb = double(grid->thumbnails().cachedBytes()) / (1024.0 * 1024.0);
    }
    state.counters["worst_ms"] = worstMs;
    state.counters["worst_at_s"] = worstAtS;
    state.counters["built_in_s"] = totalS;
    state.counters["p99_ms"] = p99Ms;
    state.counters["median_ms"] = medianMs;
    state.counters["inputs"] = samples;
    state.counters["mb_above_empty"] = builtMb;
    state.counters["mb_above_empty_trimmed"] = trimmedMb;
    state.counters["cache_mb"] = cachedMb;
    // Blocks still allocated, of what is above the empty program.
    state.counters["heap_mb_above_empty"] = heapMb;
    // Of the worst wait: how long the GUI thread ran, and how long it was ready but had no
    // processor; the rest it was blocked.
    state.counters["worst_gui_ran_ms"] = busyMs;
    state.counters["worst_gui_queued_ms"] = queuedMs;
}
BENCHMARK(BM_InputToFrameWhileLargeThumbnailsBuild)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(brivo::bench::iterations(1))
    ->UseRealTime();

} // namespace

#include "ThumbnailBench.moc"
