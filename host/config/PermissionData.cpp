/*
 * Supplies the literal rows from which the page's grants, scopes and permission catalogues are
 * built; there is no logic here beyond handing out constant tables. Each function stands alone and
 * may be called in any order. The tables refer to one another purely by spelling: scope kinds name
 * command groups, default sets name permissions, and the core set names catalogues. A misspelt or
 * renamed identifier still compiles, so a change to one table has to be carried by hand into the
 * others that mention it.
 */
#include "host/config/PermissionData.h"

namespace brivo::host::permissions {

// Service names here are the short ones, without the "core:" prefix that commandCatalogues uses:
// "window" in this table corresponds to "core:window" there. A service takes two rows when its
// commands differ in grant count, as "fs" and "window" do, and no command stands in both rows of a
// service. Code that reads the table must therefore add up the rows of a service instead of
// stopping at the first match.
const std::vector<GrantRow>& grantRows()
{
    // Built once, on the first call, and the language makes that initialisation safe when several
    // threads arrive together. The views point at string literals, which live as long as the
    // program, so no text is copied or owned here. The other tables in this namespace follow the
    // same pattern, and a view of a temporary string must not be put into them because it would
    // dangle.
    static const std::vector<GrantRow> rows = {
        { "app", 1, { "bundle_type", "identifier", "name", "version", "shell_version" } },
        { "clipboard-manager", 1, { "read_image", "read_text", "write_image", "write_text" } },
        { "dialog", 1, { "ask", "confirm", "message", "open", "save" } },
        { "event", 1, { "emit", "emit_to", "listen", "unlisten" } },
        { "fs", 2, { "exists", "mkdir", "read_dir" } },
        { "fs", 1,
            { "copy_file", "create", "fstat", "ftruncate", "lstat", "read_file", "read_text_file",
                "read_text_file_lines", "read_text_file_lines_next", "remove", "rename", "size", "stat",
                "truncate", "write", "write_file", "write_text_file" } },
        { "image", 1, { "from_bytes", "from_path", "new", "rgba", "size" } },
        { "menu", 1,
            { "append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new",
                "popup", "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu",
                "set_as_help_menu_for_nsapp", "set_as_window_menu", "set_as_windows_menu_for_nsapp",
                "set_checked", "set_enabled", "set_icon", "set_text", "text" } },
        { "opener", 1, { "open_url", "reveal_item_in_dir" } },
        { "os", 1, { "arch", "exe_extension", "family", "locale", "os_type", "platform", "version" } },
        { "path", 1,
            { "basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
                "resolve_directory" } },
        { "process", 1, { "exit", "restart" } },
        { "resources", 1, { "close" } },
        { "shell", 2, { "open" } },
        { "tray", 1,
            { "get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
                "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
                "set_visible" } },
        { "updater", 2, { "check", "download", "download_and_install", "install" } },
        { "webview", 1,
            { "get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size" } },
        { "window", 2,
            { "available_monitors", "current_monitor", "cursor_position", "get_all_windows", "inner_position",
                "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated",
                "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized",
                "is_minimizable", "is_minimized", "is_resizable", "is_visible", "monitor_from_point",
                "outer_position", "outer_size", "primary_monitor", "scale_factor", "theme", "title" } },
        { "window", 1, { "close", "destroy", "minimize", "set_theme", "start_dragging", "toggle_maximize" } },
        { "window-state", 1, { "filename", "restore_state", "save_window_state" } },
    };
    // The granted commands are a selection from the catalogues, not a copy of them. For "fs" the
    // two rows hold 3 + 17 = 20 of the 25 catalogued commands, leaving out open, read, seek, watch
    // and unwatch. For "window" the row with count 2 holds the same 26 commands as the default set
    // of "core:window", while the row with count 1 holds six commands outside that set.
    return rows;
}

// The entries are treated as label patterns, and the PageCapability constructor throws on one that
// does not parse, so anything added here must be a valid glob. "main" has no wildcard and fits
// that exact label alone; a window labelled "main-2" would not be covered.
const std::vector<std::string_view>& grantWindows()
{
    static const std::vector<std::string_view> windows = { "main" };
    return windows;
}

// Order and repetition are part of this data. The five application folders come first on their
// own, then again as pairs of folder and folder content, so each bare folder name occurs twice and
// the 16 entries hold 11 distinct patterns. Anything that compares or counts the scope sees 16,
// and turning the list into a set would change both the count and the order.
const std::vector<std::string_view>& fsGlobalAllow()
{
    static const std::vector<std::string_view> entries = {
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
    return entries;
}

// Each pattern is a literal scheme prefix followed by a wildcard, so the prefix alone decides
// whether an address can match. "tel:123" fits the second entry, while an address beginning with
// "file:" fits none of the four. A further scheme needs its own entry here.
const std::vector<std::string_view>& openerGlobalAllow()
{
    static const std::vector<std::string_view> entries = { "mailto:*", "tel:*", "http://*", "https://*" };
    return entries;
}

// Two spellings meet in each row. Commands are written with underscores, and the permission made
// from a command has a prefix and hyphens, so "is_always_on_top" is matched by
// "allow-is-always-on-top". Except in "fs" and "opener", each default member is the allow half of
// a command in the same row, and removing a command means removing that member as well.
const std::vector<CommandCatalogue>& commandCatalogues()
{
    // The default list may be empty, as for "clipboard-manager": its commands exist in the
    // catalogue, but the default set gives none of them, and the four granted ones come from
    // grantRows. The "fs" defaults are not made from commands: two of them are identifiers in
    // fsCommandGroups, and "deny-default" is a set of its own. "opener" adds the one permission
    // named by openerUrlPermission.
    static const std::vector<CommandCatalogue> catalogues = {
        { "clipboard-manager",
            { "clear", "read_image", "read_text", "write_html", "write_image", "write_text" }, {} },
        { "core:app",
            { "app_hide", "app_show", "bundle_type", "default_window_icon", "fetch_data_store_identifiers",
                "identifier", "name", "remove_data_store", "set_app_theme", "set_dock_visibility",
                "shell_version", "version" },
            { "allow-version", "allow-name", "allow-shell-version", "allow-identifier",
                "allow-bundle-type" } },
        { "core:event", { "emit", "emit_to", "listen", "unlisten" },
            { "allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to" } },
        { "core:image", { "from_bytes", "from_path", "new", "rgba", "size" },
            { "allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba", "allow-size" } },
        { "core:menu",
            { "append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new",
                "popup", "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu",
                "set_as_help_menu_for_nsapp", "set_as_window_menu", "set_as_windows_menu_for_nsapp",
                "set_checked", "set_enabled", "set_icon", "set_text", "text" },
            { "allow-new", "allow-append", "allow-prepend", "allow-insert", "allow-remove", "allow-remove-at",
                "allow-items", "allow-get", "allow-popup", "allow-create-default", "allow-set-as-app-menu",
                "allow-set-as-window-menu", "allow-text", "allow-set-text", "allow-is-enabled",
                "allow-set-enabled", "allow-set-accelerator", "allow-set-as-windows-menu-for-nsapp",
                "allow-set-as-help-menu-for-nsapp", "allow-is-checked", "allow-set-checked",
                "allow-set-icon" } },
        { "core:path",
            { "basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
                "resolve_directory" },
            { "allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join", "allow-dirname",
                "allow-extname", "allow-basename", "allow-is-absolute" } },
        { "core:resources", { "close" }, { "allow-close" } },
        { "core:tray",
            { "get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
                "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
                "set_visible" },
            { "allow-new", "allow-get-by-id", "allow-remove-by-id", "allow-set-icon", "allow-set-menu",
                "allow-set-tooltip", "allow-set-title", "allow-set-visible", "allow-set-temp-dir-path",
                "allow-set-icon-as-template", "allow-set-show-menu-on-left-click" } },
        { "core:webview",
            { "clear_all_browsing_data", "create_webview", "create_webview_window", "get_all_webviews",
                "internal_toggle_devtools", "print", "reparent", "set_webview_auto_resize",
                "set_webview_background_color", "set_webview_focus", "set_webview_position",
                "set_webview_size", "set_webview_zoom", "webview_close", "webview_hide", "webview_position",
                "webview_show", "webview_size" },
            { "allow-get-all-webviews", "allow-webview-position", "allow-webview-size",
                "allow-internal-toggle-devtools" } },
        { "core:window",
            { "available_monitors", "center", "close", "create", "current_monitor", "cursor_position",
                "destroy", "get_all_windows", "hide", "inner_position", "inner_size",
                "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated", "is_enabled",
                "is_focused", "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable",
                "is_minimized", "is_resizable", "is_visible", "maximize", "minimize", "monitor_from_point",
                "outer_position", "outer_size", "primary_monitor", "request_user_attention", "scale_factor",
                "set_always_on_bottom", "set_always_on_top", "set_background_color", "set_badge_count",
                "set_badge_label", "set_closable", "set_content_protected", "set_cursor_grab",
                "set_cursor_icon", "set_cursor_position", "set_cursor_visible", "set_decorations",
                "set_effects", "set_enabled", "set_focus", "set_focusable", "set_fullscreen", "set_icon",
                "set_ignore_cursor_events", "set_max_size", "set_maximizable", "set_min_size",
                "set_minimizable", "set_overlay_icon", "set_position", "set_progress_bar", "set_resizable",
                "set_shadow", "set_simple_fullscreen", "set_size", "set_size_constraints", "set_skip_taskbar",
                "set_theme", "set_title", "set_title_bar_style", "set_visible_on_all_workspaces", "show",
                "start_dragging", "start_resize_dragging", "theme", "title", "toggle_maximize", "unmaximize",
                "unminimize" },
            { "allow-get-all-windows", "allow-scale-factor", "allow-inner-position", "allow-outer-position",
                "allow-inner-size", "allow-outer-size", "allow-is-fullscreen", "allow-is-minimized",
                "allow-is-maximized", "allow-is-focused", "allow-is-decorated", "allow-is-resizable",
                "allow-is-maximizable", "allow-is-minimizable", "allow-is-closable", "allow-is-visible",
                "allow-is-enabled", "allow-title", "allow-current-monitor", "allow-primary-monitor",
                "allow-monitor-from-point", "allow-available-monitors", "allow-cursor-position",
                "allow-theme", "allow-is-always-on-top", "allow-internal-toggle-maximize" } },
        { "dialog", { "ask", "confirm", "message", "open", "save" },
            { "allow-ask", "allow-confirm", "allow-message", "allow-save", "allow-open" } },
        { "fs",
            { "copy_file", "create", "exists", "fstat", "ftruncate", "lstat", "mkdir", "open", "read",
                "read_dir", "read_file", "read_text_file", "read_text_file_lines",
                "read_text_file_lines_next", "remove", "rename", "seek", "size", "stat", "truncate",
                "unwatch", "watch", "write", "write_file", "write_text_file" },
            { "create-app-specific-dirs", "read-app-specific-dirs-recursive", "deny-default" } },
        { "opener", { "open_path", "open_url", "reveal_item_in_dir" },
            { "allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls" } },
        { "os", { "arch", "exe_extension", "family", "hostname", "locale", "os_type", "platform", "version" },
            { "allow-arch", "allow-exe-extension", "allow-family", "allow-locale", "allow-os-type",
                "allow-platform", "allow-version" } },
        { "process", { "exit", "restart" }, { "allow-exit", "allow-restart" } },
        { "shell", { "execute", "kill", "open", "spawn", "stdin_write" }, { "allow-open" } },
        { "updater", { "check", "download", "download_and_install", "install" },
            { "allow-check", "allow-download", "allow-install", "allow-download-and-install" } },
        { "window-state", { "filename", "restore_state", "save_window_state" },
            { "allow-filename", "allow-restore-state", "allow-save-window-state" } },
    };
    return catalogues;
}

// Each member is a catalogue name followed by ":default", so the name itself contains a colon and
// has to be split at the last one: "core:path:default" refers to the default set of "core:path".
// The nine members correspond one to one to the nine "core:" rows of commandCatalogues; a core
// catalogue added there is not part of this set until it is listed here too.
const std::vector<std::string_view>& coreDefaultMembers()
{
    static const std::vector<std::string_view> members = {
        "core:path:default",
        "core:event:default",
        "core:window:default",
        "core:webview:default",
        "core:app:default",
        "core:image:default",
        "core:resources:default",
        "core:menu:default",
        "core:tray:default",
    };
    return members;
}

// The groups overlap, and the lists are written out in full, so a new command must be added to
// every group that should have it. "read-files" is "read-all" without read_dir, watch and unwatch,
// and "write-files" is "write-all" without mkdir. "read-meta" is not a subset of "read-all", since
// size appears only in the former. The last two groups are the ones the "fs" default set names.
const std::vector<CommandGroup>& fsCommandGroups()
{
    static const std::vector<CommandGroup> groups = {
        { "read-all",
            { "read_dir", "read_file", "read", "open", "read_text_file", "read_text_file_lines",
                "read_text_file_lines_next", "seek", "stat", "lstat", "fstat", "exists", "watch",
                "unwatch" } },
        { "read-dirs", { "read_dir", "exists" } },
        { "read-files",
            { "read_file", "read", "open", "read_text_file", "read_text_file_lines",
                "read_text_file_lines_next", "seek", "stat", "lstat", "fstat", "exists" } },
        { "read-meta", { "read_dir", "stat", "lstat", "fstat", "exists", "size" } },
        { "write-all",
            { "mkdir", "create", "copy_file", "remove", "rename", "truncate", "ftruncate", "write",
                "write_file", "write_text_file" } },
        { "write-files",
            { "create", "copy_file", "remove", "rename", "truncate", "ftruncate", "write", "write_file",
                "write_text_file" } },
        { "create-app-specific-dirs", { "mkdir" } },
        { "read-app-specific-dirs-recursive",
            { "read_dir", "read_file", "read_text_file", "read_text_file_lines", "read_text_file_lines_next",
                "exists" } },
    };
    return groups;
}

// Pairing each of these 24 folders with the six rows of fsScopeSetKinds gives 24 x 6 = 144
// combinations, so one line added here has a wide effect. The five folders of fsAppFolders are
// included as well.
const std::vector<std::string_view>& fsBaseFolders()
{
    static const std::vector<std::string_view> folders = {
        "$APPCACHE",
        "$APPCONFIG",
        "$APPDATA",
        "$APPLOCALDATA",
        "$APPLOG",
        "$AUDIO",
        "$CACHE",
        "$CONFIG",
        "$DATA",
        "$DESKTOP",
        "$DOCUMENT",
        "$DOWNLOAD",
        "$EXE",
        "$FONT",
        "$HOME",
        "$LOCALDATA",
        "$LOG",
        "$PICTURE",
        "$PUBLIC",
        "$RESOURCE",
        "$RUNTIME",
        "$TEMP",
        "$TEMPLATE",
        "$VIDEO",
    };
    return folders;
}

// The same five folders open fsBaseFolders, but in another order; this order is the one
// fsGlobalAllow uses. The two lists are separate data, so a folder added to one does not appear in
// the other.
const std::vector<std::string_view>& fsAppFolders()
{
    static const std::vector<std::string_view> folders
        = { "$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE", "$APPLOG" };
    return folders;
}

// The suffix and the group are different names and must not be swapped: the "read" row yields a
// set ending in "-read" but takes its commands from the group "read-all". Each group named here
// has to exist in fsCommandGroups. The plain "meta" row is the one that uses the "-index" scope,
// so its set joins "read-meta" with the folder's index scope, while "meta-recursive" joins the
// same commands with the recursive one.
const std::vector<ScopeSetKind>& fsScopeSetKinds()
{
    static const std::vector<ScopeSetKind> kinds = {
        { "read-recursive", "read-all", "-recursive" },
        { "write-recursive", "write-all", "-recursive" },
        { "read", "read-all", "" },
        { "write", "write-all", "" },
        { "meta-recursive", "read-meta", "-recursive" },
        { "meta", "read-meta", "-index" },
    };
    return kinds;
}

// Both members are permissions listed in fsOtherPermissions, and have to stay there for the names
// to resolve. The macOS permission from that list is not a member of this set.
const std::vector<std::string_view>& fsDenyDefaultMembers()
{
    static const std::vector<std::string_view> members
        = { "deny-webview-data-linux", "deny-webview-data-windows" };
    return members;
}

// These identifiers cannot be derived from a command or a group, which is why they are spelled
// out. A reader of the catalogue should expect them to have empty command lists.
const std::vector<std::string_view>& fsOtherPermissions()
{
    static const std::vector<std::string_view> permissions
        = { "deny-webview-data-linux", "deny-webview-data-windows", "deny-webview-data-macos" };
    return permissions;
}

// Kept apart from the command rows because no opener command corresponds to it, so the allow/deny
// pairing would never produce this name. The text must equal the entry in the default list of the
// "opener" catalogue.
std::string_view openerUrlPermission()
{
    return "allow-default-urls";
}

} // namespace brivo::host::permissions
