#include "app/ui/dialogs/AppDialogs.h"

#include "app/core/App.h"
#include "app/core/CoreStores.h"
#include "app/core/keymap/AppKeymapManager.h"
#include "app/ui/dialogs/AboutDialog.h"
#include "app/ui/dialogs/ExportImageDialog.h"
#include "app/ui/dialogs/KeyboardShortcutsDialog.h"
#include "app/ui/dialogs/SettingsDialog.h"
#include "app/ui/notifications/AppToaster.h"
#include "engine/editor/Editor.h"
#include "host/HostBridge.h"

#include <QPointer>

namespace brivo::ui {

AppDialogs AppDialogs::install(app::App& app, QWidget* window, AppToaster* toaster)
{
    app::CoreStores& stores = app.stores();
    AppDialogs dialogs;
    dialogs.settings = new SettingsDialog(
        window, stores.appState, stores.settings,
        [&app](const Json& options, std::function<void(const Json&)> done) {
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
            app.setupWorkspace([done](app::Outcome outcome) {
                done(
                    outcome.ok() ? std::nullopt : std::optional(QString::fromStdString(outcome.errorText())));
            });
        });
    dialogs.about = new AboutDialog(
        window, stores.aboutDialog, [&app](const QString& url) { app.openExternalLink(url.toStdString()); });
    dialogs.shortcuts = new KeyboardShortcutsDialog(
        window, stores.shortcutsDialog,
        [&stores](const std::string& id) {
            return QString::fromStdString(stores.formattedKeys.label(id).value_or(""));
        },
        [&app](const std::string& word) {
            return app.keymaps ? QString::fromStdString(app.keymaps->formatKeyDescriptor(word)) : QString();
        });
    ExportImageDialog::Deps deps;
    deps.execute = ExportImageDialog::commandRunner(app.commands);
    deps.selectedShapeIds = [&app] {
        std::vector<std::string> ids;
        if (app.editor)
            for (const auto& shape : app.editor->selection.getShapes())
                ids.push_back(shape->id);
        return ids;
    };
    QPointer<AppToaster> notifications(toaster);
    deps.notifyError = [notifications](const QString& text) {
        if (notifications)
            notifications->error(text);
    };
    dialogs.exportImage
        = new ExportImageDialog(window, stores.exportImageDialog, stores.settings, std::move(deps));
    return dialogs;
}

} // namespace brivo::ui
