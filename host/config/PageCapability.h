#pragma once

// The page's permissions in resolved form: which service commands the window
// "main" may call, and the global scopes of the file-system and opener services.
// Also carries the services' permission catalogues it was resolved from.

#include <cstddef>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brivo::host {

using Json = nlohmann::ordered_json;

struct CommandGrant {
    bool local = true; // applies only to the embedded page
    std::vector<std::string> windows; // window-label globs
    std::vector<std::string> webviews; // web-view-label globs
    std::optional<std::uint64_t> scope; // key into the per-command scopes
};

// Entries are JSON objects with one text field: {"path": ...} for "fs", {"url": ...} for "opener".
struct ServiceScope {
    std::vector<Json> allow;
    std::vector<Json> deny;
};

struct Permission {
    std::string identifier;
    std::optional<std::string> description;
    std::vector<std::string> allowCommands;
    std::vector<std::string> denyCommands;
    std::optional<std::vector<Json>> allowScope;
    std::optional<std::vector<Json>> denyScope;
};

struct PermissionSet {
    std::string identifier;
    std::string description;
    std::vector<std::string> permissions;
};

struct PermissionCatalogue {
    std::string name; // "fs", "core:window", ...
    PermissionSet defaultSet; // identifier "default"
    std::map<std::string, Permission> permissions;
    std::map<std::string, PermissionSet> permissionSets;
    std::optional<Json> scopeSchema; // absent throughout

    std::size_t scopeEntryCount() const;
};

class PageCapability {
public:
    // The built-in table. Throws when one of its window-label patterns does not parse.
    PageCapability();

    // "" when `fullName` may be called from `window`, else "Command <fullName> not allowed by ACL".
    // Names without the "plugin:" prefix are the host's own commands and are not checked here.
    std::string checkCommand(const std::string& window, const std::string& fullName) const;

    // The grants that let `window` of a local (or remote) page call `fullName`; empty when none.
    std::vector<const CommandGrant*> grantsFor(
        std::string_view window, std::string_view fullName, bool local = true) const;

    const std::map<std::string, std::vector<CommandGrant>>& allowedCommands() const { return m_allowed; }
    const std::map<std::string, std::vector<CommandGrant>>& deniedCommands() const { return m_denied; }
    const std::map<std::uint64_t, ServiceScope>& commandScopes() const { return m_commandScopes; }
    const std::map<std::string, ServiceScope>& globalScopes() const { return m_globalScopes; }
    const std::map<std::string, PermissionCatalogue>& catalogues() const { return m_catalogues; }

    // The global scope of a service ("fs", "opener"), or null.
    const ServiceScope* globalScope(std::string_view service) const;

    // The "path" patterns of the "fs" scope, in order; each may begin with $APPCONFIG,
    // $APPDATA, $APPLOCALDATA, $APPCACHE or $APPLOG, which the fs service resolves.
    std::vector<std::string> fsAllowPatterns() const;
    std::vector<std::string> fsDenyPatterns() const;

    // The opener's "url" patterns, and whether `url` matches one allow entry and no deny entry.
    std::vector<std::string> openerAllowPatterns() const;
    bool isOpenerUrlAllowed(std::string_view url) const;

    // The shell service's built-in rule for "open": "mailto:", "tel:", "http://" or
    // "https://", a word character (Unicode), and at least one more character.
    static bool isShellOpenAllowed(const std::string& address);
    static const char* shellOpenPattern();

    static std::string refusalText(const std::string& fullName);

private:
    std::map<std::string, std::vector<CommandGrant>> m_allowed;
    std::map<std::string, std::vector<CommandGrant>> m_denied;
    std::map<std::uint64_t, ServiceScope> m_commandScopes;
    std::map<std::string, ServiceScope> m_globalScopes;
    std::map<std::string, PermissionCatalogue> m_catalogues;
};

using PermissionTable = PageCapability;

} // namespace brivo::host
