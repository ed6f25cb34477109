#include "host/HostServices.h"

#include "host/HostBridge.h"
#include "host/WindowState.h"
#include "host/config/HostConfig.h"

#if __has_include("host/services/Services.h")
#include "host/services/Services.h"
#define BRIVO_HAVE_SERVICES 1
#endif

namespace brivo::host {

#ifndef BRIVO_HAVE_SERVICES
namespace {

// Stands in for a service that is not built yet, so the registry already has its final shape.
class PlaceholderService : public HostService {
public:
    // Registered under the real service's name, so a permitted call is told "not available yet"
    // instead of the bridge's "not found".
    explicit PlaceholderService(std::string name)
        : m_name(std::move(name))
    { }

    std::string name() const override { return m_name; }
    void invoke(const std::string&, const Json&, Responder respond) override
    {
        respond(HostReply::reject(m_name + " not available yet"));
    }

private:
    std::string m_name;
};

} // namespace
#endif

void registerServices(HostBridge& bridge, const AppContext& context, QWidget* mainWindow)
{
#ifdef BRIVO_HAVE_SERVICES
    registerHostServices(bridge, context, mainWindow);
#else
    (void)context;
    // The bridge keeps registration order, so this loop decides what serviceNames() returns in
    // this build.
    for (std::string_view name : hostServiceOrder) {
        if (name == "window-state")
            bridge.registerService(std::make_unique<WindowStateService>(mainWindow));
        else
            bridge.registerService(std::make_unique<PlaceholderService>(std::string(name)));
    }
#endif
}

} // namespace brivo::host
