/*
 * Creates the services, hands ownership of each to the bridge and ties together those that share
 * state. Parts given in the options replace the defaults one by one, so a caller can swap just the
 * exit function and keep the rest. One FsScope goes to the dialog, file and image services, and
 * one EventHub to the window and event services.
 */
#include "host/services/Services.h"

#include "host/WindowState.h"
#include "host/services/AppService.h"
#include "host/services/Channels.h"
#include "host/services/ClipboardService.h"
#include "host/services/DialogService.h"
#include "host/services/EventHub.h"
#include "host/services/EventService.h"
#include "host/services/FsScope.h"
#include "host/services/FsService.h"
#include "host/services/ImageService.h"
#include "host/services/MenuService.h"
#include "host/services/OpenerService.h"
#include "host/services/OsService.h"
#include "host/services/PathService.h"
#include "host/services/ProcessService.h"
#include "host/services/ResourcesService.h"
#include "host/services/ServiceSupport.h"
#include "host/services/ShellService.h"
#include "host/services/UnavailableService.h"
#include "host/services/UpdaterService.h"
#include "host/services/WindowService.h"

namespace brivo::host {

void registerHostServices(
    HostBridge& bridge, const AppContext& context, QWidget* mainWindow, ServiceOptions options)
{
    // Settled before the services are made, as three of them must get the same object; with
    // separate scopes, a change made through one would not reach the others.
    std::shared_ptr<FsScope> scope = options.scope;
    if (!scope)
        scope = std::make_shared<FsScope>(toQString(context.package.name));
    // The system's functions are the base, and each one given overwrites just its own slot.
    ProcessService::Actions process = ProcessService::systemActions();
    if (options.exit)
        process.exit = options.exit;
    if (options.startAgain)
        process.startAgain = options.startAgain;
    // A caller that emits events itself must pass its own hub in, as one made here is not handed
    // back.
    std::shared_ptr<EventHub> hub = options.hub ? options.hub : std::make_shared<EventHub>();
    bridge.registerService(std::make_unique<ClipboardService>());
    bridge.registerService(std::make_unique<ShellService>());
    auto updater = std::make_unique<UpdaterService>(context);
    // The sink must be set before the move below, which leaves `updater` empty. It captures
    // nothing, so it does not depend on how long this function's locals live.
    updater->setEventSink([](int channel, const Json& event) { Channels::send(channel, event); });
    bridge.registerService(std::move(updater));
    bridge.registerService(std::make_unique<DialogService>(scope, mainWindow));
    bridge.registerService(std::make_unique<FsService>(scope));
    // A given service is moved out of `options`, which works because that parameter is taken by
    // value. Either way exactly one window-state service is registered at this place in the order.
    if (options.windowState)
        bridge.registerService(std::move(options.windowState));
    else
        bridge.registerService(std::make_unique<WindowStateService>(mainWindow));
    bridge.registerService(std::make_unique<OsService>());
    bridge.registerService(std::make_unique<OpenerService>());
    bridge.registerService(std::make_unique<ProcessService>(process));
    bridge.registerService(std::make_unique<PathService>());
    bridge.registerService(std::make_unique<WindowService>(mainWindow, hub));
    bridge.registerService(std::make_unique<EventService>(hub));
    bridge.registerService(std::make_unique<ImageService>(scope));
    bridge.registerService(std::make_unique<AppService>(context));
    bridge.registerService(std::make_unique<ResourcesService>());
    bridge.registerService(std::make_unique<MenuService>());
    bridge.registerService(std::make_unique<UnavailableService>("tray"));
    bridge.registerService(std::make_unique<UnavailableService>("webview"));
}

} // namespace brivo::host
