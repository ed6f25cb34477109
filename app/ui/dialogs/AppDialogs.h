#pragma once

#include "app/ui/dialogs/AboutDialog.h"
#include "app/ui/dialogs/ExportImageDialog.h"
#include "app/ui/dialogs/KeyboardShortcutsDialog.h"
#include "app/ui/dialogs/SettingsDialog.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace brivo::app {
class App;
class PersistedStore;
} // namespace brivo::app

namespace brivo::ui {

class AppToaster;

// The four dialogs of the window, wired to the application: stores, host dialog and shell
// services, key labels and the export commands. Each is built the first time its store asks
// for it to open, as the user first meets it, and from then on follows its store as before; a
// start builds none of them.
class AppDialogs : public QObject {
    Q_OBJECT
public:
    // The dialogs become children of `window`; `toaster` shows the export failures. The holder
    // lives as long as `window`.
    static AppDialogs* install(app::App& app, QWidget* window, AppToaster* toaster);

    // Null until first opened.
    SettingsDialog* settings() const { return m_settings; }
    AboutDialog* about() const { return m_about; }
    KeyboardShortcutsDialog* shortcuts() const { return m_shortcuts; }
    ExportImageDialog* exportImage() const { return m_exportImage; }

private:
    AppDialogs(app::App& app, QWidget* window, AppToaster* toaster);
    // Builds the dialog with `build` once `isOpen` says so, now or at a later change of `store`.
    void buildWhenOpened(
        app::PersistedStore& store, std::function<bool()> isOpen, std::function<void()> build);

    void buildSettings();
    void buildAbout();
    void buildShortcuts();
    void buildExportImage();

    app::App& m_app;
    QWidget* m_window;
    QPointer<AppToaster> m_toaster;
    QPointer<SettingsDialog> m_settings;
    QPointer<AboutDialog> m_about;
    QPointer<KeyboardShortcutsDialog> m_shortcuts;
    QPointer<ExportImageDialog> m_exportImage;
};

} // namespace brivo::ui
