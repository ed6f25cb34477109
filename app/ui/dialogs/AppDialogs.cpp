/*
 * Creates the window's dialogs on demand and supplies the callbacks that connect them to the app.
 * The constructor registers one store condition and one build method per dialog; buildWhenOpened
 * runs the build method at once or on the first change that meets the condition. After that the
 * dialog talks to its store directly, and this object only keeps a guarded pointer to it.
 */
#include "app/ui/dialogs/AppDialogs.h"

#include "app/core/App.h"
#include "app/core/CoreStores.h"
#include "app/core/keymap/AppKeymapManager.h"
#include "app/ui/notifications/AppToaster.h"
#include "engine/editor/Editor.h"
#include "host/HostBridge.h"

#include <memory>

namespace brivo::ui {

AppDialogs* AppDialogs::install(app::App& app, QWidget* window, AppToaster* toaster)
{
    return new AppDialogs(app, window, toaster);
}

AppDialogs::AppDialogs(app::App& app, QWidget* window, AppToaster* toaster)
    : QObject(window)
    , m_app(app)
    , m_window(window)
    , m_toaster(toaster)
{
    // The conditions below and the dialogs' callbacks refer to the app and its stores, so the app
    // must outlive them.
    app::CoreStores& stores = app.stores();
    buildWhenOpened(
        stores.appState, [&stores] { return stores.appState.showSettings(); }, [this] { buildSettings(); });
    buildWhenOpened(
        stores.aboutDialog, [&stores] { return stores.aboutDialog.isOpen(); }, [this] { buildAbout(); });
    buildWhenOpened(
        stores.shortcutsDialog, [&stores] { return stores.shortcutsDialog.isOpen(); },
        [this] { buildShortcuts(); });
    buildWhenOpened(
        stores.exportImageDialog, [&stores] { return stores.exportImageDialog.isOpen(); },
        [this] { buildExportImage(); });
}

// The connection handle sits in shared storage because the lambda is created before connect
// returns the handle it later needs. Changes that leave isOpen false keep the watch in place.
void AppDialogs::buildWhenOpened(
    app::PersistedStore& store, std::function<bool()> isOpen, std::function<void()> build)
{
    if (isOpen()) {
        build();
        return;
    }
    // The built dialog reads its store itself and opens at once; this watch has done its work.
    auto watch = std::make_shared<QMetaObject::Connection>();
    *watch = connect(&store, &app::PersistedStore::changed, this, [watch, isOpen, build] {
        if (!isOpen())
            return;
        // Disconnecting before building means that a change emitted during the build cannot create
        // a second dialog.
        QObject::disconnect(*watch);
        build();
    });
}

void AppDialogs::buildSettings()
{
    app::App& app = m_app;
    app::CoreStores& stores = app.stores();
    m_settings = new SettingsDialog(
        m_window, stores.appState, stores.settings,
        [&app](const Json& options, std::function<void(const Json&)> done) {
            // done runs only for a successful reply; a failed one is logged and the dialog hears
            // nothing.
            app.bridge().invoke(
                "plugin:dialog|open", { { "options", options } }, [done](host::HostReply reply) {
                    if (!reply.ok) {
                        qCritical().noquote() << "Failed to open the folder picker:"
                                              << QString::fromStdString(reply.value.dump());
                        return;
                    }
                    done(reply.value);
                });
        },
        [&app](std::function<void(std::optional<QString>)> done) {
            // The settings dialog gets an empty optional for success and the error text for
            // failure, the same convention the export commands use.
            app.setupWorkspace([done](app::Outcome outcome) {
                done(
                    outcome.ok() ? std::nullopt : std::optional(QString::fromStdString(outcome.errorText())));
            });
        });
}

void AppDialogs::buildAbout()
{
    app::App& app = m_app;
    m_about = new AboutDialog(m_window, app.stores().aboutDialog,
        [&app](const QString& url) { app.openExternalLink(url.toStdString()); });
}

void AppDialogs::buildShortcuts()
{
    app::App& app = m_app;
    app::CoreStores& stores = app.stores();
    m_shortcuts = new KeyboardShortcutsDialog(
        m_window, stores.shortcutsDialog,
        [&stores](const std::string& id) {
            // An id without a label yields an empty string.
            return QString::fromStdString(stores.formattedKeys.label(id).value_or(""));
        },
        [&app](const std::string& word) {
            // The keymaps are looked up at each call, so a word formatted before they exist gives
            // an empty string.
            return app.keymaps ? QString::fromStdString(app.keymaps->formatKeyDescriptor(word)) : QString();
        });
}

void AppDialogs::buildExportImage()
{
    app::App& app = m_app;
    app::CoreStores& stores = app.stores();
    ExportImageDialog::Deps deps;
    deps.execute = ExportImageDialog::commandRunner(app.commands);
    // The selection is read when a command's arguments are built, not when the dialog is. Without
    // an editor the list is empty.
    deps.selectedShapeIds = [&app] {
        std::vector<std::string> ids;
        if (app.editor)
            for (const auto& shape : app.editor->selection.getShapes())
                ids.push_back(shape->id);
        return ids;
    };
    // Copied into the callback as a guarded pointer, so an error that arrives after the toaster is
    // gone is dropped instead of reaching a deleted object.
    QPointer<AppToaster> notifications = m_toaster;
    deps.notifyError = [notifications](const QString& text) {
        if (notifications)
            notifications->error(text);
    };
    m_exportImage
        = new ExportImageDialog(m_window, stores.exportImageDialog, stores.settings, std::move(deps));
}

} // namespace brivo::ui
