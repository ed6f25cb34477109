/*
 * Builds the application context from values fixed in the code and by build settings, and throws
 * instead of returning it when a check fails. createContext() uses the factory set by
 * setContextFactory() if there is one, and otherwise buildContext(). That takes
 * defaultHostConfig(), checks the window labels, update endpoint, key and version, and adds the
 * page capability, resources and icon. The factory slot is the only state here that changes after
 * it is set up, and it is read and written under factoryMutex.
 */
#include "host/config/HostConfig.h"

#include "host/config/DefaultWindowIcon.h"
#include "host/config/PageCapability.h"
#include "host/config/ResourceTable.h"

#include <QUrl>
#include <mutex>
#include <regex>
#include <stdexcept>

namespace brivo::host {
namespace {

std::mutex factoryMutex;
// Callers must hold factoryMutex while they use the returned reference.
ContextFactory& factorySlot()
{
    static ContextFactory factory;
    return factory;
}

struct SemVer {
    int major = 0, minor = 0, patch = 0;
};

// major.minor.patch with optional "-pre" and "+build"; no leading zeros.
SemVer parseVersion(const std::string& text)
{
    // Each number has at most nine digits, so the largest, 999999999, fits an int and std::stoi
    // cannot overflow. "1.02.3" is refused for its leading zero.
    static const std::regex form(R"(^(0|[1-9]\d{0,8})\.(0|[1-9]\d{0,8})\.(0|[1-9]\d{0,8}))"
                                 R"((-[0-9A-Za-z.-]+)?(\+[0-9A-Za-z.-]+)?$)");
    std::smatch m;
    if (!std::regex_match(text, m, form))
        throw std::runtime_error("invalid version \"" + text + "\"");
    return { std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]) };
}

void checkEndpoint(const std::string& address)
{
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != "https" || url.host().isEmpty()
        || url.path() != "/releases/latest.json" || url.hasQuery() || url.hasFragment())
        throw std::runtime_error("invalid update endpoint \"" + address + "\"");
}

// The length is tested first and the pattern second; the pattern alone would accept an empty key
// or one cut short.
void checkPubkey(const std::string& key)
{
    static const std::regex base64("^[A-Za-z0-9+/]*={0,2}$");
    if (key.size() != 152 || !std::regex_match(key, base64))
        throw std::runtime_error("invalid update public key");
}

AppContext buildContext()
{
    AppContext context;
    context.config = defaultHostConfig();
    for (const WindowConfig& window : context.config.windows)
        if (window.label.empty())
            throw std::runtime_error("window without a label");
    // at(0) throws on an empty list, so a configuration without an endpoint also stops the build
    // here.
    checkEndpoint(context.config.updater.endpoints.at(0));
    checkPubkey(context.config.updater.pubkey);

    PackageInfo& package = context.package;
    package.name = context.config.productName;
    package.version = context.config.version;
    const SemVer version = parseVersion(package.version);
    package.major = version.major;
    package.minor = version.minor;
    package.patch = version.patch;
    package.authors = "you";
    package.description = "Draw ideas.";

    context.capability = std::make_shared<const PageCapability>();
    // The embedded table lives as long as the program; the context only shares it.
    context.resources
        = std::shared_ptr<const ResourceTable>(&ResourceTable::embedded(), [](const ResourceTable*) {});
    // The span only refers to the icon's bytes; the context takes its own copy.
    const auto icon = defaultWindowIconRgba();
    context.defaultWindowIcon.assign(icon.begin(), icon.end());
    return context;
}

} // namespace

std::string defaultUpdateEndpoint()
{
    return BRIVO_UPDATE_ENDPOINT;
}
std::string defaultUpdatePubkey()
{
    return BRIVO_UPDATE_PUBKEY;
}

HostConfig defaultHostConfig()
{
    HostConfig config;
    config.productName = "Brivo";
    config.version = "0.2.3";
    config.identifier = "app.brivo";
    WindowConfig main;
    main.label = "main";
    main.title = "";
    config.windows = { main };
    config.contentSecurityPolicy.reset();
    config.freezePrototype = false;
    config.trayIcon = false;
    config.frontendDist = "../dist";
    config.bundleIcons = { "icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
        "icons/icon.ico" };
    config.updater.endpoints = { defaultUpdateEndpoint() };
    config.updater.pubkey = defaultUpdatePubkey();
    config.fsRequireLiteralLeadingDot = false;
    config.plugins = Json::object();
    // Repeats the typed updater fields in the JSON form the services read. It copies their values,
    // so they must be set before this point, and a later change to one form doesn't reach the
    // other.
    config.plugins["updater"]
        = Json { { "endpoints", config.updater.endpoints }, { "pubkey", config.updater.pubkey } };
    config.plugins["fs"] = Json { { "requireLiteralLeadingDot", config.fsRequireLiteralLeadingDot } };
    return config;
}

void setContextFactory(ContextFactory factory)
{
    std::lock_guard lock(factoryMutex);
    factorySlot() = std::move(factory);
}

AppContext createContext()
{
    ContextFactory factory;
    {
        // The factory is copied under the lock but called after its release, so a slow factory
        // blocks nobody and one that calls setContextFactory() doesn't deadlock.
        std::lock_guard lock(factoryMutex);
        factory = factorySlot();
    }
    return factory ? factory() : buildContext();
}

} // namespace brivo::host
