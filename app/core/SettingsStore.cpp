/*
 * Gives the persisted JSON state typed settings: getters check the stored type and fall back when
 * it does not fit, and setters build a patch and pass it to set(), which notifies and writes.
 * Stored text may hold anything, so values are checked when they are read rather than when they
 * are loaded. The export options are one nested object and get their own rules, applied member by
 * member on reading and merged on writing.
 */
#include "app/core/SettingsStore.h"

#include <set>
#include <utility>

namespace brivo::app {

// The order here is also the order of the fields in the stored text. The constructor passes an
// empty selection, so all of them are persisted.
Json SettingsStore::defaults()
{
    Json options = Json::object();
    options["scale"] = 1;
    options["dark"] = false;
    options["fillBackground"] = true;
    options["format"] = "image/png";
    options["margin"] = 4;
    Json state = Json::object();
    state["workspaceDir"] = nullptr;
    state["darkMode"] = false;
    state["showGrid"] = false;
    state["snapToGrid"] = false;
    state["snapToObjects"] = false;
    state["showSidebar"] = true;
    state["exportImageOptions"] = std::move(options);
    return state;
}

SettingsStore::SettingsStore(Storage* storage, QObject* parent)
    : PersistedStore(Options { fileName, storage, defaults(), {} }, parent)
{ }

bool SettingsStore::flag(const char* key, bool fallback) const
{
    const Json& value = field(key);
    return value.is_boolean() ? value.get<bool>() : fallback;
}

// The default null, a value of another type and an empty string all count as no workspace.
std::optional<std::string> SettingsStore::workspaceDir() const
{
    const Json& value = field("workspaceDir");
    if (value.is_string() && !value.get_ref<const std::string&>().empty())
        return value.get<std::string>();
    return std::nullopt;
}

bool SettingsStore::darkMode() const
{
    return flag("darkMode", false);
}
bool SettingsStore::showGrid() const
{
    return flag("showGrid", false);
}
bool SettingsStore::snapToGrid() const
{
    return flag("snapToGrid", false);
}
bool SettingsStore::snapToObjects() const
{
    return flag("snapToObjects", false);
}
// The fallback is true, as in defaults(), so a damaged value leaves the sidebar visible.
bool SettingsStore::showSidebar() const
{
    return flag("showSidebar", true);
}

namespace {

bool isExportFormat(const Json& v)
{
    static const std::set<std::string> formats { "image/png", "image/jpeg", "image/webp", "image/svg+xml" };
    return v.is_string() && formats.contains(v.get<std::string>());
}
bool isExportScale(const Json& v)
{
    // Compared as double, so 1 and 1.0 both pass while 1.5 does not.
    return v.is_number() && (v.get<double>() == 1 || v.get<double>() == 2);
}
bool isExportMargin(const Json& v)
{
    // Both ends are allowed: 0 and 32 pass, 33 does not. A JSON boolean is not a number and fails
    // as well.
    return v.is_number() && v.get<double>() >= 0 && v.get<double>() <= 32;
}
bool isBoolean(const Json& v)
{
    return v.is_boolean();
}

// The values the export dialog offers, member by member.
const std::pair<const char*, bool (*)(const Json&)> exportOptionRules[] = {
    { "format", isExportFormat },
    { "scale", isExportScale },
    { "margin", isExportMargin },
    { "dark", isBoolean },
    { "fillBackground", isBoolean },
};

} // namespace

Json SettingsStore::exportImageOptionsJson() const
{
    const Json& stored = field("exportImageOptions");
    if (!stored.is_object())
        return stored;
    Json valid = stored;
    // Only members that break their rule are dropped; unknown ones stay. From scale 3, margin 8
    // and format "image/gif", just margin 8 is left.
    for (const auto& [key, isValid] : exportOptionRules) {
        auto it = valid.find(key);
        if (it != valid.end() && !isValid(*it))
            valid.erase(it);
    }
    return valid;
}

// Starts from the struct's own initial values and overwrites those for which a valid member
// exists, so a dropped or missing member keeps its initial value.
ExportImageOptions SettingsStore::exportImageOptions() const
{
    ExportImageOptions out;
    const Json value = exportImageOptionsJson();
    if (!value.is_object())
        return out;
    auto number = [&](const char* key, double& into) {
        auto it = value.find(key);
        if (it != value.end() && it->is_number())
            into = it->get<double>();
    };
    auto boolean = [&](const char* key, bool& into) {
        auto it = value.find(key);
        if (it != value.end() && it->is_boolean())
            into = it->get<bool>();
    };
    number("scale", out.scale);
    number("margin", out.margin);
    boolean("dark", out.dark);
    boolean("fillBackground", out.fillBackground);
    auto format = value.find("format");
    if (format != value.end() && format->is_string())
        out.format = format->get<std::string>();
    return out;
}

void SettingsStore::setWorkspaceDir(const std::string& dir)
{
    set({ { "workspaceDir", dir } });
}
void SettingsStore::setDarkMode(bool on)
{
    set({ { "darkMode", on } });
}

// The new value comes from snapToGrid alone and goes to both fields: with the grid shown but
// snapping off, both end up on. One patch means one notification and one write.
void SettingsStore::toggleSnapToGrid()
{
    const bool next = !snapToGrid();
    set({ { "showGrid", next }, { "snapToGrid", next } });
}

void SettingsStore::toggleSnapToObjects()
{
    set({ { "snapToObjects", !snapToObjects() } });
}
void SettingsStore::setShowSidebar(bool on)
{
    set({ { "showSidebar", on } });
}

// set() replaces a whole top-level field, so the partial options are merged into the current ones
// first; passing scale 2 alone would otherwise lose the margin and the rest. The values are not
// checked here, as exportImageOptionsJson filters them on reading.
void SettingsStore::setExportImageOptions(const Json& partial)
{
    Json current = field("exportImageOptions");
    // A stored value that is not an object cannot take members, so the merge then begins from an
    // empty one.
    if (!current.is_object())
        current = Json::object();
    if (partial.is_object()) {
        for (const auto& [key, value] : partial.items())
            current[key] = value;
    }
    set({ { "exportImageOptions", current } });
}

} // namespace brivo::app
