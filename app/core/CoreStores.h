#pragma once

// The process-wide stores of the application core, made once before the start-up
// runs (the settings start reading at once) and reached through current().

#include "app/core/AppStateStore.h"
#include "app/core/EditorStore.h"
#include "app/core/FontStore.h"
#include "app/core/HostFileStorage.h"
#include "app/core/PageStorage.h"
#include "app/core/SettingsStore.h"
#include "app/core/keymap/FormattedKeysStore.h"
#include "app/core/menus/MenuStore.h"

#include <QString>

namespace brivo::host {
class HostBridge;
}

namespace brivo::app {

class CoreStores {
public:
    // `appDataFolder` holds the page storage; the settings go through the host.
    CoreStores(host::HostBridge& bridge, const QString& appDataFolder);
    ~CoreStores();
    CoreStores(const CoreStores&) = delete;
    CoreStores& operator=(const CoreStores&) = delete;

    // The live instance; throws when none exists.
    static CoreStores& current();
    static bool exists();

    // The application-data folder of this platform (QStandardPaths, "app.brivo").
    static QString defaultAppDataFolder();

    host::HostBridge& bridge;
    PageStorage pageStorage;
    HostFileStorage appDataStorage;
    SettingsStore settings;
    AppStateStore appState;
    EditorStore editor;
    DialogStore aboutDialog;
    DialogStore shortcutsDialog;
    DialogStore exportImageDialog;
    FontStore fonts;
    MenuStore menus;
    FormattedKeysStore formattedKeys;
};

} // namespace brivo::app
