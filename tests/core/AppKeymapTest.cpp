/*
 * Checks how written keys become descriptors and labels per platform, how Qt key events become
 * descriptors that run commands, and when the key filter holds a key back. The first two tests use
 * Keymaps, which ties three managers to one CommandManager and notes which commands ran, and they
 * call the managers directly. The last two send key clicks to widgets in a shown window, so there
 * the keys reach the manager through the filter that htmlReady() starts.
 */
#include "CoreTestEnv.h"
#include "app/core/CommandManager.h"
#include "app/core/keymap/AppKeymapManager.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace brivo::app;

namespace {

// One manager per platform name over a single command list. commands is declared before the
// managers because their initialisers take it. The handlers keep `this`, so an instance must stay
// where it was built.
struct Keymaps {
    CommandManager commands;
    std::vector<std::string> ran;
    AppKeymapManager linux { "linux", commands };
    AppKeymapManager mac { "darwin", commands };
    AppKeymapManager windows { "win32", commands };

    Keymaps()
    {
        // Several keys may run one command: both ctrl-= and ctrl-+ lead to view:zoom-in. The has()
        // check skips the repeats, since a second registration would be refused and logged.
        for (const auto& [written, command] : DEFAULT_KEYMAP()) {
            if (!commands.has(command))
                commands.registerSync(command, command, {}, [this, id = command](const Json&) {
                    ran.push_back(id);
                    return Json();
                });
        }
        // The managers get the same table and normalise it for their own platform, so its first
        // entry is kept as ctrl-n on Linux and cmd-n on the Mac.
        for (AppKeymapManager* keymap : { &linux, &mac, &windows })
            keymap->add(DEFAULT_KEYMAP());
    }
};

} // namespace

TEST(AppKeymapTest, DefaultTableNormalisedAndLabelled)
{
    Keymaps k;
    EXPECT_EQ(DEFAULT_KEYMAP().size(), 64u);
    // The manager keeps one entry per binding, in table order, even where a command repeats.
    // Adding a default key means changing both counts.
    EXPECT_EQ(k.linux.getKeymap().size(), 64u);
    EXPECT_EQ(k.linux.getKeymap().front(), (KeyBinding { "ctrl-n", "file:new" }));
    EXPECT_EQ(k.mac.getKeymap().front(), (KeyBinding { "cmd-n", "file:new" }));

    struct Row {
        const char* written;
        const char* normalisedLinux;
        const char* normalisedMac;
        const char* labelLinux;
        const char* labelMac;
    };
    // mod stands for ctrl on Linux and cmd on the Mac, while a written ctrl stays ctrl on both.
    // Modifiers are lower-cased and put in a fixed order, so Shift-Ctrl-ALT-x becomes
    // ctrl-alt-shift-x. Plus and minus are written as words, as "-" also separates the parts:
    // mod-minus becomes ctrl--, which Linux labels Ctrl+minus.
    const Row rows[] = {
        { "mod-shift-z", "ctrl-shift-z", "cmd-shift-z", "Ctrl+Shift+Z", "⌘⇧Z" },
        { "delete", "delete", "backspace", "Delete", "⌫" },
        { "[", "[", "[", "[", "[" },
        { "alt-shift-h", "alt-shift-h", "alt-shift-h", "Alt+Shift+H", "⌥⇧H" },
        { "up", "up", "up", "↑", "↑" },
        { "shift-up", "shift-up", "shift-up", "Shift+↑", "⇧↑" },
        { "v", "v", "v", "V", "V" },
        { "mod-shift-'", "ctrl-shift-'", "cmd-shift-'", "Ctrl+Shift+'", "⌘⇧'" },
        { "mod-=", "ctrl-=", "cmd-=", "Ctrl+=", "⌘=" },
        { "mod-plus", "ctrl-+", "cmd-+", "Ctrl++", "⌘+" },
        { "mod-minus", "ctrl--", "cmd--", "Ctrl+minus", "⌘-" },
        { "shift-/", "shift-/", "shift-/", "Shift+/", "⇧/" },
        { "mod-alt-i", "ctrl-alt-i", "cmd-alt-i", "Ctrl+Alt+I", "⌘⌥I" },
        { "Shift-Ctrl-ALT-x", "ctrl-alt-shift-x", "ctrl-alt-shift-x", "Ctrl+Alt+Shift+X", "⌃⌥⇧X" },
    };
    for (const Row& row : rows) {
        const std::string linux = k.linux.normalizeKeyDescriptor(row.written);
        const std::string mac = k.mac.normalizeKeyDescriptor(row.written);
        EXPECT_EQ(linux, row.normalisedLinux) << row.written;
        EXPECT_EQ(mac, row.normalisedMac) << row.written;
        EXPECT_EQ(k.linux.formatKeyDescriptor(linux), row.labelLinux) << row.written;
        EXPECT_EQ(k.windows.formatKeyDescriptor(linux), row.labelLinux) << row.written;
        EXPECT_EQ(k.mac.formatKeyDescriptor(mac), row.labelMac) << row.written;
    }
    // Two keys zoom in, yet a command has one label, and here it is that of the plus key rather
    // than of ctrl-=.
    EXPECT_EQ(*k.linux.getFormattedKey("view:zoom-in"), "Ctrl++");
    EXPECT_EQ(*k.mac.getFormattedKey("view:zoom-in"), "⌘+");
    EXPECT_EQ(*k.windows.getFormattedKey("view:zoom-out"), "Ctrl+minus");
    EXPECT_EQ(*k.mac.getFormattedKey("view:zoom-out"), "⌘-");
    EXPECT_EQ(k.linux.formatKeyDescriptor("mod"), "Ctrl");
    EXPECT_EQ(k.mac.formatKeyDescriptor("mod"), "⌘");
    EXPECT_FALSE(k.linux.getFormattedKey("file:open"));

    coretest::LogCapture log;
    // In mod-- both dashes read as separators, so no key is left. The fault is logged, but the
    // binding still enters the list with an empty descriptor.
    k.linux.add({ { "mod--", "view:zoom-out" } });
    EXPECT_EQ(
        log.lines, std::vector<std::string> { "KeymapManager buildKeyDescriptor() - No key provided!" });
    EXPECT_EQ(k.linux.getKeymap().back(), (KeyBinding { "", "view:zoom-out" }));
}

TEST(AppKeymapTest, KeyEventsBecomeDescriptorsAndCommands)
{
    coretest::ensureApp();
    Keymaps k;
    using M = Qt::KeyboardModifier;
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        quint32 scanCode;
        const char* descriptor;
        const char* command; // on Linux; empty when unbound
    };
    // A shifted symbol is taken back to its unshifted key: Shift with "?" gives shift-/, and
    // Ctrl+Shift with a double quote gives ctrl-shift-'. Plus shows the difference the keypad
    // makes. On the main block it becomes ctrl-shift-=, which is unbound, but from the keypad it
    // stays ctrl-+ and zooms in.
    const Case cases[] = {
        { Qt::Key_S, M::ControlModifier, "\x13", 0, "ctrl-s", "file:save" },
        { Qt::Key_Z, M::ControlModifier | M::ShiftModifier, "Z", 0, "ctrl-shift-z", "edit:redo" },
        { Qt::Key_R, M::NoModifier, "r", 0, "r", "tool:rectangle" },
        { Qt::Key_Equal, M::ControlModifier, "=", 0, "ctrl-=", "view:zoom-in" },
        { Qt::Key_Plus, M::ControlModifier | M::ShiftModifier, "+", 0, "ctrl-shift-=", "" },
        { Qt::Key_Plus, M::ControlModifier | M::KeypadModifier, "+", 0, "ctrl-+", "view:zoom-in" },
        { Qt::Key_Minus, M::ControlModifier, "-", 0, "ctrl--", "view:zoom-out" },
        { Qt::Key_Minus, M::ControlModifier | M::KeypadModifier, "-", 0, "ctrl--", "view:zoom-out" },
        { Qt::Key_0, M::ControlModifier | M::KeypadModifier, "0", 0, "ctrl-0", "view:actual-size" },
        { Qt::Key_Apostrophe, M::ControlModifier, "'", 0, "ctrl-'", "view:snap-to-grid" },
        { Qt::Key_QuoteDbl, M::ControlModifier | M::ShiftModifier, "\"", 0, "ctrl-shift-'",
            "view:snap-to-objects" },
        { Qt::Key_Question, M::ShiftModifier, "?", 0, "shift-/", "help:keyboard-shortcuts" },
        { Qt::Key_Exclam, M::ShiftModifier, "!", 0, "shift-1", "" },
        { Qt::Key_BracketLeft, M::ControlModifier, "[", 0, "ctrl-[", "align:bring-to-front" },
        { Qt::Key_Up, M::ShiftModifier, "", 0, "shift-up", "shape:move-up" },
        { Qt::Key_Left, M::NoModifier, "", 0, "left", "shape:move-left-1px" },
        { Qt::Key_Delete, M::NoModifier, "", 0, "delete", "edit:delete" },
        { Qt::Key_Backspace, M::NoModifier, "", 0, "backspace", "" },
        { Qt::Key_Escape, M::NoModifier, "", 0, "escape", "" },
        { Qt::Key_Space, M::NoModifier, " ", 0, "space", "" },
        { Qt::Key_Tab, M::NoModifier, "\t", 0, "tab", "" },
        { Qt::Key_F1, M::NoModifier, "", 0, "f1", "" },
        { Qt::Key_I, M::ControlModifier | M::AltModifier, "i", 0, "ctrl-alt-i", "help:open-dev-tools" },
        { Qt::Key_S, M::MetaModifier, "s", 0, "cmd-s", "" },
        // A Cyrillic layout: the key at the place of S (evdev 31, X11 39) types "ы".
        { 0x44b, M::ControlModifier, QString::fromUtf8("ы"), 39, "ctrl-s", "file:save" },
        { 0x44b, M::NoModifier, QString::fromUtf8("ы"), 39, "s", "" },
    };
    for (const Case& c : cases) {
        QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.scanCode, 0, 0, c.text);
        const std::string descriptor = k.linux.translateKeyboardEvent(event);
        EXPECT_EQ(descriptor, c.descriptor) << c.descriptor;
        k.ran.clear();
        // handleKey() answers whether the descriptor is bound; an empty command in the row means
        // it must return false and run nothing.
        EXPECT_EQ(k.linux.handleKey(descriptor), *c.command != 0) << c.descriptor;
        EXPECT_EQ(k.ran, *c.command ? std::vector<std::string> { c.command } : std::vector<std::string> {})
            << c.descriptor;
    }
    // On macOS Backspace deletes.
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    // The binding written as delete was normalised to backspace for the Mac, so this finds it,
    // whereas the Linux manager has nothing on that key.
    EXPECT_TRUE(k.mac.handleKey(k.mac.translateKeyboardEvent(backspace)));
}

TEST(AppKeymapTest, TheFilterSeesKeysFirstButNotWhileEditingOrInADialog)
{
    coretest::ensureApp();
    CommandManager commands;
    std::vector<std::string> ran;
    for (const char* id : { "tool:rectangle", "file:save" })
        commands.registerSync(id, id, {}, [&ran, id](const Json&) { return ran.push_back(id), Json(); });
    AppKeymapManager keymaps("linux", commands);
    keymaps.add(DEFAULT_KEYMAP());
    keymaps.htmlReady();

    QWidget window;
    window.setObjectName("main");
    auto* layout = new QVBoxLayout(&window);
    auto* canvas = new QWidget(&window);
    canvas->setObjectName("canvas");
    canvas->setFocusPolicy(Qt::StrongFocus);
    auto* field = new QLineEdit(&window);
    field->setObjectName("field");
    layout->addWidget(canvas);
    layout->addWidget(field);
    window.show();
    // setFocus() takes effect in the active window, so the window is made active before the focus
    // moves.
    QApplication::setActiveWindow(&window);

    canvas->setFocus();
    QTest::keyClick(canvas, Qt::Key_R);
    EXPECT_EQ(ran, std::vector<std::string> { "tool:rectangle" });

    field->setFocus();
    QTest::keyClick(field, Qt::Key_R);
    EXPECT_EQ(field->text(), "r");
    EXPECT_EQ(ran.size(), 1u);

    canvas->setFocus();
    QDialog dialog(&window);
    dialog.show();
    // show() leaves the dialog non-modal, so Qt still delivers the key to the canvas and it is the
    // filter that must hold it back.
    QTest::keyClick(canvas, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ran.size(), 1u) << "a dialog is open";
    dialog.hide();
    QTest::keyClick(canvas, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ran, (std::vector<std::string> { "tool:rectangle", "file:save" }));

    // An in-window popover marks itself as a dialog.
    auto* popover = new QWidget(&window);
    popover->setProperty("role", "dialog");
    popover->show();
    QTest::keyClick(canvas, Qt::Key_R);
    EXPECT_EQ(ran.size(), 2u);
}

// The key filter follows modal layers as they show, hide, are marked and go, rather than
// looking at every widget on each key: each step here is one a stale record would get wrong.
TEST(AppKeymapTest, ModalLayersAreFollowedThroughShowingHidingMarkingAndDeleting)
{
    coretest::ensureApp();
    CommandManager commands;
    int ran = 0;
    commands.registerSync(
        "tool:rectangle", "tool:rectangle", {}, [&ran](const Json&) { return ++ran, Json(); });

    QWidget window;
    auto* canvas = new QWidget(&window);
    canvas->setFocusPolicy(Qt::StrongFocus);
    auto* panel = new QWidget(&window);
    // Open before the filter is installed.
    auto* early = new QWidget(&window);
    // This one appears together with the window, before the filter could see it happen, so the
    // filter has to find it when it starts.
    early->setProperty("role", "dialog");
    window.show();
    QApplication::setActiveWindow(&window);
    canvas->setFocus();

    auto keymaps = std::make_unique<AppKeymapManager>("linux", commands);
    keymaps->add(DEFAULT_KEYMAP());
    keymaps->htmlReady();
    // Tells whether this one press ran the command by comparing the counter before and after, so
    // the steps below need not clear it.
    auto pressR = [&] {
        const int before = ran;
        QTest::keyClick(canvas, Qt::Key_R);
        return ran > before;
    };
    EXPECT_FALSE(pressR()) << "a layer open before the filter came";
    // Deleted while visible and without a hide() call, so the filter must drop the layer when the
    // widget is destroyed.
    delete early;
    EXPECT_TRUE(pressR()) << "a deleted layer";

    auto* popover = new QWidget(panel);
    popover->setProperty("role", "dialog");
    popover->show();
    EXPECT_FALSE(pressR());
    // The popover itself gets no hide() call, but it leaves the screen with its parent.
    panel->hide();
    EXPECT_TRUE(pressR()) << "hidden with its parent";
    panel->show();
    EXPECT_FALSE(pressR()) << "shown again with its parent";
    // An invalid QVariant removes the dynamic property, so the widget stays visible but stops
    // counting as a layer. Marking it again below brings no show event either: the change of the
    // property is the sole sign.
    popover->setProperty("role", QVariant());
    EXPECT_TRUE(pressR()) << "no longer marked";
    popover->setProperty("role", "dialog");
    EXPECT_FALSE(pressR()) << "marked while on screen";
    popover->hide();
    EXPECT_TRUE(pressR());

    // A second filter that goes leaves the first one following.
    {
        AppKeymapManager other("linux", commands);
        other.htmlReady();
    }
    QDialog dialog(&window);
    dialog.show();
    EXPECT_FALSE(pressR()) << "a dialog window";
    dialog.hide();
    EXPECT_TRUE(pressR());
    // Removes the filter while the dialog and the window still exist; left to the end of the
    // scope, the dialog would go first.
    keymaps.reset();
}
