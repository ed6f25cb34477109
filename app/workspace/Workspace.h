#pragma once

// Everything of the workspace that the application holds once: the file
// service, the list stores, the file browser's state, the file commands and
// the auto-saver, built over the host bridge, the open document's session
// and the notification area.

#include "app/workspace/AutoSaver.h"
#include "app/workspace/ExplorerStore.h"
#include "app/workspace/FileCommands.h"
#include "app/workspace/PathListStore.h"
#include "app/workspace/WorkspaceApi.h"
#include "app/workspace/WorkspaceLock.h"
#include "app/workspace/WorkspaceStateStorage.h"

#include <functional>

namespace brivo::workspace {

class Workspace {
public:
    Workspace(host::HostBridge& bridge, DocumentSession& session, Notifier& notifier,
        KeyValueStorage pageStorage = {}, AutoSaver::Clock clock = {});

    // The workspace's set-up: its folders, then the recent files, the
    // favourites and the folder tree read again.
    Task<> setup(QString workspaceDir);

    WorkspaceApi api;
    WorkspaceStateStorage storage;
    FavoritesStore favorites;
    RecentsStore recents;
    ExplorerStore explorer;
    FileCommands commands;
    AutoSaver autoSaver;
    WorkspaceLock lock;

private:
    Task<> saveForAutoSaver();
};

} // namespace brivo::workspace
