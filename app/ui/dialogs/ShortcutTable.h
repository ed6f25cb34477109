#pragma once

#include <span>

namespace brivo::ui {

// An extra chip: a text or a modifier word ("mod", "shift", "alt"), then an icon.
struct ShortcutChip {
    const char* text; // literal text ("ESC", "Space")
    const char* modifier; // "mod", "shift" or "alt": the key map's label for it
    const char* icon; // "mouse" or "move"
    int iconSize;
};

struct ShortcutRowData {
    const char* title;
    const char* commands[2]; // up to two command ids, nullptr-terminated
    ShortcutChip extra;
    bool hasExtra;
};

struct ShortcutGroupData {
    const char* title;
    std::span<const ShortcutRowData> rows;
};

// The three stacks of groups, in their grid order: Tools, File, Help | Edit | View, Alignment.
std::span<const std::span<const ShortcutGroupData>> shortcutStacks();

} // namespace brivo::ui
