/*
 * Registers the help commands: two show their dialogs through the stores and end at once, while
 * the developer tools are opened by the host, so that command ends only with the host's reply.
 */
#include "app/core/App.h"
#include "app/core/CoreStores.h"
#include "app/core/commands/Commands.h"
#include "host/HostBridge.h"

namespace brivo::app {

void registerHelpCommands(App& app)
{
    CommandManager& commands = app.commands;
    commands.registerSync("help:about", "Show about dialog", {}, [&app](const Json&) {
        app.stores().aboutDialog.show(true);
        return Json();
    });
    commands.registerSync("help:keyboard-shortcuts", "Show keyboard shortcuts", {}, [&app](const Json&) {
        app.stores().shortcutsDialog.show(true);
        return Json();
    });
    commands.registerCommand("help:open-dev-tools", "Open dev tools", {}, [&app](const Json&, Done done) {
        app.bridge().invoke("open_devtools", Json::object(), [done](host::HostReply reply) {
            // The reply's value is dropped; callers get only success or the error text.
            done(reply.ok ? Outcome::resolve() : Outcome::reject(reply.errorText()));
        });
    });
}

} // namespace brivo::app
