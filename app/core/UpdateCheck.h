#pragma once

// Once per start: asks the host for a newer version, has it downloaded, verified and
// installed, then offers to restart. Failures are logged and change nothing.

#include "app/core/CommandManager.h"

#include <functional>
#include <string>

namespace brivo::host {
class HostBridge;
}

namespace brivo::app {

using SaveFunction = std::function<void(Done)>;

// `done` ends with true when a restart was asked for, false otherwise; never fails.
void checkForUpdates(
    host::HostBridge& bridge, const std::string& platform, SaveFunction ensureSave, Done done = {});

} // namespace brivo::app
