/*
 * Two small state holders built on PersistedStore, each passing it a null storage and a JSON
 * object of starting values. Getters read a field and convert it to a fixed C++ type, and setters
 * pass set() an object with just the one key they change.
 */
#include "app/core/AppStateStore.h"

namespace brivo::app {

namespace {
Json appStateDefaults()
{
    Json state = Json::object();
    state["platform"] = "unknown";
    state["appReady"] = false;
    state["showSettings"] = false;
    return state;
}
} // namespace

AppStateStore::AppStateStore(QObject* parent)
    : PersistedStore(Options { "app-state", nullptr, appStateDefaults(), {} }, parent)
{ }

std::string AppStateStore::platform() const
{
    // The conversion throws if the field holds anything but text, so the starting value has to be
    // a string, not null.
    return field("platform").get<std::string>();
}
bool AppStateStore::appReady() const
{
    return field("appReady").get<bool>();
}
bool AppStateStore::showSettings() const
{
    return field("showSettings").get<bool>();
}

void AppStateStore::setPlatform(const std::string& platform)
{
    set({ { "platform", platform } });
}
void AppStateStore::setAppReady(bool ready)
{
    set({ { "appReady", ready } });
}
void AppStateStore::setShowSettings(bool show)
{
    set({ { "showSettings", show } });
}

DialogStore::DialogStore(QObject* parent)
    : PersistedStore(Options { "dialog", nullptr, Json { { "open", false } }, {} }, parent)
{ }

bool DialogStore::isOpen() const
{
    return field("open").get<bool>();
}
void DialogStore::show(bool visible)
{
    set({ { "open", visible } });
}

} // namespace brivo::app
