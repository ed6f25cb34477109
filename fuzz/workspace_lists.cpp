// The workspace's list files (favorites.json, recents.json) as another program or a
// damaged disk may leave them, read through the real host services: whatever they hold,
// the lists keep only paths inside the workspace, without duplicates, within the limit.
#include "app/workspace/PathListStore.h"
#include "app/workspace/WorkspaceApi.h"
#include "app/workspace/WorkspaceConstants.h"
#include "app/workspace/WorkspaceStateStorage.h"
#include "tests/HostTestEnv.h"

#include <QApplication>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdint>
#include <cstdlib>

using namespace brivo;
using namespace brivo::workspace;

namespace {

struct Setup {
    QTemporaryDir home;
    std::unique_ptr<QApplication> app;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<host::HostBridge> bridge;
    std::unique_ptr<WorkspaceApi> api;
    QString ws;

    Setup()
    {
        testing::useTemporaryHome(home.path());
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_workspace_lists";
        static char* argv[] = { name, nullptr };
        app = std::make_unique<QApplication>(argc, argv);
        window = std::make_unique<QWidget>();
        bridge = std::make_unique<host::HostBridge>();
        testing::serveHost(*bridge, window.get(), testing::stayingOptions());
        api = std::make_unique<WorkspaceApi>(*bridge);
        ws = home.path() + "/Documents/Brivo";
        QDir().mkpath(ws + "/" + META_FOLDER_NAME);
    }
};

template <class T> void wait(const Task<T>& task)
{
    while (!task.isDone())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents, 50);
}

void check(const PathListStore& list, const QString& ws, int limit)
{
    if (limit > 0 && list.files().size() > limit)
        std::abort();
    if (QSet<QString>(list.files().begin(), list.files().end()).size() != list.files().size())
        std::abort();
    for (const QString& path : list.files())
        if (!path.startsWith(ws + "/"))
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Setup s;
    // "$WS" stands for the workspace folder, whose name changes from run to run.
    QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    text.replace("$WS", s.ws.toUtf8());
    for (const char* name : { "favorites.json", "recents.json" }) {
        QFile file(s.ws + "/" + META_FOLDER_NAME + "/" + name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(text);
    }
    WorkspaceStateStorage storage(*s.api, [] { return s.ws; });
    FavoritesStore favorites(storage);
    RecentsStore recents(storage);
    const Task<bool> a = favorites.reload();
    const Task<bool> b = recents.reload();
    wait(a);
    wait(b);
    check(favorites, s.ws, 0);
    check(recents, s.ws, MAX_RECENT_FILES);
    // Writes queue up behind one another: this one ends after any the reads started.
    wait(storage.setItem(QStringLiteral("fuzz-probe.json"), "{}"));
    return 0;
}
