/*
 * Starts the host with createContext as its context factory and the caller's content builder.
 */
#include "host/HostApp.h"
#include "host/config/HostConfig.h"

namespace brivo::host {

int app_main(int argc, char** argv, ContentBuilder buildContent)
{
    return run(argc, argv, RunOptions { &createContext, std::move(buildContent) });
}

} // namespace brivo::host
