#include "app/workspace/Workspace.h"

namespace brivo::workspace {

Workspace::Workspace(host::HostBridge& bridge, DocumentSession& session, Notifier& notifier,
    KeyValueStorage pageStorage, AutoSaver::Clock clock)
    : api(bridge)
    , storage(api, [&session] { return session.workspaceDir(); })
    , favorites(storage)
    , recents(storage)
    , explorer(api, favorites, recents, std::move(pageStorage))
    , commands(api, explorer, favorites, recents, session, notifier)
    , autoSaver([this] { return saveForAutoSaver(); }, std::move(clock))
{
    api.setBoundary([&session] { return session.workspaceDir(); });
    // Once a second, as the saver looks for edits to write, the file is looked at
    // for versions other programs wrote.
    QObject::connect(
        &autoSaver.timer(), &QTimer::timeout, &autoSaver, [this] { (void)commands.checkWorkingFile(); });
}

Task<> Workspace::saveForAutoSaver()
{
    // A failed save has told the user; the saver waits for the next edit.
    co_await commands.saveAsCommand();
}

Task<> Workspace::setup(QString workspaceDir)
{
    co_await api.ensureWorkspace(workspaceDir);
    co_await recents.reload();
    co_await favorites.reload();
    co_await explorer.fetchFolders(workspaceDir);
}

} // namespace brivo::workspace
