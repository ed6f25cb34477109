/*
 * Turns Qt key events into descriptors such as "ctrl-shift-z" and runs the commands bound to them.
 * Bindings are stored under normalised descriptors, and the application-wide filter starts with
 * htmlReady(). Keys are passed over while text is being edited or a modal layer is up; any other
 * key goes through webKey(), mapKeycodeToKey() and buildKeyDescriptor(), and the result is looked
 * up by plain string comparison. A command runs at once or, between holdCommands() and
 * releaseCommands(), joins a queue. The list of modal layers is shared by all managers of the
 * process.
 */
#include "app/core/keymap/AppKeymapManager.h"

#include "app/core/CommandManager.h"
#include "engine/editor/KeymapManager.h"
#include "engine/model/log.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDynamicPropertyChangeEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>
#include <cctype>
#include <map>
#include <utility>

namespace brivo::app {

namespace {

// Keeps empty parts: "a--b" gives "a", "" and "b", and an empty text gives one empty part.
std::vector<std::string> split(const std::string& text, char at)
{
    std::vector<std::string> parts;
    std::string current;
    for (char c : text) {
        if (c == at) {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    parts.push_back(current);
    return parts;
}

std::string lower(std::string text)
{
    // The unsigned char matters, because std::tolower is undefined for negative values other than
    // EOF.
    std::transform(
        text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Legacy key codes of the US layout's printable keys, shifted or not.
int codeOfCharacter(char c)
{
    // Both cases of a letter share one code: 'a' and 'A' give 65.
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 65;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 65;
    if (c >= '0' && c <= '9')
        return c - '0' + 48;
    // A shifted character has the code of the key it sits on, so '!' gives 49, the same as '1'.
    static const std::map<char, int> codes
        = { { ';', 186 }, { ':', 186 }, { '=', 187 }, { '+', 187 }, { ',', 188 }, { '<', 188 }, { '-', 189 },
              { '_', 189 }, { '.', 190 }, { '>', 190 }, { '/', 191 }, { '?', 191 }, { '`', 192 },
              { '~', 192 }, { '[', 219 }, { '{', 219 }, { '\\', 220 }, { '|', 220 }, { ']', 221 },
              { '}', 221 }, { '\'', 222 }, { '"', 222 }, { '!', 49 }, { '@', 50 }, { '#', 51 }, { '$', 52 },
              { '%', 53 }, { '^', 54 }, { '&', 55 }, { '*', 56 }, { '(', 57 }, { ')', 48 }, { ' ', 32 } };
    auto it = codes.find(c);
    // Zero stands for "no code known"; webKey() then falls back to the physical key.
    return it == codes.end() ? 0 : it->second;
}

// X11 and Wayland key codes (evdev + 8) of the US layout: the physical key.
char characterOfScanCode(quint32 scanCode)
{
    static const char* const rows[] = {
        "1234567890-=", // evdev 2..13
        "qwertyuiop[]", // 16..27
        "asdfghjkl;'`", // 30..41
        "\\zxcvbnm,./", // 43..53
    };
    // The evdev code of each row's first key, in the order of the rows above; the two arrays must
    // be changed together.
    static const int starts[] = { 2, 16, 30, 43 };
    // The scan code is unsigned, and anything below the offset of 8 has no evdev code.
    if (scanCode < 8)
        return 0;
    const int evdev = int(scanCode) - 8;
    for (int row = 0; row < 4; ++row) {
        // Scan code 24 is evdev 16, index 0 of the second row, so 'q'. A code in the gap between
        // rows, such as evdev 14, matches none and ends in 0.
        const int index = evdev - starts[row];
        if (index >= 0 && index < int(std::char_traits<char>::length(rows[row])))
            return rows[row][index];
    }
    return 0;
}

struct NamedKey {
    const char* key;
    int code;
};

const std::map<int, NamedKey>& namedKeys()
{
    // Tab and space carry their character here, and translateKeyboardEvent() turns them into the
    // words "tab" and "space". Return and the keypad's Enter share one entry's values, so one
    // binding serves both.
    static const std::map<int, NamedKey> keys = {
        { Qt::Key_Up, { "ArrowUp", 38 } },
        { Qt::Key_Down, { "ArrowDown", 40 } },
        { Qt::Key_Left, { "ArrowLeft", 37 } },
        { Qt::Key_Right, { "ArrowRight", 39 } },
        { Qt::Key_Return, { "Enter", 13 } },
        { Qt::Key_Enter, { "Enter", 13 } },
        { Qt::Key_Escape, { "Escape", 27 } },
        { Qt::Key_Backspace, { "Backspace", 8 } },
        { Qt::Key_Delete, { "Delete", 46 } },
        { Qt::Key_Tab, { "\t", 9 } },
        { Qt::Key_Backtab, { "\t", 9 } },
        { Qt::Key_Space, { " ", 32 } },
        { Qt::Key_Home, { "Home", 36 } },
        { Qt::Key_End, { "End", 35 } },
        { Qt::Key_PageUp, { "PageUp", 33 } },
        { Qt::Key_PageDown, { "PageDown", 34 } },
        { Qt::Key_Insert, { "Insert", 45 } },
        { Qt::Key_Shift, { "Shift", 16 } },
        { Qt::Key_Control, { "Control", 17 } },
        { Qt::Key_Alt, { "Alt", 18 } },
        { Qt::Key_Meta, { "Meta", 91 } },
        { Qt::Key_CapsLock, { "CapsLock", 20 } },
    };
    return keys;
}

// Dialog, menu and popup windows, and the dialogs and popovers drawn inside a window, which
// mark themselves with role "dialog".
bool isModalLayer(const QWidget* widget)
{
    // A tooltip's window type shares the popup bits, but it takes no keys and is no layer.
    if (widget->isWindow()
        && (qobject_cast<const QDialog*>(widget) || qobject_cast<const QMenu*>(widget)
            || widget->windowType() == Qt::Popup))
        return true;
    return widget->property("role").toString() == QLatin1String("dialog");
}

// The modal layers that may be on screen, kept by the installed key filters as widgets show
// and hide: a key then asks a handful of widgets instead of every widget of the process.
struct ModalLayers {
    // Number of managers whose filter is installed. Only while it is above zero can the list be
    // relied on, since the filters keep it up to date.
    int trackers = 0;
    // Guarded pointers, because a widget can be destroyed while it is still listed; its entry then
    // reads as null and is dropped by forget() or any().
    std::vector<QPointer<QWidget>> shown;

    void note(QWidget* widget)
    {
        if (!isModalLayer(widget))
            return;
        // A widget can be reported more than once, for instance by several installed filters, and
        // must be listed only once.
        for (const QPointer<QWidget>& known : shown)
            if (known == widget)
                return;
        shown.emplace_back(widget);
    }
    void forget(QWidget* widget)
    {
        std::erase_if(shown, [widget](const QPointer<QWidget>& known) { return !known || known == widget; });
    }
    // Being listed is not enough: visibility and role are asked again, since a widget's role may
    // have changed after it was noted.
    bool any()
    {
        std::erase_if(shown, [](const QPointer<QWidget>& known) { return !known; });
        return std::any_of(shown.begin(), shown.end(),
            [](const QPointer<QWidget>& known) { return known->isVisible() && isModalLayer(known); });
    }
};

ModalLayers& modalLayers()
{
    // One list for the process, used without a lock, so it belongs to the GUI thread like the
    // widgets it holds.
    static ModalLayers layers;
    return layers;
}

// The slow way, through every widget, for callers that ask before any filter is installed.
bool scanForModalLayer()
{
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->isVisible() && isModalLayer(widget))
            return true;
    return false;
}

} // namespace

AppKeymapManager::AppKeymapManager(std::string platform, CommandManager& commands, QObject* parent)
    : QObject(parent)
    , platform(std::move(platform))
    , m_commands(commands)
{ }

AppKeymapManager::~AppKeymapManager()
{
    // Undoes htmlReady(). The application object may already be gone at this point, and then there
    // is no filter to remove.
    if (m_installed) {
        --modalLayers().trackers;
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(this);
    }
}

// Adding a descriptor again replaces its command but keeps its place in the list, so later
// bindings override earlier ones without reordering them.
void AppKeymapManager::add(const std::vector<KeyBinding>& bindings)
{
    for (const auto& [written, command] : bindings) {
        if (written.empty())
            continue;
        // Normalised first, so that two spellings of the same combination meet in one entry and
        // match what translateKeyboardEvent() produces.
        const std::string descriptor = normalizeKeyDescriptor(written);
        auto it = std::find_if(
            m_keymap.begin(), m_keymap.end(), [&](const KeyBinding& b) { return b.first == descriptor; });
        if (it != m_keymap.end())
            it->second = command;
        else
            m_keymap.emplace_back(descriptor, command);
    }
}

std::map<std::string, std::string> AppKeymapManager::getAllFormattedKeyByCommand() const
{
    std::map<std::string, std::string> out;
    // Goes in binding order and overwrites, which is why the last binding of a command supplies
    // its label.
    for (const auto& [descriptor, command] : m_keymap)
        out[command] = formatKeyDescriptor(descriptor);
    return out;
}

std::optional<std::string> AppKeymapManager::getFormattedKey(const std::string& commandId) const
{
    // Builds the whole map for one lookup; a caller that needs many labels does better to take the
    // map once.
    auto all = getAllFormattedKeyByCommand();
    auto it = all.find(commandId);
    if (it == all.end())
        return std::nullopt;
    return it->second;
}

std::string AppKeymapManager::formatKeyDescriptor(const std::string& descriptor) const
{
    const bool mac = platform == "darwin";
    std::string text = descriptor;
    // The minus key is written as the separator itself. "ctrl--" becomes "ctrl-minus" before the
    // split, which would otherwise yield two empty parts.
    const auto dashes = text.find("--");
    if (dashes != std::string::npos)
        text.replace(dashes, 2, "-minus");
    // The first text of each pair is for macOS, the second for other platforms.
    static const std::map<std::string, std::pair<const char*, const char*>> parts = {
        { "mod", { "\u2318", "Ctrl" } },
        { "cmd", { "\u2318", "cmd" } },
        { "ctrl", { "\u2303", "Ctrl" } },
        { "shift", { "\u21e7", "Shift" } },
        { "alt", { "\u2325", "Alt" } },
        { "space", { "Space", "Space" } },
        { "escape", { "Escape", "Escape" } },
        { "minus", { "-", "minus" } },
        { "enter", { "\u23ce", "\u23ce" } },
        { "backspace", { "\u232b", "Backspace" } },
        { "delete", { "\u232b", "Delete" } },
        { "up", { "\u2191", "\u2191" } },
        { "down", { "\u2193", "\u2193" } },
        { "left", { "\u2190", "\u2190" } },
        { "right", { "\u2192", "\u2192" } },
    };
    std::string out;
    bool first = true;
    // "ctrl-shift-z" becomes "Ctrl+Shift+Z", or on macOS the two symbols followed by "Z" with
    // nothing between. Single characters are put in upper case, and unknown longer names stay as
    // they are.
    for (const std::string& part : split(text, '-')) {
        if (!first && !mac)
            out += "+";
        first = false;
        auto it = parts.find(part);
        if (it != parts.end())
            out += mac ? it->second.first : it->second.second;
        else if (part.size() == 1)
            out += char(std::toupper(static_cast<unsigned char>(part[0])));
        else
            out += part;
    }
    return out;
}

std::string AppKeymapManager::normalizeKeyDescriptor(const std::string& written) const
{
    // The grammar is the engine key map's; only the platform comes from here.
    return KeymapManager::normalizeKeyDescriptor(written, platform);
}

// The modifier order is fixed as cmd, ctrl, alt, shift. Lookup compares whole strings, so the same
// combination in another order would not be found.
std::string AppKeymapManager::buildKeyDescriptor(
    bool cmd, bool ctrl, bool alt, bool shift, const std::string& key)
{
    // Without a key the result is empty even if modifiers are down, so no half descriptor such as
    // "ctrl-" arises.
    if (key.empty()) {
        log::info("KeymapManager buildKeyDescriptor() - No key provided!");
        return {};
    }
    std::string out;
    for (auto [on, name] :
        { std::pair { cmd, "cmd" }, { ctrl, "ctrl" }, { alt, "alt" }, { shift, "shift" } }) {
        if (on)
            out += std::string(name) + "-";
    }
    // The words for plus and minus become the characters themselves: ctrl with "minus" gives
    // "ctrl--".
    return out + (key == "plus" ? "+" : key == "minus" ? "-" : key);
}

// The code wins over the text, so that shift does not change the key's name: Shift+1 arrives as
// "!" with code 49 and still gives "1".
std::string AppKeymapManager::mapKeycodeToKey(int keyCode, const std::string& keyText)
{
    if (keyCode >= 48 && keyCode <= 57)
        return std::string(1, char('0' + keyCode - 48));
    // Keypad digits have codes of their own but get the same names as the top row: 97 gives "1".
    if (keyCode >= 96 && keyCode <= 105)
        return std::string(1, char('0' + keyCode - 96));
    static const std::map<int, const char*> names
        = { { 186, ";" }, { 187, "=" }, { 188, "," }, { 109, "-" }, { 189, "-" }, { 107, "+" }, { 110, "." },
              { 190, "." }, { 111, "/" }, { 191, "/" }, { 192, "`" }, { 219, "[" }, { 220, "\\" },
              { 221, "]" }, { 222, "'" }, { 38, "up" }, { 40, "down" }, { 37, "left" }, { 39, "right" } };
    auto it = names.find(keyCode);
    if (it != names.end())
        return it->second;
    // Letters and named keys have no entry above and take their text in lower case: "A" gives "a"
    // and "Escape" gives "escape".
    return lower(keyText);
}

std::pair<std::string, int> AppKeymapManager::webKey(const QKeyEvent& event)
{
    const int key = event.key();
    // Must come before the general cases, since Qt uses the same key values for the keypad and the
    // main keys and only the modifier tells them apart. Keypad 5 gives code 96 + 5 = 101. Keys not
    // handled here, such as Enter or the arrows, go on to the named keys.
    if (event.modifiers() & Qt::KeypadModifier) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return { std::string(1, char(key)), 96 + key - Qt::Key_0 };
        static const std::map<int, std::pair<const char*, int>> keypad = { { Qt::Key_Plus, { "+", 107 } },
            { Qt::Key_Minus, { "-", 109 } }, { Qt::Key_Period, { ".", 110 } },
            { Qt::Key_Slash, { "/", 111 } }, { Qt::Key_Asterisk, { "*", 106 } } };
        auto it = keypad.find(key);
        if (it != keypad.end())
            return { it->second.first, it->second.second };
    }
    auto named = namedKeys().find(key);
    if (named != namedKeys().end())
        return { named->second.key, named->second.code };
    // F5 gives the text "F5" and code 112 + 4 = 116.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return { "F" + std::to_string(key - Qt::Key_F1 + 1), 112 + key - Qt::Key_F1 };

    // The physical key, where the platform tells it: Windows' virtual keys are the
    // legacy codes, X11 and Wayland scan codes map through the US layout.
    int physical = 0;
#if defined(Q_OS_WIN)
    physical = int(event.nativeVirtualKey());
#else
    const QString qpa = QGuiApplication::platformName();
    // Any other platform that reports a scan code is read in the same way; a code outside the
    // table leaves physical at 0.
    if (qpa == "xcb" || qpa.startsWith("wayland") || event.nativeScanCode() != 0) {
        if (char c = characterOfScanCode(event.nativeScanCode()))
            physical = codeOfCharacter(c);
    }
#endif
    // Qt's values in this range are the ASCII characters, so a Latin layout is followed by
    // character and not by place. The physical key only fills in for characters without a code.
    if (key > 0 && key <= 0x7f) {
        const char c = char(key);
        const int code = codeOfCharacter(c);
        // Qt names letters in upper case whatever the shift state.
        std::string text(1, c);
        return { text, code ? code : physical };
    }
    if (physical) {
        // A non-Latin layout: the key's place decides.
        char c = 0;
        // On a Cyrillic layout the key in the place of Q has scan code 24, which leads to 'q',
        // code 81 and the text "Q".
        if (physical >= 65 && physical <= 90)
            c = char(physical);
        else if (physical >= 48 && physical <= 57)
            c = char(physical);
        // Other keys return a single NUL as text with a valid code. translateKeyboardEvent()
        // replaces the NUL, and mapKeycodeToKey() then names the key by its code, 186 giving ";".
        return { std::string(1, c ? c : '\0'), physical };
    }
    const QString text = event.text();
    // Nothing identifies the key, so the code is 0 and only the event's own text is left.
    return { text.toStdString(), 0 };
}

std::string AppKeymapManager::translateKeyboardEvent(const QKeyEvent& event) const
{
    const Qt::KeyboardModifiers mods = event.modifiers();
    // Qt reports Command as Control on macOS unless told otherwise; the application
    // sets AA_MacDontSwapCtrlAndMeta so that Meta is Command everywhere.
    const bool cmd = mods & Qt::MetaModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    const bool shift = mods & Qt::ShiftModifier;
    auto [keyValue, keyCode] = webKey(event);
    std::string k = keyValue;
    // Text that is empty, NUL or not ASCII cannot name a key, so the code stands in for it. With
    // no code either, k is empty and so is the descriptor in the end.
    if (k.empty() || static_cast<unsigned char>(k[0]) > 127 || k[0] == '\0')
        k = keyCode ? std::string(1, char(keyCode)) : std::string();
    std::string key;
    // Tab and space need words, as their bare characters would be unreadable at the end of a
    // descriptor.
    if (k == "\t")
        key = "tab";
    else if (k == " ")
        key = "space";
    else
        key = mapKeycodeToKey(keyCode, k);
    return buildKeyDescriptor(cmd, ctrl, alt, shift, key);
}

bool AppKeymapManager::inModalDialog()
{
    // Qt's own modal and popup widgets are the quick answer; the layers below add those it does
    // not report, such as dialogs drawn inside a window.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return true;
    ModalLayers& layers = modalLayers();
    return layers.trackers > 0 ? layers.any() : scanForModalLayer();
}

bool AppKeymapManager::inEditMode()
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return false;
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus)
        || qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus))
        return true;
    // A combo box without a text field only offers choices, so keys stay available for commands.
    if (auto* combo = qobject_cast<QComboBox*>(focus); combo && combo->isEditable())
        return true;
    // The in-place text editor and anything else that edits text marks itself.
    for (QWidget* w = focus; w; w = w->parentWidget()) {
        if (w->property("contenteditable").toString() == "true")
            return true;
        if (qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))
            return true;
    }
    return false;
}

std::optional<std::string> AppKeymapManager::boundCommand(const std::string& descriptor) const
{
    // A linear search, since the list is kept in binding order and not sorted by descriptor.
    for (const auto& [bound, command] : m_keymap) {
        if (bound == descriptor)
            return command;
    }
    return std::nullopt;
}

// Returns true when the key is bound, which tells the filter to stop it. That includes a command
// that is only queued and one that fails later.
bool AppKeymapManager::handleKey(const std::string& descriptor)
{
    auto command = boundCommand(descriptor);
    if (!command)
        return false;
    if (m_holding) {
        m_held.push_back(*command);
        return true;
    }
    // Not waited for; a failure does not stop later keys.
    m_commands.execute(*command, Json::object(), [](Outcome) {});
    return true;
}

void AppKeymapManager::holdCommands()
{
    m_holding = true;
}

void AppKeymapManager::releaseCommands()
{
    // Cleared before the loop, so a key handled while these commands run is executed and not
    // queued.
    m_holding = false;
    // The queue is moved out first. A command that starts a new hold can then add to m_held
    // without disturbing this loop.
    for (const std::string& command : std::exchange(m_held, {}))
        m_commands.execute(command, Json::object(), [](Outcome) {});
}

void AppKeymapManager::htmlReady()
{
    // Without an application nothing is marked as installed, so a later call can still succeed.
    if (m_installed || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(this);
    m_installed = true;
    // From here on the filter sees every widget show and hide; what is on screen already is
    // looked for once.
    ModalLayers& layers = modalLayers();
    // Only the first manager fills the list; for later ones it is already current. It is cleared
    // because it may hold entries from a time when filters were installed before.
    if (layers.trackers++ == 0) {
        layers.shown.clear();
        for (QWidget* widget : QApplication::allWidgets())
            if (widget->isVisible())
                layers.note(widget);
    }
}

bool AppKeymapManager::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Bookkeeping for the modal layers only: these events are never stopped. A role set on a
    // visible widget counts like a show, while a hidden widget is noted when it appears.
    if (type == QEvent::Show || type == QEvent::Hide || type == QEvent::DynamicPropertyChange) {
        if (watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (type == QEvent::Hide)
                modalLayers().forget(widget);
            else if (type == QEvent::Show
                || (static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "role"
                    && widget->isVisible()))
                modalLayers().note(widget);
        }
        return QObject::eventFilter(watched, event);
    }
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    // A key reaches the window object first, then the focused widget; only the
    // first delivery is looked at (later ones find the same answer).
    if (inEditMode() || inModalDialog())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const std::string descriptor = translateKeyboardEvent(*key);
    // Only looks the command up. Running it here as well would execute it twice, as the key press
    // still follows.
    if (type == QEvent::ShortcutOverride) {
        // Claim bound keys so that no shortcut fires; the press follows.
        if (boundCommand(descriptor)) {
            event->accept();
            return true;
        }
        return false;
    }
    if (handleKey(descriptor)) {
        event->accept();
        return true;
    }
    return false;
}

} // namespace brivo::app
