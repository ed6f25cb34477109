#pragma once

// The start routine: the stores, the one App, its set-up, the update check (not
// waited for) and the screen, in this order.

#include "app/core/App.h"

#include <functional>
#include <memory>

namespace brivo::host {
class HostBridge;
class MainWindow;
struct AppContext;
} // namespace brivo::host

namespace brivo::app {

class CoreStores;

struct StartOptions {
    AppSteps steps;
    // Puts the screen into the window once the set-up has finished.
    std::function<void(App& app, QWidget& window)> renderRoot;
    // Off in tests that run no updater.
    bool checkForUpdates = true;
};

// What the start-up made; lives as long as the window.
struct Started {
    std::unique_ptr<CoreStores> stores;
    std::unique_ptr<App> app;
    ~Started();
};

// Starts the application in `window`. `done` ends when the screen is rendered, or
// with the failure of a set-up step that has no handling of its own.
std::shared_ptr<Started> startApp(
    host::HostBridge& bridge, QWidget* window, StartOptions options, Done done = {});

// The host's content builder for the real program; `makeOptions` gives the
// workspace and screen steps (none: an empty window with the core running).
// The engine's log lines go to Qt's message handler from then on.
void routeEngineLogToQt();

using OptionsFactory = std::function<StartOptions(host::HostBridge& bridge, QWidget& window)>;
std::function<void(host::HostBridge&, host::MainWindow&, const host::AppContext&)> applicationContent(
    OptionsFactory makeOptions = {});

} // namespace brivo::app
