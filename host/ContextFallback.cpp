#include "host/config/HostConfig.h"

#ifdef BRIVO_CONTEXT_FALLBACK
namespace brivo::host {

// Stands in until the configuration library builds the real context.
AppContext createContext()
{
    AppContext context;
    context.config.windows.push_back(WindowConfig {});
    return context;
}

} // namespace brivo::host
#endif
