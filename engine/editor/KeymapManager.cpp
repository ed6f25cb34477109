/*
 * Binds key descriptors to editor operations and runs them from key events. Bindings and events
 * are both reduced to one canonical text, with modifiers in the order cmd, ctrl, alt, shift and
 * the key last, so a lookup is a plain string match in keymap. Events enter through
 * handleKeyEvent, from a caller or from the filter that bind installs on another target, and its
 * result tells whether the key was used up. Display labels are made from the same descriptors.
 */
#include "engine/editor/KeymapManager.h"

#include "engine/editor/Editor.h"
#include "engine/editor/EditorHost.h"
#include "engine/model/log.h"

#include <QEvent>
#include <QKeyEvent>
#include <algorithm>
#include <cctype>
#include <vector>

namespace brivo {

namespace {

std::string lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::vector<std::string> split(std::string_view text, char by)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(by, start);
        parts.emplace_back(
            text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            break;
        start = at + 1;
    }
    return parts;
}

struct Label {
    const char* part;
    const char* mac;
    const char* other;
};

// Includes "mod", so a descriptor can be shown before it is normalized. On the Mac "delete" and
// "backspace" share a label, as normalizing makes them one key there.
const Label LABELS[] = {
    { "mod", "⌘", "Ctrl" },
    { "cmd", "⌘", "cmd" },
    { "ctrl", "⌃", "Ctrl" },
    { "shift", "⇧", "Shift" },
    { "alt", "⌥", "Alt" },
    { "space", "Space", "Space" },
    { "escape", "Escape", "Escape" },
    { "minus", "-", "-" },
    { "enter", "Enter", "Enter" },
    { "backspace", "⌫", "Backspace" },
    { "delete", "⌫", "Delete" },
    { "up", "↑", "↑" },
    { "down", "↓", "↓" },
    { "left", "←", "←" },
    { "right", "→", "→" },
};

// Takes the key map's keys on another widget before that widget sees them.
class KeyFilter : public QObject {
public:
    explicit KeyFilter(KeymapManager& keymap)
        : keymap_(keymap)
    { }
    // True stops the event before the watched object gets it; an unbound key returns false and
    // goes on as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            return keymap_.handleKeyEvent(toKeyEvent(*static_cast<QKeyEvent*>(event)));
        return QObject::eventFilter(watched, event);
    }

private:
    KeymapManager& keymap_;
};

} // namespace

KeymapManager::KeymapManager(Editor& editor)
    : editor(editor)
{ }

KeymapManager::~KeymapManager() = default;

void KeymapManager::add(const EditorKeymap& map)
{
    for (const auto& [descriptor, operation] : map) {
        if (descriptor.empty())
            continue;
        // A later binding replaces an earlier one with the same canonical form: "shift-mod-z" and
        // "mod-shift-z" take the same entry.
        keymap[normalizeKeyDescriptor(descriptor)] = operation;
    }
}

void KeymapManager::bind(const EditorKeymap& map)
{
    add(map);
    if (QObject* target = editor.options.keymapEventTarget) {
        // The manager owns the filter, and Qt drops a destroyed filter from its target, so binding
        // again leaves just the newest one listening.
        filter_ = std::make_unique<KeyFilter>(*this);
        target->installEventFilter(filter_.get());
    }
}

// Expects the canonical form and does not normalize: "mod-z" finds nothing, as add stored it as
// "cmd-z" or "ctrl-z".
bool KeymapManager::handleKey(const std::string& descriptor)
{
    auto it = keymap.find(descriptor);
    if (it == keymap.end() || !it->second)
        return false;
    it->second(editor);
    return true;
}

bool KeymapManager::handleKeyEvent(const KeyEvent& event)
{
    if (!editor.getEnabled() || inEditMode() || inModalDialog())
        return false;
    try {
        return handleKey(translateKeyboardEvent(event));
    } catch (const std::exception& e) {
        // A failing binding leaves the key unhandled, as an unbound one.
        log::error(e.what());
        return false;
    }
}

bool KeymapManager::inEditMode() const
{
    return editor.host() && editor.host()->inEditMode();
}

bool KeymapManager::inModalDialog() const
{
    return editor.host() && editor.host()->inModalDialog();
}

std::string KeymapManager::normalizeKeyDescriptor(std::string_view text) const
{
    return normalizeKeyDescriptor(text, editor.getPlatform());
}

std::string KeymapManager::formatKeyDescriptor(std::string_view descriptor) const
{
    return formatKeyDescriptor(descriptor, editor.getPlatform());
}

std::string KeymapManager::normalizeKeyDescriptor(std::string_view text, std::string_view platform)
{
    const bool mac = platform == "darwin";
    std::vector<std::string> parts = split(lower(text), '-');
    bool cmd = false, ctrl = false, alt = false, shift = false;
    // Finds a modifier anywhere in the list and removes it, so the order they are written in does
    // not matter and the key is left over.
    auto take = [&](const char* name) {
        auto it = std::find(parts.begin(), parts.end(), name);
        if (it == parts.end())
            return false;
        parts.erase(it);
        return true;
    };
    // "mod-shift-z" becomes "cmd-shift-z" on the Mac and "ctrl-shift-z" elsewhere.
    if (take("mod"))
        (mac ? cmd : ctrl) = true;
    if (take("cmd"))
        cmd = true;
    if (take("ctrl"))
        ctrl = true;
    if (take("alt"))
        alt = true;
    if (take("shift"))
        shift = true;
    std::string key = parts.empty() ? std::string() : parts.front();
    // Bindings to delete answer to the Mac's main delete key, which reports Backspace.
    if (mac && key == "delete")
        key = "backspace";
    return buildKeyDescriptor(cmd, ctrl, alt, shift, key);
}

std::string KeymapManager::buildKeyDescriptor(bool cmd, bool ctrl, bool alt, bool shift, std::string_view key)
{
    if (key.empty()) {
        log::info("KeymapManager buildKeyDescriptor() - No key provided!");
        return "";
    }
    std::string out;
    for (auto [on, name] :
        { std::pair { cmd, "cmd" }, { ctrl, "ctrl" }, { alt, "alt" }, { shift, "shift" } }) {
        if (on)
            out += std::string(name) + "-";
    }
    // The word "minus" is needed because the sign is also the separator: "mod-minus" becomes
    // "ctrl--" off the Mac, just what an event for Ctrl and the minus key builds.
    if (key == "plus")
        out += "+";
    else if (key == "minus")
        out += "-";
    else
        out += key;
    return out;
}

std::string KeymapManager::translateKeyboardEvent(const KeyEvent& event)
{
    std::string key;
    // A non-ASCII key falls back to its code, so a letter of another script can still match: "я"
    // with code 90 gives "Z", later lowered to "z".
    if (!event.key.empty() && static_cast<unsigned char>(event.key[0]) <= 127)
        key = event.key;
    else if (event.keyCode > 0 && event.keyCode <= 127)
        key = std::string(1, char(event.keyCode));
    if (key == "\t")
        key = "tab";
    else if (key == " ")
        key = "space";
    else
        key = mapKeycodeToKey(event.keyCode, key);
    return buildKeyDescriptor(event.metaKey, event.ctrlKey, event.altKey, event.shiftKey, key);
}

std::string KeymapManager::mapKeycodeToKey(int code, std::string_view key)
{
    // The code wins over the text, which undoes shift: "!" with code 49 gives "1", so the
    // descriptor is "shift-1". Keypad digits join the main ones below.
    if (code >= 48 && code <= 57)
        return std::string(1, char('0' + code - 48));
    if (code >= 96 && code <= 105)
        return std::string(1, char('0' + code - 96));
    switch (code) {
    case 186:
        return ";";
    case 187:
        return "=";
    case 188:
        return ",";
    case 109:
    case 189:
        return "-";
    // Keypad plus gives "+", while 187 gives "=" even with shift held.
    case 107:
        return "+";
    case 110:
    case 190:
        return ".";
    case 111:
    case 191:
        return "/";
    case 192:
        return "`";
    case 219:
        return "[";
    case 220:
        return "\\";
    case 221:
        return "]";
    case 222:
        return "'";
    case 38:
        return "up";
    case 40:
        return "down";
    case 37:
        return "left";
    case 39:
        return "right";
    default:
        // Letters and named keys: "Z" becomes "z", "Escape" becomes "escape".
        return lower(key);
    }
}

std::string KeymapManager::formatKeyDescriptor(std::string_view descriptor, std::string_view platform)
{
    const bool mac = platform == "darwin";
    std::string text(descriptor);
    // With a minus key the separator and the key meet, so "ctrl--" is turned into "ctrl-minus"
    // before splitting and shows as "Ctrl+-".
    if (const auto at = text.find("--"); at != std::string::npos)
        text.replace(at, 2, "-minus");
    std::string out;
    bool first = true;
    for (const std::string& part : split(text, '-')) {
        std::string label;
        const auto row = std::find_if(
            std::begin(LABELS), std::end(LABELS), [&](const Label& l) { return part == l.part; });
        if (row != std::end(LABELS))
            label = mac ? row->mac : row->other;
        else if (part.size() == 1)
            label = std::string(1, char(std::toupper(static_cast<unsigned char>(part[0]))));
        else
            label = part;
        // Mac labels run together, as "⌘⇧Z"; elsewhere they read "Ctrl+Shift+Z".
        if (!first && !mac)
            out += "+";
        out += label;
        first = false;
    }
    return out;
}

} // namespace brivo
