#pragma once

class QWidget;

namespace brivo::app {
class App;
}

namespace brivo::ui {

class AboutDialog;
class AppToaster;
class ExportImageDialog;
class KeyboardShortcutsDialog;
class SettingsDialog;

// The four dialogs of the window, mounted once and wired to the application: stores,
// host dialog and shell services, key labels and the export commands.
struct AppDialogs {
    SettingsDialog* settings = nullptr;
    AboutDialog* about = nullptr;
    KeyboardShortcutsDialog* shortcuts = nullptr;
    ExportImageDialog* exportImage = nullptr;

    // The dialogs become children of `window`; `toaster` shows the export failures.
    static AppDialogs install(app::App& app, QWidget* window, AppToaster* toaster);
};

} // namespace brivo::ui
