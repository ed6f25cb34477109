/*
 * Decides which plugin commands a window may call and which addresses may be opened, from the
 * tables in the permissions namespace. The constructor expands those tables into grants keyed by
 * full command name, global scopes keyed by service, and descriptive catalogues. checkCommand()
 * asks grantsFor(), which reads only the grants, so editing a catalogue doesn't change what is
 * allowed. The pattern getters and isOpenerUrlAllowed() read the global scopes, while the shell
 * rule is a fixed expression that uses none of this state.
 */
#include "host/config/PageCapability.h"

#include "host/config/Glob.h"
#include "host/config/PermissionData.h"

#include <QRegularExpression>
#include <QString>

namespace brivo::host {
namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

// Permission identifiers use dashes where commands use underscores: "read_file" becomes
// "read-file". The permission's own command list keeps the original spelling.
std::string kebab(std::string_view command)
{
    std::string out(command);
    for (char& c : out)
        if (c == '_')
            c = '-';
    return out;
}

// Drops the first character, whatever it is, and lowers the rest, so "$HOME" would give "home".
// The folder must not be empty, or substr(1) throws.
std::string folderWord(std::string_view folder)
{
    std::string out;
    for (char c : folder.substr(1))
        out += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return out;
}

std::vector<std::string> strings(const std::vector<std::string_view>& views)
{
    return { views.begin(), views.end() };
}

// The key is copied out first because the permission itself, identifier included, is moved into
// the container by the same call.
void addPermission(PermissionCatalogue& catalogue, Permission permission)
{
    std::string id = permission.identifier;
    catalogue.permissions.emplace(std::move(id), std::move(permission));
}

void addScopePermissions(
    PermissionCatalogue& fs, const std::string& word, const std::vector<std::string_view>& folders)
{
    struct Kind {
        const char* suffix;
        const char* tail; // "" for the folder alone
    };
    const Kind kinds[] = { { "", "/*" }, { "-index", "" }, { "-recursive", "/**" } };
    for (const Kind& kind : kinds) {
        // The allow scope starts as an empty list, not as nullopt, because the loop below appends
        // through it.
        Permission permission { "scope-" + word + kind.suffix, std::nullopt, {}, {}, std::vector<Json> {},
            {} };
        for (std::string_view folder : folders) {
            permission.allowScope->push_back(Json { { "path", std::string(folder) } });
            if (*kind.tail)
                permission.allowScope->push_back(Json { { "path", std::string(folder) + kind.tail } });
        }
        addPermission(fs, std::move(permission));
    }
    // A set has to name its scope permission exactly as built above, so the table's scope part
    // must be empty, "-index" or "-recursive" to find one.
    for (const auto& set : permissions::fsScopeSetKinds()) {
        PermissionSet permissionSet { "allow-" + word + "-" + std::string(set.suffix), "",
            { std::string(set.group), "scope-" + word + std::string(set.scope) } };
        fs.permissionSets.emplace(permissionSet.identifier, permissionSet);
    }
}

// Core gets a default set only. Each other catalogue gets an allow and a deny permission per
// command, and "opener" and "fs" add their scopes on top.
std::map<std::string, PermissionCatalogue> buildCatalogues()
{
    std::map<std::string, PermissionCatalogue> catalogues;
    PermissionCatalogue core { "core", { "default", "", strings(permissions::coreDefaultMembers()) }, {}, {},
        {} };
    catalogues.emplace(core.name, core);

    for (const auto& source : permissions::commandCatalogues()) {
        PermissionCatalogue catalogue { std::string(source.name),
            { "default", "", strings(source.defaultMembers) }, {}, {}, {} };
        for (std::string_view command : source.commands) {
            addPermission(
                catalogue, { "allow-" + kebab(command), std::nullopt, { std::string(command) }, {}, {}, {} });
            addPermission(
                catalogue, { "deny-" + kebab(command), std::nullopt, {}, { std::string(command) }, {}, {} });
        }
        if (catalogue.name == "opener") {
            Permission urls { std::string(permissions::openerUrlPermission()), std::nullopt, {}, {},
                std::vector<Json> {}, {} };
            for (std::string_view url : permissions::openerGlobalAllow())
                urls.allowScope->push_back(Json { { "url", std::string(url) } });
            addPermission(catalogue, std::move(urls));
        }
        if (catalogue.name == "fs") {
            for (const auto& group : permissions::fsCommandGroups())
                addPermission(catalogue,
                    { std::string(group.identifier), std::nullopt, strings(group.commands), {}, {}, {} });
            for (std::string_view folder : permissions::fsBaseFolders())
                addScopePermissions(catalogue, folderWord(folder), { folder });
            // Unlike the base folders, which each get a word of their own, these folders share the
            // word "app", so one permission covers them all.
            addScopePermissions(catalogue, "app", permissions::fsAppFolders());
            for (std::string_view id : permissions::fsOtherPermissions())
                addPermission(catalogue, { std::string(id), std::nullopt, {}, {}, {}, {} });
            PermissionSet deny { "deny-default", "", strings(permissions::fsDenyDefaultMembers()) };
            catalogue.permissionSets.emplace(deny.identifier, deny);
        }
        // emplace keeps the first entry, so a second source of the same name, or one called
        // "core", would be dropped without notice.
        catalogues.emplace(catalogue.name, std::move(catalogue));
    }
    return catalogues;
}

} // namespace

// Counts allow and deny entries together; an absent scope and an empty one both add nothing.
std::size_t PermissionCatalogue::scopeEntryCount() const
{
    std::size_t count = 0;
    for (const auto& [id, permission] : permissions) {
        if (permission.allowScope)
            count += permission.allowScope->size();
        if (permission.denyScope)
            count += permission.denyScope->size();
    }
    return count;
}

PageCapability::PageCapability()
{
    CommandGrant grant;
    grant.local = true;
    for (std::string_view window : permissions::grantWindows()) {
        // A bad window pattern throws here, at construction. Left unchecked, globMatch() would
        // treat it as a mismatch and the grant would never apply.
        validateGlob(window);
        grant.windows.emplace_back(window);
    }
    for (const auto& row : permissions::grantRows()) {
        for (std::string_view command : row.commands) {
            // Builds the key in the form "plugin:service|command", which is the spelling callers
            // must pass to checkCommand().
            auto& grants = m_allowed[std::string(kPluginPrefix) + std::string(row.service) + "|"
                + std::string(command)];
            // Stores one equal copy per counted grant, so a row with grantCount 2 makes
            // grantsFor() return two pointers. A count of 0 leaves an empty list, which refuses
            // the command.
            grants.insert(grants.end(), std::size_t(row.grantCount), grant);
        }
    }
    ServiceScope fs;
    // Only the allow list is filled, for this service and for the opener below.
    for (std::string_view path : permissions::fsGlobalAllow())
        fs.allow.push_back(Json { { "path", std::string(path) } });
    m_globalScopes.emplace("fs", std::move(fs));
    ServiceScope opener;
    for (std::string_view url : permissions::openerGlobalAllow())
        opener.allow.push_back(Json { { "url", std::string(url) } });
    m_globalScopes.emplace("opener", std::move(opener));
    m_catalogues = buildCatalogues();
}

std::string PageCapability::refusalText(const std::string& fullName)
{
    return "Command " + fullName + " not allowed by ACL";
}

// Returns pointers into m_allowed, which stay usable only while this object lives. A grant applies
// when its local flag equals the caller's and at least one of its window patterns matches.
std::vector<const CommandGrant*> PageCapability::grantsFor(
    std::string_view window, std::string_view fullName, bool local) const
{
    auto applies = [&](const CommandGrant& grant) {
        if (grant.local != local)
            return false;
        for (const std::string& pattern : grant.windows)
            if (globMatch(pattern, window))
                return true;
        return false;
    };
    std::vector<const CommandGrant*> result;
    const std::string name(fullName);
    // Denials come first and win outright: one that applies empties the result, however many
    // grants would allow the command.
    if (auto denied = m_denied.find(name); denied != m_denied.end())
        for (const CommandGrant& grant : denied->second)
            if (applies(grant))
                return {};
    if (auto allowed = m_allowed.find(name); allowed != m_allowed.end())
        for (const CommandGrant& grant : allowed->second)
            if (applies(grant))
                result.push_back(&grant);
    return result;
}

// An empty string means the command may run; otherwise the text is the refusal. Names without the
// "plugin:" prefix are not looked up at all and get the empty string.
std::string PageCapability::checkCommand(const std::string& window, const std::string& fullName) const
{
    if (!fullName.starts_with(kPluginPrefix))
        return {};
    return grantsFor(window, fullName).empty() ? refusalText(fullName) : std::string();
}

// Returns null for a service without a global scope, which the callers below turn into an empty
// list or a refusal.
const ServiceScope* PageCapability::globalScope(std::string_view service) const
{
    auto it = m_globalScopes.find(std::string(service));
    return it == m_globalScopes.end() ? nullptr : &it->second;
}

namespace {
// Entries that lack the field or hold something other than a string there are skipped, so the
// result can be shorter than the input.
std::vector<std::string> fieldOf(const std::vector<Json>& entries, const char* field)
{
    std::vector<std::string> out;
    for (const Json& entry : entries)
        if (entry.contains(field) && entry[field].is_string())
            out.push_back(entry[field].get<std::string>());
    return out;
}
} // namespace

std::vector<std::string> PageCapability::fsAllowPatterns() const
{
    const ServiceScope* scope = globalScope("fs");
    return scope ? fieldOf(scope->allow, "path") : std::vector<std::string> {};
}

std::vector<std::string> PageCapability::fsDenyPatterns() const
{
    const ServiceScope* scope = globalScope("fs");
    return scope ? fieldOf(scope->deny, "path") : std::vector<std::string> {};
}

std::vector<std::string> PageCapability::openerAllowPatterns() const
{
    const ServiceScope* scope = globalScope("opener");
    return scope ? fieldOf(scope->allow, "url") : std::vector<std::string> {};
}

// Deny patterns are tried before allow patterns, and an address that matches neither is refused.
// The default glob options apply, so case counts and "*" also runs across "/", which lets one star
// cover a whole path.
bool PageCapability::isOpenerUrlAllowed(std::string_view url) const
{
    const ServiceScope* scope = globalScope("opener");
    if (!scope)
        return false;
    for (const std::string& pattern : fieldOf(scope->deny, "url"))
        if (globMatch(pattern, url))
            return false;
    for (const std::string& pattern : fieldOf(scope->allow, "url"))
        if (globMatch(pattern, url))
            return true;
    return false;
}

const char* PageCapability::shellOpenPattern()
{
    // After the prefix there must be a word character and at least one more: "tel:1" fails,
    // "tel:12" passes.
    return R"(^(mailto:|tel:|https?://)\w.+)";
}

bool PageCapability::isShellOpenAllowed(const std::string& address)
{
    // Compiled once, on first use. The Unicode option lets \w take letters beyond ASCII, so an
    // address may start with one after its prefix.
    static const QRegularExpression rule(
        QString::fromLatin1(shellOpenPattern()), QRegularExpression::UseUnicodePropertiesOption);
    return rule.match(QString::fromStdString(address)).hasMatch();
}

} // namespace brivo::host
