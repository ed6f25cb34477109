#pragma once

// The host's configuration, built once by createContext() and read-only after.
// Shared contract between host/config and host/: fields may be added, not renamed.

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace brivo::host {

using Json = nlohmann::ordered_json;

class ResourceTable;
class PageCapability;

struct WindowConfig {
    std::string label = "main";
    bool create = true;
    std::string url = "index.html";
    bool dragDropEnabled = false;
    bool center = false;
    std::optional<double> x;
    std::optional<double> y;
    double width = 800;
    double height = 600;
    std::optional<double> minWidth = 600;
    std::optional<double> minHeight = 480;
    std::optional<double> maxWidth;
    std::optional<double> maxHeight;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    std::string title;
    bool fullscreen = false;
    bool focus = true;
    bool focusable = true;
    bool transparent = true;
    bool maximized = false;
    bool visible = true;
    bool decorations = false;
    bool alwaysOnBottom = false;
    bool alwaysOnTop = false;
    bool visibleOnAllWorkspaces = false;
    bool contentProtected = false;
    bool skipTaskbar = false;
    bool shadow = true;
    bool incognito = false;
    bool zoomHotkeysEnabled = false;
};

struct UpdaterSettings {
    std::vector<std::string> endpoints; // exactly one HTTPS address ending in "/releases/latest.json"
    std::string pubkey; // Base64 of the two-line minisign public key, 152 characters
};

struct HostConfig {
    std::string productName = "Brivo";
    std::string version = "0.2.3";
    std::string identifier = "app.brivo";
    std::vector<WindowConfig> windows;
    UpdaterSettings updater;
    bool fsRequireLiteralLeadingDot = false;
    Json plugins; // {"updater": {...}, "fs": {...}} as the services read them

    // Inert for a native program; kept so the record reads as built.
    std::optional<std::string> contentSecurityPolicy; // none
    bool freezePrototype = false;
    bool trayIcon = false;
    std::string frontendDist = "../dist";
    std::vector<std::string> bundleIcons; // "icons/32x32.png", ...
};

struct PackageInfo {
    std::string name = "Brivo";
    std::string version = "0.2.3";
    int major = 0, minor = 2, patch = 3;
    std::string authors = "you";
    std::string description;
};

struct AppContext {
    HostConfig config;
    PackageInfo package;
    std::vector<std::uint8_t> defaultWindowIcon; // 32 x 32 RGBA
    std::shared_ptr<const PageCapability> capability;
    std::shared_ptr<const ResourceTable> resources;
};

// Builds the context; throws on an internal fault (the host then exits with 101).
AppContext createContext();

// The built-in record alone, without the capability and the resources.
HostConfig defaultHostConfig();

// Test seam: while a factory is set, createContext() returns what it returns (or
// throws what it throws), so the host's failure path (one line on stderr, exit
// code 101) can be forced. Set it before the context thread starts; pass an empty
// function to restore the built-in context.
using ContextFactory = std::function<AppContext()>;
void setContextFactory(ContextFactory factory);

// The build settings behind plugins["updater"].
std::string defaultUpdateEndpoint();
std::string defaultUpdatePubkey();

} // namespace brivo::host
