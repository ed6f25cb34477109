/*
 * Holds the shortcut list as constant data: rows form groups, groups form stacks, and the stacks
 * are handed out as nested spans. Small constexpr builders fill the structs so that a table line
 * names just the parts it uses. Rows carry command ids rather than keys, and the fixed part of a
 * shortcut goes into an extra chip. The arrays and string literals have static storage, so the
 * returned spans stay valid while the program runs.
 */
#include "app/ui/dialogs/ShortcutTable.h"

namespace brivo::ui {

namespace {

using R = ShortcutRowData;
using C = ShortcutChip;

// With hasExtra false the dialog does not look at the placeholder chip. An omitted id stays null,
// and since reading stops at the first null, a second id needs a first one.
constexpr R row(const char* title, const char* first = nullptr, const char* second = nullptr)
{
    return R { title, { first, second }, C { nullptr, nullptr, nullptr, 12 }, false };
}
// The extra chip is drawn after those of the commands: "Duplicate" shows the key of
// edit:duplicate, then the alt label with a mouse icon.
constexpr R withChip(const char* title, C chip, const char* first = nullptr, const char* second = nullptr)
{
    return R { title, { first, second }, chip, true };
}
constexpr C text(const char* t, const char* icon = nullptr)
{
    return C { t, nullptr, icon, 12 };
}
// A null word leaves the icon on its own, as in "Move selection (1px)".
constexpr C modifier(const char* m, const char* icon, int size = 12)
{
    return C { nullptr, m, icon, size };
}

const R kTools[] = {
    withChip("Select", text("ESC")),
    row("Hand (canvas scroll)", "tool:hand"),
    row("Eraser", "tool:eraser"),
    row("Rectangle", "tool:rectangle"),
    row("Ellipse", "tool:ellipse"),
    row("Text", "tool:text"),
    row("Image", "tool:image"),
    row("Connector", "tool:connector"),
    row("Line", "tool:line"),
    row("Freehand", "tool:freehand"),
    row("Highlighter", "tool:highlighter"),
};

const R kFile[] = {
    row("New", "file:new"),
    row("Save", "file:save"),
    row("Export image", "view:show-export-image-dialog"),
    row("Quit", "file:quit"),
};

const R kHelp[] = {
    row("Keyboard shortcuts", "help:keyboard-shortcuts"),
};

// Several rows may share an id: "Group" and "Group selection" both show the key of shape:group.
// Rows are looked up by title, so titles should differ.
const R kEdit[] = {
    row("Undo", "edit:undo"),
    row("Redo", "edit:redo"),
    row("Delete selection", "edit:delete"),
    row("Copy", "edit:copy"),
    row("Cut", "edit:cut"),
    row("Paste", "edit:paste"),
    withChip("Duplicate", modifier("alt", "mouse", 16), "edit:duplicate"),
    row("Select all", "edit:select-all"),
    row("Group", "shape:group"),
    row("Ungroup", "shape:ungroup"),
    row("Toggle lock", "shape:toggle-lock"),
    row("Toggle hide", "shape:toggle-hide"),
    row("Toggle container", "shape:toggle-container"),
    withChip("Move selection (1px)", modifier(nullptr, "move")),
    withChip("Move selection", modifier("shift", "move")),
    row("Group selection", "shape:group"),
    row("Ungroup selection", "shape:ungroup"),
};

const R kView[] = {
    withChip("Scroll", modifier("mod", "move")),
    withChip("Scroll (mouse)", text("Space", "mouse")),
    withChip("Zoom in/out", modifier("mod", "mouse"), "view:zoom-in", "view:zoom-out"),
    row("Zoom to 100%", "view:actual-size"),
    row("Fit to screen", "view:fit-to-screen"),
    row("Toggle sidebar", "view:toggle-sidebar"),
    row("Toggle snap to grid", "view:snap-to-grid"),
    row("Toggle snap to objects", "view:snap-to-objects"),
    row("Toggle dark mode", "view:dark-mode"),
};

const R kAlignment[] = {
    row("Bring forward", "align:bring-forward"),
    row("Send backward", "align:send-backward"),
    row("Bring to front", "align:bring-to-front"),
    row("Send to back", "align:send-to-back"),
    row("Align top", "align:align-top"),
    row("Align left", "align:align-left"),
    row("Align bottom", "align:align-bottom"),
    row("Align right", "align:align-right"),
    row("Align center", "align:align-center"),
    row("Align middle", "align:align-middle"),
    row("Distribute horizontally", "align:distribute-horizontally"),
    row("Distribute vertically", "align:distribute-vertically"),
};

// The order here is the order on screen: groups of a stack run from top to bottom. The spans take
// their lengths from the arrays, so a new row needs no count changed.
const ShortcutGroupData kFirst[] = { { "Tools", kTools }, { "File", kFile }, { "Help", kHelp } };
const ShortcutGroupData kSecond[] = { { "Edit", kEdit } };
const ShortcutGroupData kThird[] = { { "View", kView }, { "Alignment", kAlignment } };
const std::span<const ShortcutGroupData> kStacks[] = { kFirst, kSecond, kThird };

} // namespace

std::span<const std::span<const ShortcutGroupData>> shortcutStacks()
{
    return kStacks;
}

} // namespace brivo::ui
