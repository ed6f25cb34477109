#pragma once

// Registers every host service with the bridge, in the order the application
// relies on: clipboard-manager, shell, updater, dialog, fs, window-state, os,
// opener, process, then path, window, event, image, app, resources, menu,
// tray, webview.

#include "host/HostBridge.h"
#include "host/config/HostConfig.h"

#include <functional>
#include <memory>

class QWidget;

namespace brivo::host {

class EventHub;
class FsScope;

struct ServiceOptions {
    // Shared by the file-system, dialog and image services; made when empty.
    std::shared_ptr<FsScope> scope;
    // The window-state service, registered in its place in the order when given.
    std::unique_ptr<HostService> windowState;
    // How "process" ends and restarts the program; the system's when empty.
    std::function<void(int)> exit;
    std::function<bool()> startAgain;
    // The listeners of named events, shared with whoever else emits them (the quit
    // signals); made when empty.
    std::shared_ptr<EventHub> hub;
};

void registerHostServices(
    HostBridge& bridge, const AppContext& context, QWidget* mainWindow, ServiceOptions options = {});

} // namespace brivo::host
