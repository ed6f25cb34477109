// Saving and opening a document of 100,000 shapes through the file commands,
// with the real host services behind the bridge.

#include "BenchRuns.h"
#include "app/workspace/ExplorerStore.h"
#include "app/workspace/FileCommands.h"
#include "app/workspace/Notifier.h"
#include "app/workspace/PathListStore.h"
#include "app/workspace/WorkspaceApi.h"
#include "app/workspace/WorkspaceStateStorage.h"
#include "host/config/HostConfig.h"
#include "host/config/PageCapability.h"
#include "host/services/Services.h"
#include "tests/HostTestEnv.h"
#include "tests/workspace/StoreSession.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <benchmark/benchmark.h>

using namespace brivo;
using namespace brivo::workspace;

namespace {

// Runs a task to its end on the benchmark's own thread by turning the event loop, so services that
// answer through events can finish. A failed task becomes an exception, which keeps a failure from
// being timed as a result.
template <class T> void wait(const Task<T>& task)
{
    // WaitForMoreEvents sleeps until an event arrives. The 50 ms tick makes sure one does, so a
    // task that finishes without posting an event is still noticed and the loop cannot sleep on.
    QTimer wake;
    wake.start(50);
    while (!task.isDone())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    if (task.failed())
        throw std::runtime_error(task.errorText());
}

// Members are destroyed in reverse order: the api goes before the bridge it uses, the bridge
// before the window it serves, and the window before the application. Keep this order when adding
// members.
struct Setup {
    QTemporaryDir home;
    std::unique_ptr<QApplication> app;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<host::HostBridge> bridge;
    std::unique_ptr<WorkspaceApi> api;
    QString ws;

    Setup()
    {
        brivo::testing::useTemporaryHome(home.path());
        // Qt picks its platform plugin while QApplication is constructed, so this has to be set
        // before that.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QCoreApplication::setApplicationName("app.brivo");
        // QApplication keeps references to argc and argv, so they must outlive this constructor.
        static int argc = 1;
        static char name[] = "WorkspaceBench";
        static char* argv[] = { name, nullptr };
        app = std::make_unique<QApplication>(argc, argv);
        window = std::make_unique<QWidget>();
        window->setObjectName("main");
        bridge = std::make_unique<host::HostBridge>();
        brivo::testing::serveHost(*bridge, window.get());
        api = std::make_unique<WorkspaceApi>(*bridge);
        ws = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Brivo";
        wait(api->ensureWorkspace(ws));
    }
};

Setup& setup()
{
    static Setup s;
    return s;
}

std::string documentOf(int shapes)
{
    std::string text
        = R"({"type":"Doc","id":"doc","version":1,"children":[{"type":"Page","id":"page","name":"Page","children":[)";
    for (int i = 0; i < shapes; ++i) {
        if (i)
            text += ',';
        // Rows of 400 on a 50 unit grid, so the 40 unit squares never touch. Shape 401 lands at
        // left 50, top 50.
        const int x = (i % 400) * 50, y = (i / 400) * 50;
        text += R"({"type":"Rectangle","id":"r)" + std::to_string(i) + R"(","left":)" + std::to_string(x)
            + R"(,"top":)" + std::to_string(y) + R"(,"width":40,"height":40})";
    }
    text += "]}]}";
    return text;
}

// Initialisers run in declaration order and each member may use only those above it: the stores
// need the storage, and commands needs them all.
struct Commands {
    Setup& s = setup();
    test::StoreSession session { s.ws };
    WorkspaceStateStorage storage { *s.api, [this] { return s.ws; } };
    FavoritesStore favorites { storage };
    RecentsStore recents { storage };
    ExplorerStore explorer { *s.api, favorites, recents };
    LoggingNotifier notifier;
    FileCommands commands { *s.api, explorer, favorites, recents, session, notifier };
    QString file = s.ws + "/Drafts/big.brivo";

    // The stores' last writes run on after the benchmark's loop and reach the storage.
    ~Commands()
    {
        // Members are still alive while the destructor body runs, so pending writes drain before
        // the storage goes.
        while (!storage.idle())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents, 50);
    }

    explicit Commands(int shapes)
    {
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(QByteArray::fromStdString(documentOf(shapes)));
        out.close();
        wait(commands.open(file));
        if (!session.workingFile())
            throw std::runtime_error("the document did not open");
    }
};

void BM_FileSave(benchmark::State& state)
{
    Commands c(int(state.range(0)));
    for (auto _ : state) {
        // The edit sits inside the timed loop, so its cost is part of the save figure.
        c.session.edit();
        wait(c.commands.save());
    }
    state.counters["bytes"] = double(QFileInfo(c.file).size());
}
BENCHMARK(BM_FileSave)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(brivo::bench::iterations(5));

void BM_FileOpen(benchmark::State& state)
{
    Commands c(int(state.range(0)));
    for (auto _ : state)
        wait(c.commands.open(c.file));
}
BENCHMARK(BM_FileOpen)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(brivo::bench::iterations(5));

} // namespace
