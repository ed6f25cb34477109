/*
 * Pins the resolved permission table of the embedded page: which plugin commands the window "main"
 * may call, the global path and URL scopes, the address rules for opening links, and the
 * catalogues behind the grants. The tests share one constant table through capability(), so they
 * need no order among themselves. Names of the form "plugin:service|command" are split by
 * serviceOf and commandOf, and kebab turns a command into the spelling of its permission, which
 * lets the last test compare grants with catalogue entries. Many expectations are exact counts, so
 * adding or withdrawing a grant means changing several numbers together.
 */
#include "host/config/PageCapability.h"

#include <gtest/gtest.h>
#include <set>

using namespace brivo::host;

namespace {

const PageCapability& capability()
{
    static const PageCapability table;
    return table;
}

// Takes the text between the seven characters of "plugin:" and the bar: in "plugin:fs|exists" the
// bar is at 9, so two characters from position 7 give "fs". The prefix is not checked here, so
// callers must pass a name that has it.
std::string serviceOf(const std::string& fullName)
{
    const auto bar = fullName.find('|');
    return fullName.substr(7, bar - 7);
}

std::string commandOf(const std::string& fullName)
{
    // Without a bar, find gives npos, npos + 1 wraps to 0 and the whole name comes back.
    return fullName.substr(fullName.find('|') + 1);
}

// Commands are spelled with underscores and permission identifiers with hyphens, so
// "read_text_file" becomes "read-text-file". The parameter is taken by value, so the caller's
// string stays as it was.
std::string kebab(std::string name)
{
    for (char& c : name)
        if (c == '_')
            c = '-';
    return name;
}

// service -> catalogue that describes it
const std::map<std::string, std::string> kCatalogueOf = {
    { "app", "core:app" },
    { "clipboard-manager", "clipboard-manager" },
    { "dialog", "dialog" },
    { "event", "core:event" },
    { "fs", "fs" },
    { "image", "core:image" },
    { "menu", "core:menu" },
    { "opener", "opener" },
    { "os", "os" },
    { "path", "core:path" },
    { "process", "process" },
    { "resources", "core:resources" },
    { "shell", "shell" },
    { "tray", "core:tray" },
    { "updater", "updater" },
    { "webview", "core:webview" },
    { "window", "core:window" },
    { "window-state", "window-state" },
};

} // namespace

TEST(PageCapability, ResolvedTableHasTheGrantedCommandsOfEighteenServices)
{
    const auto& allowed = capability().allowedCommands();
    EXPECT_EQ(allowed.size(), 140u);
    std::map<std::string, int> perService;
    std::size_t twice = 0;
    for (const auto& [name, grants] : allowed) {
        // Stops the test on a name without the prefix, because serviceOf cuts at a fixed position
        // and would count it under a wrong service.
        ASSERT_TRUE(name.starts_with("plugin:")) << name;
        ++perService[serviceOf(name)];
        ASSERT_FALSE(grants.empty()) << name;
        ASSERT_LE(grants.size(), 2u) << name;
        twice += grants.size() == 2;
        for (const CommandGrant& grant : grants) {
            EXPECT_TRUE(grant.local);
            EXPECT_EQ(grant.windows, std::vector<std::string> { "main" });
            EXPECT_TRUE(grant.webviews.empty());
            // A grant carries no scope of its own; the path and URL limits are in globalScopes().
            EXPECT_FALSE(grant.scope);
        }
    }
    const std::map<std::string, int> expected = {
        { "app", 5 },
        { "clipboard-manager", 4 },
        { "dialog", 5 },
        { "event", 4 },
        { "fs", 20 },
        { "image", 5 },
        { "menu", 22 },
        { "opener", 2 },
        { "os", 7 },
        { "path", 8 },
        { "process", 2 },
        { "resources", 1 },
        { "shell", 1 },
        { "tray", 11 },
        { "updater", 4 },
        { "webview", 4 },
        { "window", 32 },
        { "window-state", 3 },
    };
    EXPECT_EQ(perService, expected);
    // Of the 34, 26 belong to the window service, as the last test works out from its default set;
    // the other 8 lie in other services.
    EXPECT_EQ(twice, 34u);
    for (const char* name : { "plugin:fs|exists", "plugin:fs|mkdir", "plugin:fs|read_dir",
             "plugin:shell|open", "plugin:updater|download_and_install", "plugin:window|is_maximized" })
        EXPECT_EQ(allowed.at(name).size(), 2u) << name;
    for (const char* name : { "plugin:window|set_theme", "plugin:window|destroy", "plugin:fs|write_file" })
        EXPECT_EQ(allowed.at(name).size(), 1u) << name;
    EXPECT_TRUE(capability().deniedCommands().empty());
    EXPECT_TRUE(capability().commandScopes().empty());
}

// checkCommand answers with an empty string when a command may run and with the refusal text
// otherwise, so each comparison checks the decision and its wording at once.
TEST(PageCapability, ChecksCommandsOfTheMainWindow)
{
    // Every service command the application sends.
    const char* sent[] = {
        "plugin:path|resolve_directory",
        "plugin:path|join",
        "plugin:path|dirname",
        "plugin:path|extname",
        "plugin:path|basename",
        "plugin:fs|exists",
        "plugin:fs|mkdir",
        "plugin:fs|read_dir",
        "plugin:fs|stat",
        "plugin:fs|read_text_file",
        "plugin:fs|write_text_file",
        "plugin:fs|write_file",
        "plugin:fs|remove",
        "plugin:fs|rename",
        "plugin:dialog|open",
        "plugin:dialog|confirm",
        "plugin:window|start_dragging",
        "plugin:window|toggle_maximize",
        "plugin:window|minimize",
        "plugin:window|set_theme",
        "plugin:window|destroy",
        "plugin:event|listen",
        "plugin:menu|new",
        "plugin:menu|set_as_app_menu",
        "plugin:image|from_bytes",
        "plugin:clipboard-manager|write_image",
        "plugin:shell|open",
        "plugin:process|exit",
        "plugin:process|restart",
        "plugin:updater|check",
        "plugin:updater|download_and_install",
    };
    for (const char* name : sent)
        EXPECT_EQ(capability().checkCommand("main", name), "") << name;

    // Mixes commands that are not granted with malformed names: a trailing space, a service in
    // capitals, an empty command, an empty service and a name without a bar. Names must match
    // exactly; nothing is trimmed or folded.
    const char* refused[] = {
        "plugin:fs|watch",
        "plugin:fs|unwatch",
        "plugin:fs|open",
        "plugin:shell|execute",
        "plugin:shell|spawn",
        "plugin:window|set_title",
        "plugin:window|create",
        "plugin:window|set_size",
        "plugin:opener|open_path",
        "plugin:os|hostname",
        "plugin:clipboard-manager|clear",
        "plugin:webview|create_webview",
        "plugin:fs|read_text_file ",
        "plugin:FS|read_text_file",
        "plugin:fs|",
        "plugin:|read_text_file",
        "plugin:nothing|at_all",
        "plugin:fs",
    };
    for (const char* name : refused)
        EXPECT_EQ(
            capability().checkCommand("main", name), std::string("Command ") + name + " not allowed by ACL")
            << name;

    // Only the window "main" of the embedded page holds grants.
    for (const char* window : { "other", "Main", "main2", "" })
        EXPECT_EQ(capability().checkCommand(window, "plugin:fs|read_text_file"),
            "Command plugin:fs|read_text_file not allowed by ACL")
            << window;
    // The same window and command that pass the check above yield no grants when the third
    // argument is false, so the window's name alone does not decide.
    EXPECT_TRUE(capability().grantsFor("main", "plugin:fs|read_text_file", false).empty());
    EXPECT_EQ(capability().grantsFor("main", "plugin:fs|exists").size(), 2u);

    // The host's own commands are not the table's business.
    for (const char* name : { "get_system_fonts", "open_devtools", "greet", "anything" })
        EXPECT_EQ(capability().checkCommand("main", name), "") << name;
}

TEST(PageCapability, GlobalScopesAreTheFileSystemAndOpenerEntries)
{
    EXPECT_EQ(capability().globalScopes().size(), 2u);
    const std::vector<std::string> fs = {
        "$APPCONFIG",
        "$APPDATA",
        "$APPLOCALDATA",
        "$APPCACHE",
        "$APPLOG",
        "$APPCONFIG",
        "$APPCONFIG/*",
        "$APPDATA",
        "$APPDATA/*",
        "$APPLOCALDATA",
        "$APPLOCALDATA/*",
        "$APPCACHE",
        "$APPCACHE/*",
        "$APPLOG",
        "$APPLOG/*",
        "**/*",
    };
    EXPECT_EQ(capability().fsAllowPatterns(), fs);
    EXPECT_TRUE(capability().fsDenyPatterns().empty());
    const ServiceScope* fsScope = capability().globalScope("fs");
    ASSERT_TRUE(fsScope);
    EXPECT_EQ(fsScope->allow.front().dump(), R"({"path":"$APPCONFIG"})");
    EXPECT_EQ(capability().openerAllowPatterns(),
        (std::vector<std::string> { "mailto:*", "tel:*", "http://*", "https://*" }));
    EXPECT_EQ(capability().globalScope("opener")->allow.back().dump(), R"({"url":"https://*"})");
    EXPECT_FALSE(capability().globalScope("shell"));
}

TEST(PageCapability, OpenerAndShellAddressRules)
{
    struct Case {
        const char* address;
        bool opener;
        bool shell;
    };
    const Case cases[] = {
        { "https://example.com/about", true, true },
        { "http://example.com", true, true },
        { "mailto:someone@example.com", true, true },
        { "tel:123", true, true },
        { "https://a", true, false }, // the shell wants a word character and one more
        { "https://ab", true, true },
        { "https://", true, false },
        { "https://-x", true, false }, // no word character after the scheme
        { "https://ñu", true, true }, // Unicode word character
        { "file:///etc/passwd", false, false },
        { "file://host/share", false, false },
        { "javascript:alert(1)", false, false },
        { "HTTPS://example.com", false, false },
        { "ftp://example.com", false, false },
        { " https://example.com", false, false },
        { "", false, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(capability().isOpenerUrlAllowed(c.address), c.opener) << c.address;
        EXPECT_EQ(PageCapability::isShellOpenAllowed(c.address), c.shell) << c.address;
    }
}

TEST(PageCapability, CataloguesHaveTheirShapesAndSizes)
{
    struct Size {
        std::size_t permissions, sets, defaults, scopes;
    };
    // "core" holds no permissions and no sets but nine default members, so each of those must
    // point to another catalogue, which the last alternative of the member check below accepts.
    const std::map<std::string, Size> expected = {
        { "clipboard-manager", { 12, 0, 0, 0 } },
        { "core", { 0, 0, 9, 0 } },
        { "core:app", { 24, 0, 5, 0 } },
        { "core:event", { 8, 0, 4, 0 } },
        { "core:image", { 10, 0, 5, 0 } },
        { "core:menu", { 44, 0, 22, 0 } },
        { "core:path", { 16, 0, 8, 0 } },
        { "core:resources", { 2, 0, 1, 0 } },
        { "core:tray", { 22, 0, 11, 0 } },
        { "core:webview", { 36, 0, 4, 0 } },
        { "core:window", { 152, 0, 26, 0 } },
        { "dialog", { 10, 0, 5, 0 } },
        { "fs", { 136, 151, 3, 145 } },
        { "opener", { 7, 0, 3, 4 } },
        { "os", { 16, 0, 7, 0 } },
        { "process", { 4, 0, 2, 0 } },
        { "shell", { 10, 0, 1, 0 } },
        { "updater", { 8, 0, 4, 0 } },
        { "window-state", { 6, 0, 3, 0 } },
    };
    const auto& catalogues = capability().catalogues();
    ASSERT_EQ(catalogues.size(), expected.size());
    Size total {};
    for (const auto& [name, size] : expected) {
        ASSERT_TRUE(catalogues.count(name)) << name;
        const PermissionCatalogue& catalogue = catalogues.at(name);
        EXPECT_EQ(catalogue.name, name);
        EXPECT_EQ(catalogue.permissions.size(), size.permissions) << name;
        EXPECT_EQ(catalogue.permissionSets.size(), size.sets) << name;
        EXPECT_EQ(catalogue.defaultSet.permissions.size(), size.defaults) << name;
        EXPECT_EQ(catalogue.scopeEntryCount(), size.scopes) << name;
        EXPECT_EQ(catalogue.defaultSet.identifier, "default");
        EXPECT_EQ(catalogue.defaultSet.description, "");
        EXPECT_FALSE(catalogue.scopeSchema);
        for (const auto& [id, permission] : catalogue.permissions) {
            EXPECT_EQ(id, permission.identifier);
            EXPECT_FALSE(permission.description);
        }
        // Every set and default member names something the catalogue holds (or another default set).
        for (const auto& [id, set] : catalogue.permissionSets)
            for (const std::string& member : set.permissions)
                EXPECT_TRUE(catalogue.permissions.count(member)) << name << " " << id << " " << member;
        // A default member may be a permission, a set, or another catalogue's default. For the
        // last, the text before the final colon must name a catalogue: "core:app:default" would
        // give "core:app".
        for (const std::string& member : catalogue.defaultSet.permissions)
            EXPECT_TRUE(catalogue.permissions.count(member) || catalogue.permissionSets.count(member)
                || catalogues.count(member.substr(0, member.rfind(':'))))
                << name << " " << member;
        // Sums the listed sizes, not the catalogue's own, so the totals below act as a checksum on
        // the table above: a row edited without its total fails.
        total.permissions += size.permissions;
        total.sets += size.sets;
        total.defaults += size.defaults;
        total.scopes += size.scopes;
    }
    EXPECT_EQ(total.permissions, 523u);
    EXPECT_EQ(total.sets, 151u);
    EXPECT_EQ(total.defaults, 123u);
    EXPECT_EQ(total.scopes, 149u);
}

// Works back from each granted command to the permission that allows it, then compares whole
// services with their default sets. For "plugin:fs|read_text_file" the catalogue is "fs" and the
// permission must be "allow-read-text-file", listing just the command "read_text_file".
TEST(PageCapability, GrantsAgreeWithTheCatalogues)
{
    const auto& catalogues = capability().catalogues();
    std::map<std::string, std::set<std::string>> granted;
    for (const auto& [name, grants] : capability().allowedCommands()) {
        const std::string service = serviceOf(name);
        ASSERT_TRUE(kCatalogueOf.count(service)) << name;
        const PermissionCatalogue& catalogue = catalogues.at(kCatalogueOf.at(service));
        const std::string allow = "allow-" + kebab(commandOf(name));
        ASSERT_TRUE(catalogue.permissions.count(allow)) << name;
        EXPECT_EQ(
            catalogue.permissions.at(allow).allowCommands, std::vector<std::string> { commandOf(name) });
        granted[service].insert(commandOf(name));
    }
    // Apart from the clipboard, the window and the file system, the grants are the default sets.
    for (const auto& [service, catalogueName] : kCatalogueOf) {
        // These services are granted something other than their defaults: the clipboard has an
        // empty default set but four granted commands, and the window has 26 default members but
        // 32 commands.
        if (service == "clipboard-manager" || service == "window" || service == "fs")
            continue;
        std::set<std::string> defaults;
        for (const std::string& member : catalogues.at(catalogueName).defaultSet.permissions) {
            const auto& permissions = catalogues.at(catalogueName).permissions;
            if (permissions.count(member))
                for (const std::string& command : permissions.at(member).allowCommands)
                    defaults.insert(command);
        }
        // operator[] gives an empty set for a service with no grants, so the mismatch is reported
        // instead of throwing.
        EXPECT_EQ(granted[service], defaults) << service;
    }
    // The window's default set is its 26 doubly granted commands.
    std::set<std::string> windowDefaults;
    // Takes the first allowed command of each default permission; at() throws if a member is not a
    // permission of the catalogue or allows no command.
    for (const std::string& member : catalogues.at("core:window").defaultSet.permissions)
        windowDefaults.insert(catalogues.at("core:window").permissions.at(member).allowCommands.at(0));
    std::set<std::string> windowTwice;
    for (const auto& [name, grants] : capability().allowedCommands())
        if (serviceOf(name) == "window" && grants.size() == 2)
            windowTwice.insert(commandOf(name));
    // Ties the second grant to the default set: exactly the default commands have it, and the
    // other 6 of the 32 window commands have one.
    EXPECT_EQ(windowDefaults, windowTwice);
}
