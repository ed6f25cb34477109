#pragma once

// The composition root of the program: the workspace, the editor pane, the file browser and
// the root of the screen, handed to the application's start-up.

#include "app/core/StartApp.h"

#include <functional>

namespace brivo::ui {

// Runs the application's `appReady` with the editor the pane created. A failure, thrown or
// reported, leaves one console line and nothing else.
void handOverEditor(const std::function<void(app::Done done)>& appReady);

app::StartOptions screenStartOptions(host::HostBridge& bridge, QWidget& window);

// What a test replaces in the composition root.
struct ScreenOptions {
    // The auto-saver's clock in milliseconds since the epoch; the system clock when empty.
    std::function<qint64()> autoSaveClock;
};
app::StartOptions screenStartOptionsWith(host::HostBridge& bridge, QWidget& window, ScreenOptions screen);

} // namespace brivo::ui
