#pragma once

// The permission tables as data; PageCapability turns them into its maps.

#include <string_view>
#include <vector>

namespace brivo::host::permissions {

// Commands of one service granted to the window "main" by `grantCount` permissions each.
struct GrantRow {
    std::string_view service;
    int grantCount;
    std::vector<std::string_view> commands;
};

// A catalogue whose permissions are the allow/deny pair of each command it offers.
struct CommandCatalogue {
    std::string_view name;
    std::vector<std::string_view> commands; // every command the service offers
    std::vector<std::string_view> defaultMembers; // permission identifiers of the default set
};

// A permission for a group of file-system commands.
struct CommandGroup {
    std::string_view identifier;
    std::vector<std::string_view> commands;
};

// A file-system scope permission set: a command group joined with a folder scope.
struct ScopeSetKind {
    std::string_view suffix; // "read-recursive" gives "allow-<folder>-read-recursive"
    std::string_view group;
    std::string_view scope; // "", "-index" or "-recursive"
};

const std::vector<GrantRow>& grantRows();
const std::vector<std::string_view>& fsGlobalAllow();
const std::vector<std::string_view>& openerGlobalAllow();
const std::vector<std::string_view>& grantWindows();

const std::vector<CommandCatalogue>& commandCatalogues(); // every catalogue but "core"
const std::vector<std::string_view>& coreDefaultMembers();

const std::vector<CommandGroup>& fsCommandGroups();
const std::vector<std::string_view>& fsBaseFolders(); // "$APPCACHE", ... (24)
const std::vector<std::string_view>& fsAppFolders(); // the five application folders
const std::vector<ScopeSetKind>& fsScopeSetKinds();
const std::vector<std::string_view>& fsDenyDefaultMembers();
const std::vector<std::string_view>& fsOtherPermissions(); // without commands or scope entries

std::string_view openerUrlPermission();

} // namespace brivo::host::permissions
