/*
 * Builds the application's stores together and publishes the instance through a file-level pointer
 * that current() and exists() read.
 */
#include "app/core/CoreStores.h"

#include <QStandardPaths>
#include <stdexcept>

namespace brivo::app {

namespace {
CoreStores* g_current = nullptr;
}

// Members are built in the header's order, not this list's, so each storage must stay declared
// above the store that takes its address.
CoreStores::CoreStores(host::HostBridge& bridge, const QString& appDataFolder)
    : bridge(bridge)
    , pageStorage(appDataFolder)
    , appDataStorage(HostFileStorage::appData(bridge))
    , settings(&appDataStorage)
    , editor(&pageStorage)
{
    g_current = this;
}

CoreStores::~CoreStores()
{
    if (g_current == this)
        g_current = nullptr;
}

CoreStores& CoreStores::current()
{
    if (!g_current)
        throw std::logic_error("The application stores are not made yet");
    return *g_current;
}

bool CoreStores::exists()
{
    return g_current != nullptr;
}

QString CoreStores::defaultAppDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

} // namespace brivo::app
