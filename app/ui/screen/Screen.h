#pragma once

// The composition root of the program: the workspace, the editor pane, the file browser and
// the root of the screen, handed to the application's start-up.

#include "app/core/StartApp.h"

namespace brivo::ui {

app::StartOptions screenStartOptions(host::HostBridge& bridge, QWidget& window);

} // namespace brivo::ui
