// The folder view over a folder of 1,000 documents: the first page of 50 cards shown with
// their thumbnails, the same page shown again from the thumbnail cache, and one scroll
// step through all 1,000 loaded cards. Real host services behind the bridge.

#include "BenchApp.h"
#include "BenchRuns.h"
#include "BenchWait.h"
#include "app/core/CommandManager.h"
#include "app/ui/files/FileCard.h"
#include "app/ui/files/FileGrid.h"
#include "app/ui/files/InfiniteScrollArea.h"
#include "app/ui/files/ThumbnailLoader.h"
#include "app/workspace/Notifier.h"
#include "app/workspace/Workspace.h"
#include "host/config/HostConfig.h"
#include "host/config/PageCapability.h"
#include "host/services/Services.h"
#include "tests/HostTestEnv.h"
#include "tests/workspace/StoreSession.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

using namespace brivo;

namespace {

using bench::wait;
using bench::waitUntil;

// A page of ten shapes, each document a little different.
QByteArray documentText(int n)
{
    QString shapes;
    for (int i = 0; i < 10; ++i) {
        // Puts the comma before each shape but the first, as JSON allows none after the last.
        if (i)
            shapes += ',';
        // Document 5's shape 7 is an Ellipse at left 40 + 2 * 200 + 5 = 445, top 40 + 180 = 220. n
        // % 37 shifts the whole row by up to 36 units. The multiplication comes before the
        // remainder in the colour, so document 1 gets 0x204060 + 7919, or #205f4f. For n up to 999
        // the sum stays within six hex digits.
        shapes += QStringLiteral(R"({"type":"%1","id":"s%2","left":%3,"top":%4,"width":180,"height":120,)"
                                 R"("fillColor":"#%5","strokeColor":"#1e1f24"})")
                      .arg(i % 2 ? "Ellipse" : "Rectangle")
                      .arg(i)
                      .arg(40 + (i % 5) * 200 + n % 37)
                      .arg(40 + (i / 5) * 180)
                      .arg(QString::number(0x204060 + n * 7919 % 0xdfdfdf, 16).rightJustified(6, '0'));
    }
    return QStringLiteral(
        R"({"type":"Doc","id":"d","children":[{"type":"Page","id":"p","name":"Page","children":[%1]}]})")
        .arg(shapes)
        .toUtf8();
}

// Removed at exit, after the benchmarks; the rest of the set-up is never destroyed.
QTemporaryDir& home()
{
    static QTemporaryDir dir;
    return dir;
}

// Holds the services shared by the benchmarks. ws is built on bridge, session and notifier, and
// context() hands out pointers into this object, so it has to outlive every grid made from it.
struct Setup {
    std::unique_ptr<QWidget> hostWindow;
    std::unique_ptr<host::HostBridge> bridge;
    std::unique_ptr<workspace::test::StoreSession> session;
    workspace::LoggingNotifier notifier;
    std::unique_ptr<workspace::Workspace> ws;
    app::CommandManager commands;
    QString folder;

    Setup()
    {
        // Comes first so that the documents folder looked up below lies in the temporary home.
        brivo::testing::useTemporaryHome(home().path());
        // Qt chooses its platform when the application object is constructed, so this has to be
        // set before that.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QCoreApplication::setApplicationName("app.brivo");
        bench::application<QApplication>("FilesBench");
        // A QWidget can be created only after the QApplication exists.
        hostWindow = std::make_unique<QWidget>();
        hostWindow->setObjectName("main");
        bridge = std::make_unique<host::HostBridge>();
        // The bridge gets its services before the workspace is built on it and set up through it.
        brivo::testing::serveHost(*bridge, hostWindow.get());
        const QString root = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Brivo";
        session = std::make_unique<workspace::test::StoreSession>(root);
        ws = std::make_unique<workspace::Workspace>(*bridge, *session, notifier);
        wait(ws->setup(root));
        folder = root + "/Thousand";
        QDir().mkpath(folder);
        for (int i = 0; i < 1000; ++i) {
            // Pads the number to four digits, as in "Doc 0007.brivo", so that sorting by name also
            // sorts by number.
            QFile file(folder + QStringLiteral("/Doc %1.brivo").arg(i, 4, 10, QLatin1Char('0')));
            if (file.open(QIODevice::WriteOnly))
                file.write(documentText(i));
        }
    }

    ui::FilesContext context()
    {
        ui::FilesContext c;
        c.explorer = &ws->explorer;
        c.api = &ws->api;
        c.favorites = &ws->favorites;
        c.commands = &commands;
        c.notifier = &notifier;
        // Asks the session at each call instead of fixing the directory when the context is made.
        c.workspaceDir = [this] { return session->workspaceDir(); };
        return c;
    }

    // Returns once the explorer has finished changing folder. Thumbnails may still be on their
    // way, which is why callers that need them also wait on allLoaded.
    void show(bool force = true)
    {
        workspace::Json partial { { "fullPath", folder.toStdString() }, { "isDirectory", true } };
        wait(ws->explorer.setCurrentFolder(workspace::FileEntry::fromJson(partial), force));
    }
};

Setup& setup()
{
    // Built by the first benchmark that asks, before its loop, so writing the 1,000 files is not
    // timed.
    static Setup* s = new Setup;
    return *s;
}

bool allLoaded(const ui::FileGrid& grid, std::size_t count)
{
    // Checking the count first matters: with no cards yet, the loop below would find nothing
    // unloaded and report success.
    if (grid.cards().size() != count)
        return false;
    for (ui::FileCard* card : grid.cards())
        if (card->thumbnailState() != ui::FileCard::Thumbnail::Loaded)
            return false;
    return true;
}

// A window of 1280 x 1600: the first page fills it, and every card is near enough to get its thumbnail.
void BM_FolderFirstPageShown(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state) {
        // The clock is already running when an iteration begins, so it is stopped while the window
        // is built.
        state.PauseTiming();
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        // The window is the parent and deletes the grid when it goes out of scope at the end of
        // the iteration.
        auto* grid = new ui::FileGrid(s.context(), &window);
        layout->addWidget(grid);
        window.resize(1280, 1600);
        window.show();
        // Handles the events of showing the empty window now, so they do not fall into the timed
        // part.
        QCoreApplication::processEvents();
        state.ResumeTiming();
        // The timed span runs from asking for the folder until the 50th thumbnail is loaded.
        s.show();
        waitUntil([&] { return allLoaded(*grid, 50); });
        state.PauseTiming();
        window.hide();
        state.ResumeTiming();
    }
    state.counters["cards"] = 50;
}
// The argument just labels the run: the benchmarks here do not read it, and Setup writes 1,000
// files regardless.
BENCHMARK(BM_FolderFirstPageShown)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(brivo::bench::iterations(5))
    ->UseRealTime();

// The same page shown again in the same grid: thumbnails come from the cache.
void BM_FolderFirstPageShownAgain(benchmark::State& state)
{
    Setup& s = setup();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* grid = new ui::FileGrid(s.context(), &window);
    layout->addWidget(grid);
    window.resize(1280, 1600);
    window.show();
    // An untimed first showing, which gets the thumbnails made before the loop starts.
    s.show();
    waitUntil([&] { return allLoaded(*grid, 50); });
    // Taken after the first showing, so the counter reports thumbnails built during the timed loop
    // alone. 0 means none had to be built again.
    const int builds = grid->thumbnails().buildCount();
    for (auto _ : state) {
        s.show();
        waitUntil([&] { return allLoaded(*grid, 50); });
    }
    state.counters["builds"] = grid->thumbnails().buildCount() - builds;
}
BENCHMARK(BM_FolderFirstPageShownAgain)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One step of the wheel with all 1,000 cards loaded: the grid marks the cards near the
// view, and the viewport is painted.
void BM_GridScrollStep(benchmark::State& state)
{
    Setup& s = setup();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* grid = new ui::FileGrid(s.context(), &window);
    layout->addWidget(grid);
    window.resize(1280, 800);
    window.show();
    s.show();
    // Each fetch adds a further page of files, so the loop goes on until the explorer has them
    // all. At 50 a page that is 19 fetches after the first showing.
    while (s.ws->explorer.loadedFiles().size() < 1000)
        wait(s.ws->explorer.fetchMoreFiles());
    // The explorer's list and the grid's cards are separate, so this waits for the grid to catch
    // up.
    waitUntil([&] { return grid->cards().size() == 1000; });
    QScrollBar* bar = grid->scrollArea()->verticalScrollBar();
    QWidget* viewport = grid->scrollArea()->viewport();
    int direction = 1;
    for (auto _ : state) {
        // Turns round at either end and keeps the direction in between, so any number of
        // iterations keeps scrolling.
        if (bar->value() >= bar->maximum() || bar->value() <= bar->minimum())
            direction = bar->value() >= bar->maximum() ? -1 : 1;
        // setValue clamps to the bar's range, so the last step may be shorter than 120 but lands
        // exactly on the end, where the test above turns it. With a maximum of 1000, 960 goes to
        // 1000 and then back to 880.
        bar->setValue(bar->value() + direction * 120);
        QCoreApplication::processEvents();
        // grab() renders the viewport into a pixmap, so painting is measured even if no paint
        // event was due.
        benchmark::DoNotOptimize(viewport->grab());
    }
    state.counters["loaded"] = static_cast<double>(grid->cards().size());
}
BENCHMARK(BM_GridScrollStep)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
