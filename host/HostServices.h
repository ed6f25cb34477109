#pragma once

#include <array>
#include <string_view>

class QWidget;

namespace brivo::host {

class HostBridge;
struct AppContext;

// The host services in the order they are registered.
inline constexpr std::array<std::string_view, 9> hostServiceOrder = {
    "clipboard-manager",
    "shell",
    "updater",
    "dialog",
    "fs",
    "window-state",
    "os",
    "opener",
    "process",
};

// Registers the nine services in that order, for the window "main".
void registerServices(HostBridge& bridge, const AppContext& context, QWidget* mainWindow);

} // namespace brivo::host
