#pragma once

#include "app/ui/kit/Dialog.h"
#include "engine/model/core.h"

#include <functional>
#include <optional>

class QLabel;

namespace brivo::app {
class AppStateStore;
class SettingsStore;
} // namespace brivo::app

namespace brivo::ui {

namespace kit {
class Button;
}

// The settings dialog: open while `showSettings` is true; its one page "General" holds
// the workspace folder, chosen through the host's folder picker.
class SettingsDialog : public kit::Dialog {
    Q_OBJECT
public:
    // The host dialog service's "open": answers with the chosen path or null.
    using FolderPicker
        = std::function<void(const Json& options, std::function<void(const Json& answer)> done)>;
    // Sets the workspace up for the stored folder; reports an error text on failure.
    using WorkspaceSetup = std::function<void(std::function<void(std::optional<QString> error)> done)>;

    SettingsDialog(QWidget* window, app::AppStateStore& appState, app::SettingsStore& settings,
        FolderPicker picker, WorkspaceSetup setup);

    // "Select Folder" pressed.
    void chooseFolder();

    QLabel* folderDescription() const { return m_description; }
    QLabel* errorLabel() const { return m_error; }
    kit::Button* selectFolderButton() const { return m_select; }

private:
    void refresh();

    app::AppStateStore& m_appState;
    app::SettingsStore& m_settings;
    FolderPicker m_picker;
    WorkspaceSetup m_setup;
    QLabel* m_description;
    QLabel* m_error;
    kit::Button* m_select;
    bool m_busy = false;
};

} // namespace brivo::ui
