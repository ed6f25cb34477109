/*
 * Tests the keyboard shortcuts dialog: the chips it shows on each platform, its column count, the
 * fill of its chips after a theme change and the chip of a command without a key. A test builds a
 * Shortcuts object, which fills a keymap, passes its formatted keys to a store and opens the
 * dialog with two callbacks that read them. The chips are then read back as plain strings, so an
 * expected list shows text and icon together.
 */
#include "app/ui/dialogs/KeyboardShortcutsDialog.h"

#include "app/core/AppStateStore.h"
#include "app/core/CommandManager.h"
#include "app/core/keymap/AppKeymapManager.h"
#include "app/core/keymap/DefaultKeymap.h"
#include "app/core/keymap/FormattedKeysStore.h"
#include "app/ui/kit/ScrollArea.h"
#include "app/ui/theme/ThemeTokens.h"
#include "tests/ui/dialogs/DialogTestEnv.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>

namespace brivo::ui {
namespace {

// The callbacks given to the dialog capture this, so an object must stay where it was built. The
// dialog is the last member and so is destroyed first, while the stores it reads still exist.
struct Shortcuts {
    testing::Profile profile;
    app::CommandManager commands;
    app::AppKeymapManager keymap;
    app::FormattedKeysStore keys;
    app::DialogStore store;
    std::unique_ptr<KeyboardShortcutsDialog> dialog;

    explicit Shortcuts(const std::string& platform, int windowWidth = 1200)
        : keymap(platform, commands)
    {
        profile.window.resize(windowWidth, 900);
        keymap.add(app::DEFAULT_KEYMAP());
        // Labels are looked up in this store and not in the keymap, so a test can empty the store
        // and leave the bindings alone.
        keys.setFormattedKeys(keymap.getAllFormattedKeyByCommand());
        dialog = std::make_unique<KeyboardShortcutsDialog>(
            &profile.window, store,
            [this](const std::string& id) { return QString::fromStdString(keys.label(id).value_or("")); },
            [this](const std::string& word) {
                return QString::fromStdString(keymap.formatKeyDescriptor(word));
            });
        store.show(true);
    }
    // Writes each chip as its text followed by its icon name in brackets: text "Ctrl" with icon
    // "mouse" gives "Ctrl[mouse]".
    QStringList chips(const QString& title) const
    {
        QStringList out;
        for (KeyCap* chip : dialog->chipsOf(title))
            out << chip->chipText() + (chip->iconName().isEmpty() ? "" : "[" + chip->iconName() + "]");
        return out;
    }
};

TEST(KeyboardShortcutsDialog, ChipsOnLinuxAndWindows)
{
    for (const char* platform : { "linux", "windows" }) {
        Shortcuts s(platform);
        EXPECT_EQ(s.chips("Redo"), QStringList { "Ctrl+Shift+Z" }) << platform;
        EXPECT_EQ(s.chips("Delete selection"), QStringList { "Delete" });
        // This bracket is the key itself; an icon would also have a name and a closing bracket.
        EXPECT_EQ(s.chips("Bring forward"), QStringList { "[" });
        EXPECT_EQ(s.chips("Align top"), QStringList { "Alt+W" });
        // In "Ctrl++" the first plus joins the parts and the second is the key.
        EXPECT_EQ(s.chips("Zoom in/out"), (QStringList { "Ctrl++", "Ctrl+minus", "Ctrl[mouse]" }));
        EXPECT_EQ(s.chips("Select"), QStringList { "ESC" });
        EXPECT_EQ(s.chips("Duplicate").last(), "Alt[mouse]");
        EXPECT_EQ(s.chips("Move selection"), QStringList { "Shift[move]" });
        EXPECT_EQ(s.chips("Group"), s.chips("Group selection"));
        EXPECT_TRUE(s.chips("Frame").isEmpty());
        EXPECT_TRUE(s.dialog->isOpen());
        // Both rounds save under the same name, so the picture of the second platform remains.
        EXPECT_TRUE(s.profile.window.grab().save(
            QStringLiteral(QT_TESTCASE_BUILDDIR "/keyboard-shortcuts-dialog.png")));
    }
}

TEST(KeyboardShortcutsDialog, ChipsOnMacOS)
{
    Shortcuts s("darwin");
    EXPECT_EQ(s.chips("Redo"), QStringList { QString::fromUtf8("⌘⇧Z") });
    EXPECT_EQ(s.chips("Scroll"), QStringList { QString::fromUtf8("⌘[move]") });
    EXPECT_EQ(s.chips("Move selection"), QStringList { QString::fromUtf8("⇧[move]") });
    EXPECT_EQ(s.chips("Duplicate").last(), QString::fromUtf8("⌥[mouse]"));
}

TEST(KeyboardShortcutsDialog, ColumnsFollowTheWindowWidth)
{
    // The widths lie on both sides of each step: 767 and 768, then 1023 and 1024.
    const std::pair<int, int> cases[] = { { 767, 1 }, { 768, 2 }, { 1023, 2 }, { 1024, 3 } };
    for (const auto& [width, columns] : cases) {
        Shortcuts s("linux", width);
        EXPECT_EQ(s.dialog->columnCount(), columns) << width;
    }
    Shortcuts narrow("linux", 700);
    EXPECT_EQ(
        narrow.dialog->groupOrder(), (QStringList { "Tools", "File", "Help", "Edit", "View", "Alignment" }));
    EXPECT_EQ(narrow.dialog->scrollArea()->height(), 520);
    // Here a dialog that is already open must follow the window: 1100 is past 1024, so one column
    // becomes three.
    narrow.profile.window.resize(1100, 900);
    QApplication::processEvents();
    EXPECT_EQ(narrow.dialog->columnCount(), 3);
}

// The most frequent colour of a chip is its fill.
QColor fillOf(QWidget* chip)
{
    const QImage image = chip->grab().toImage();
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    // The image needs at least one pixel, as the result is dereferenced. On a tie the lowest
    // colour value wins, because the map is ordered.
    return QColor(std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
        return a.second < b.second;
    })->first);
}

// Chips with an icon or a fixed text ("ESC") follow a theme change like the key chips.
TEST(KeyboardShortcutsDialog, EveryChipTakesTheThemeFill)
{
    Shortcuts s("linux");
    // The theme changes while the dialog is open, then twice while it is closed.
    for (const auto& [dark, whileOpen] :
        std::vector<std::pair<bool, bool>> { { true, true }, { false, false }, { true, false } }) {
        // Hiding the dialog first means the theme changes while no chip is on screen.
        if (!whileOpen)
            s.store.show(false);
        Theme::instance().apply(dark);
        s.store.show(true);
        const QString fill = themeColors(dark).secondary.name();
        for (const char* title : { "Redo", "Select", "Zoom in/out", "Move selection", "Duplicate" })
            for (KeyCap* chip : s.dialog->chipsOf(title))
                EXPECT_EQ(fillOf(chip).name(), fill)
                    << title << " " << chip->chipText().toStdString() << (dark ? " dark" : " light")
                    << (whileOpen ? " while open" : " while closed");
    }
    // The theme is shared by the whole process, so later tests get the light one back.
    Theme::instance().apply(false);
}

TEST(KeyboardShortcutsDialog, AnUnboundCommandGetsAnEmptyChip)
{
    Shortcuts s("linux");
    // With no entry the lookup falls back to an empty string; the dialog is then closed and
    // reopened before its chips are read.
    s.keys.setFormattedKeys({});
    s.store.show(false);
    s.store.show(true);
    EXPECT_EQ(s.chips("Undo"), QStringList { "" });
}

} // namespace
} // namespace brivo::ui
