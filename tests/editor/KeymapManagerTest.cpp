/*
 * Follows key presses from the Qt event to the change they make in the document. A press is
 * translated into a descriptor such as "ctrl-shift-z", which is looked up in the editor's key map;
 * the tests check the translation, the per-platform normal forms and labels, and the commands run
 * through a shown canvas. The fixture fixes the platform before each test, since the meaning of a
 * descriptor depends on it, so a test that wants another platform sets it before building its
 * Editor. The canvas tests count what reaches onKeyDown, because a key that ran a command must not
 * arrive there as well.
 */
#include "engine/editor/KeymapManager.h"

#include "EditorTestEnv.h"
#include "engine/view/CanvasWidget.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <vector>

namespace brivo::test {
namespace {

// One key press as Qt reports it and the descriptor it must give. An empty descriptor stands for a
// key that has none, as with é.
struct KeyCase {
    int key;
    Qt::KeyboardModifiers modifiers;
    // UTF-8 text the key types. With Ctrl held it can be a control character, "\x1a" for Ctrl+Z,
    // so a descriptor can't simply be built from it.
    const char* text;
    const char* descriptor;
    bool bound; // by the engine's default key map
};

// Shifted symbols are named after the unshifted key of a US layout, so Shift with Key_Question
// gives "shift-/". The keypad's plus comes without Shift and stays "ctrl-+", while plus on the
// main row becomes "ctrl-shift-="; only the first is bound. Both minus keys share "ctrl--".
const KeyCase KEY_CASES[] = {
    { Qt::Key_Z, Qt::ControlModifier, "\x1a", "ctrl-z", true },
    { Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "Z", "ctrl-shift-z", true },
    { Qt::Key_A, Qt::ShiftModifier, "A", "shift-a", false },
    { Qt::Key_Question, Qt::ShiftModifier, "?", "shift-/", false },
    { Qt::Key_Exclam, Qt::ShiftModifier, "!", "shift-1", false },
    { Qt::Key_AsciiTilde, Qt::ShiftModifier, "~", "shift-`", false },
    { Qt::Key_Equal, Qt::ControlModifier, "=", "ctrl-=", true },
    { Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, "+", "ctrl-shift-=", false },
    { Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, "+", "ctrl-+", true },
    { Qt::Key_Minus, Qt::ControlModifier, "-", "ctrl--", true },
    { Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, "-", "ctrl--", true },
    { Qt::Key_5, Qt::KeypadModifier, "5", "5", false },
    { Qt::Key_0, Qt::ControlModifier, "0", "ctrl-0", true },
    { Qt::Key_Apostrophe, Qt::ControlModifier, "'", "ctrl-'", true },
    { Qt::Key_BracketRight, Qt::NoModifier, "]", "]", true },
    { Qt::Key_BracketLeft, Qt::ControlModifier, "\x1b", "ctrl-[", true },
    { Qt::Key_Up, Qt::ControlModifier, "", "ctrl-up", true },
    { Qt::Key_Left, Qt::AltModifier, "", "alt-left", false },
    { Qt::Key_Escape, Qt::NoModifier, "\x1b", "escape", false },
    { Qt::Key_Space, Qt::NoModifier, " ", "space", false },
    { Qt::Key_Tab, Qt::NoModifier, "\t", "tab", false },
    { Qt::Key_Return, Qt::NoModifier, "\r", "enter", false },
    { Qt::Key_Delete, Qt::NoModifier, "", "delete", true },
    { Qt::Key_Backspace, Qt::NoModifier, "\b", "backspace", true },
    { Qt::Key_Down, Qt::ShiftModifier, "", "shift-down", true },
    { Qt::Key_F5, Qt::NoModifier, "", "f5", false },
    { Qt::Key_Eacute, Qt::NoModifier, "é", "", false },
};

class KeymapManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureWidgetApplication();
        // Without this, "mod" would turn into cmd or ctrl according to the machine that runs the
        // tests.
        Editor::overridePlatform("linux");
    }
    // The override is static and would otherwise carry over into tests that run later in the same
    // process.
    void TearDown() override { Editor::overridePlatform(std::nullopt); }
};

TEST_F(KeymapManagerTest, QtKeysGiveTheirDescriptorsAndTheDefaultBindings)
{
    Editor editor(nullptr, createDefaultEditorOptions());
    for (const KeyCase& c : KEY_CASES) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, QString::fromUtf8(c.text));
        const std::string descriptor = KeymapManager::translateKeyboardEvent(toKeyEvent(event));
        EXPECT_EQ(descriptor, c.descriptor) << c.descriptor;
        // For é the descriptor is empty, so this also checks that the default map has no entry
        // under the empty string.
        EXPECT_EQ(editor.keymap.getKeymap().count(descriptor) > 0, c.bound) << c.descriptor;
    }
}

TEST_F(KeymapManagerTest, DescriptorsNormaliseAndFormatPerPlatform)
{
    struct Case {
        const char* text;
        const char* platform;
        // Expected result: the normal form in `cases`, the display label in `labels`.
        const char* normal;
    };
    // "mod" becomes cmd on darwin and ctrl on the other platforms, letters become lower case, and
    // modifiers are put in the order cmd, ctrl, alt, shift. The words minus and plus become their
    // signs, and modifiers without a key give an empty result.
    const Case cases[] = {
        { "mod-shift-z", "win32", "ctrl-shift-z" },
        { "mod-shift-z", "darwin", "cmd-shift-z" },
        { "Shift-Mod-Z", "linux", "ctrl-shift-z" },
        { "mod-minus", "linux", "ctrl--" },
        { "mod-plus", "linux", "ctrl-+" },
        { "alt-shift-ctrl-cmd-k", "linux", "cmd-ctrl-alt-shift-k" },
        { "delete", "darwin", "backspace" },
        { "delete", "linux", "delete" },
        { "mod-", "linux", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeymapManager::normalizeKeyDescriptor(c.text, c.platform), c.normal) << c.text;

    // On darwin the symbols follow each other without a separator; elsewhere a plus joins the
    // parts, so "ctrl-+" reads "Ctrl++". In the last case cmd and f5 come out as they were
    // written.
    const Case labels[] = {
        { "ctrl-shift-g", "win32", "Ctrl+Shift+G" },
        { "cmd-shift-z", "darwin", "⌘⇧Z" },
        { "ctrl--", "linux", "Ctrl+-" },
        { "ctrl-+", "linux", "Ctrl++" },
        { "mod-backspace", "darwin", "⌘⌫" },
        { "alt-enter", "linux", "Alt+Enter" },
        { "shift-up", "linux", "Shift+↑" },
        { "cmd-f5", "linux", "cmd+f5" },
    };
    for (const Case& c : labels)
        EXPECT_EQ(KeymapManager::formatKeyDescriptor(c.text, c.platform), c.normal) << c.text;
}

// On darwin "delete" normalises to "backspace", so both entries land on one key. The test leaves
// open which of the two handlers is kept.
TEST_F(KeymapManagerTest, MacBindingsForDeleteAndBackspaceCollapse)
{
    Editor::overridePlatform("darwin");
    Editor editor(nullptr, createDefaultEditorOptions([](EditorOptions& o) {
        // The size of 1 expected below also shows that a keymap given here isn't merged with the
        // default bindings.
        o.keymap = { { "delete", [](Editor&) {} }, { "backspace", [](Editor&) {} } };
    }));
    EXPECT_EQ(editor.keymap.getKeymap().size(), 1u);
    EXPECT_EQ(editor.keymap.getKeymap().count("backspace"), 1u);
}

TEST_F(KeymapManagerTest, BoundKeysOnTheCanvasRunAndStopThere)
{
    QWidget holder;
    holder.resize(400, 300);
    // The holder owns the canvas as its Qt parent, so the editor reference below is good for as
    // long as the holder lives.
    auto* canvas = new CanvasWidget(&holder);
    holder.show();
    Editor& editor = canvas->editor();
    editor.fit();
    editor.newDoc();
    int keyDowns = 0;
    // The modifier keys' own presses reach the canvas too; count the others.
    editor.onKeyDown.addListener([&](const KeyEvent& e) { keyDowns += e.key != "Control"; });
    canvas->setFocus();

    QTest::keyClick(canvas, Qt::Key_Apostrophe, Qt::ControlModifier);
    EXPECT_TRUE(editor.getShowGrid());
    QTest::keyClick(canvas, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_NEAR(editor.getScale(), 1.1, 1e-9);
    // The keypad's minus has the same descriptor as the main one, so it takes the scale from 1.1
    // back to 1.0.
    QTest::keyClick(canvas, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_NEAR(editor.getScale(), 1.0, 1e-9);
    EXPECT_EQ(keyDowns, 0);
    // Q has no binding, so it must reach the listener; this also proves that the counter works and
    // the 0 above means something.
    QTest::keyClick(canvas, Qt::Key_Q);
    EXPECT_EQ(keyDowns, 1);

    // Typing in a field is not a command; nor is a key while disabled.
    auto* field = new QLineEdit(&holder);
    field->show();
    field->setFocus();
    // The event goes straight to the keymap, since a real press would be delivered to the focused
    // field and not to the canvas.
    EXPECT_FALSE(editor.keymap.handleKeyEvent(
        toKeyEvent(QKeyEvent(QEvent::KeyPress, Qt::Key_Apostrophe, Qt::ControlModifier, "'"))));
    // The focus has to leave the field first, or the next key could be refused because of the
    // field and not because the editor is disabled.
    canvas->setFocus();
    editor.setEnabled(false);
    QTest::keyClick(canvas, Qt::Key_Apostrophe, Qt::ControlModifier);
    // The grid is still on from the first press; a command that switched it off again would show
    // here.
    EXPECT_TRUE(editor.getShowGrid());
}

TEST_F(KeymapManagerTest, EditingKeysOnTheCanvasMakeOneStepEachAndNeverReachTheTool)
{
    QWidget holder;
    holder.resize(400, 300);
    auto* canvas = new CanvasWidget(&holder);
    holder.show();
    Editor& editor = canvas->editor();
    editor.fit();
    // Shift with an arrow moves by one grid cell, 20 across and 5 down; the unequal sizes would
    // reveal swapped axes.
    editor.setGridSize({ 20, 5 });
    int keyDowns = 0;
    editor.onKeyDown.addListener(
        [&](const KeyEvent& e) { keyDowns += e.key != "Control" && e.key != "Shift"; });
    canvas->setFocus();

    // Looks the shape up anew on each call, because every case reloads the document and the check
    // runs after the key has changed it.
    auto shape = [&](const char* id) { return shapeById(editor, id); };
    // Counts direct children only. Each case starts with three, a, b and g, so a cut leaves 2, a
    // duplicate or paste makes 4, and deleting a and b leaves 1.
    auto pageChildren = [&] { return editor.getCurrentPage()->children.size(); };
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::vector<const char*> selected;
        const char* action; // the undo step the key makes; empty: none
        std::function<bool()> done;
    };
    // a (0,0) lies below b (20,0) on the page; g groups c and d.
    const std::vector<Case> cases = {
        { Qt::Key_X, Qt::ControlModifier, { "a" }, "cut",
            [&] { return !shape("a") && pageChildren() == 2; } },
        { Qt::Key_C, Qt::ControlModifier, { "a" }, "",
            [&] { return QGuiApplication::clipboard()->text().contains("<pyx>"); } },
        { Qt::Key_D, Qt::ControlModifier, { "a" }, "duplicate",
            [&] { return pageChildren() == 4 && editor.selection.getShapes().front()->left == 30; } },
        { Qt::Key_V, Qt::ControlModifier, { "b" }, "paste", [&] { return pageChildren() == 4; } },
        { Qt::Key_Delete, Qt::NoModifier, { "a" }, "delete", [&] { return !shape("a"); } },
        { Qt::Key_Backspace, Qt::NoModifier, { "a", "b" }, "delete", [&] { return pageChildren() == 1; } },
        { Qt::Key_BracketRight, Qt::NoModifier, { "a" }, "bring-forward",
            [&] { return shape("a")->indexInParent() == 1; } },
        { Qt::Key_BracketLeft, Qt::NoModifier, { "b" }, "send-backward",
            [&] { return shape("b")->indexInParent() == 0; } },
        { Qt::Key_BracketRight, Qt::ControlModifier, { "a" }, "bring-to-front",
            [&] { return shape("a")->indexInParent() == 2; } },
        { Qt::Key_BracketLeft, Qt::ControlModifier, { "g" }, "send-to-back",
            [&] { return shape("g")->indexInParent() == 0; } },
        { Qt::Key_G, Qt::ControlModifier, { "a", "b" }, "group",
            [&] { return shape("a")->parent == editor.selection.getShapes().front().get(); } },
        { Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier, { "g" }, "ungroup",
            [&] { return !shape("g") && shape("c")->parent == editor.getCurrentPage(); } },
        { Qt::Key_Up, Qt::NoModifier, { "a" }, "move", [&] { return shape("a")->top == -1; } },
        { Qt::Key_Down, Qt::NoModifier, { "a" }, "move", [&] { return shape("a")->top == 1; } },
        { Qt::Key_Left, Qt::NoModifier, { "a" }, "move", [&] { return shape("a")->left == -1; } },
        { Qt::Key_Right, Qt::NoModifier, { "a" }, "move", [&] { return shape("a")->left == 1; } },
        { Qt::Key_Up, Qt::ShiftModifier, { "a" }, "move", [&] { return shape("a")->top == -5; } },
        { Qt::Key_Down, Qt::ShiftModifier, { "a" }, "move", [&] { return shape("a")->top == 5; } },
        { Qt::Key_Left, Qt::ShiftModifier, { "a" }, "move", [&] { return shape("a")->left == -20; } },
        { Qt::Key_Right, Qt::ShiftModifier, { "a" }, "move", [&] { return shape("a")->left == 20; } },
    };
    for (const Case& c : cases) {
        const std::string name = QKeySequence(int(c.modifiers) | c.key).toString().toStdString();
        editor.loadFromJSON(pageJson(rectJson("a", 0, 0, 10, 10) + "," + rectJson("b", 20, 0, 10, 10) + ","
            + R"({"id":"g","type":"Group","left":0,"top":50,"width":30,"height":10,"children":[)"
            + rectJson("c", 0, 50, 10, 10) + "," + rectJson("d", 20, 50, 10, 10) + "]}"));
        // The cut case runs before the copy case; text it left behind could let the copy check
        // pass without a copy.
        QGuiApplication::clipboard()->clear();
        if (c.key == Qt::Key_V)
            editor.actions.copy(ShapeList { shape("a") });
        ShapeList selected;
        for (const char* id : c.selected)
            selected.push_back(shape(id));
        editor.selection.select(selected);
        // Read after loading, copying and selecting, so that only steps made by the key itself are
        // counted.
        const size_t steps = editor.transform.undoHistory.size();
        keyDowns = 0;

        QTest::keyClick(canvas, c.key, c.modifiers);
        EXPECT_TRUE(c.done()) << name;
        EXPECT_EQ(keyDowns, 0) << name << ": the key went on to the tool";
        const bool step = *c.action != 0;
        EXPECT_EQ(editor.transform.undoHistory.size(), steps + (step ? 1 : 0)) << name;
        // Entry 0 is the newest step. If the key made none, it would be an older step or missing,
        // so the name is compared only once the history has grown.
        if (step && editor.transform.undoHistory.size() > steps) {
            EXPECT_EQ(editor.transform.undoHistory.get(0)->name, c.action) << name;
        }
    }
}

// An exception from a handler must not leave handleKeyEvent; the false result tells the caller
// that the key is still unhandled.
TEST_F(KeymapManagerTest, AFailingBindingLetsTheKeyPass)
{
    Editor editor(nullptr, createDefaultEditorOptions([](EditorOptions& o) {
        o.keymap = { { "x", [](Editor&) { throw Error("broken"); } } };
    }));
    KeyEvent x;
    x.key = "x";
    x.keyCode = 88;
    EXPECT_FALSE(editor.keymap.handleKeyEvent(x));
}

} // namespace
} // namespace brivo::test
