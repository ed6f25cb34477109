#pragma once

#include <QString>
#include <functional>

namespace brivo::app {
class CommandManager;
class SettingsStore;
} // namespace brivo::app

namespace brivo::workspace {
class ExplorerStore;
class FavoritesStore;
class Notifier;
class WorkspaceApi;
} // namespace brivo::workspace

namespace brivo::ui {

// Asks the user; calls back with true on OK.
using Confirm = std::function<void(const QString& message, const QString& title, std::function<void(bool)>)>;

// What the folder tree, the sidebar and the file grid act through.
struct FilesContext {
    workspace::ExplorerStore* explorer = nullptr;
    workspace::WorkspaceApi* api = nullptr;
    workspace::FavoritesStore* favorites = nullptr;
    app::CommandManager* commands = nullptr;
    // Dark mode of the thumbnails; none means light.
    app::SettingsStore* settings = nullptr;
    // Success notifications of the grid and the failures of the command manager itself.
    workspace::Notifier* notifier = nullptr;
    std::function<QString()> workspaceDir;
    std::function<QString()> draftsDir;
    Confirm confirm;
};

} // namespace brivo::ui
