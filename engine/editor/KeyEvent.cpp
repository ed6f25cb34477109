/*
 * Translates a Qt key event into browser terms: a key name or character, a legacy key code and
 * separate modifier flags. The lookup tries named keys, letters, digits, function keys, keypad
 * operators and punctuation, then any other printable text. The first branch that matches sets the
 * key, so the order decides between tables that share Qt keys. The tables are constant and built
 * on first use.
 */
#include "engine/editor/KeyEvent.h"

#include <QKeyEvent>
#include <unordered_map>

namespace brivo {

namespace {

struct KeyName {
    const char* key;
    int code;
};

// Keys without text, by their browser names and legacy codes.
const std::unordered_map<int, KeyName>& namedKeys()
{
    // Qt reports Shift+Tab as Key_Backtab, so both tab entries give "Tab" and code 9, and the
    // shift flag tells them apart.
    static const std::unordered_map<int, KeyName> table {
        { Qt::Key_Escape, { "Escape", 27 } },
        { Qt::Key_Return, { "Enter", 13 } },
        { Qt::Key_Enter, { "Enter", 13 } },
        { Qt::Key_Tab, { "Tab", 9 } },
        { Qt::Key_Backtab, { "Tab", 9 } },
        { Qt::Key_Backspace, { "Backspace", 8 } },
        { Qt::Key_Delete, { "Delete", 46 } },
        { Qt::Key_Insert, { "Insert", 45 } },
        { Qt::Key_Home, { "Home", 36 } },
        { Qt::Key_End, { "End", 35 } },
        { Qt::Key_PageUp, { "PageUp", 33 } },
        { Qt::Key_PageDown, { "PageDown", 34 } },
        { Qt::Key_Left, { "ArrowLeft", 37 } },
        { Qt::Key_Up, { "ArrowUp", 38 } },
        { Qt::Key_Right, { "ArrowRight", 39 } },
        { Qt::Key_Down, { "ArrowDown", 40 } },
        { Qt::Key_Shift, { "Shift", 16 } },
        { Qt::Key_Control, { "Control", 17 } },
        { Qt::Key_Alt, { "Alt", 18 } },
        { Qt::Key_Meta, { "Meta", 91 } },
        { Qt::Key_CapsLock, { "CapsLock", 20 } },
        { Qt::Key_Space, { " ", 32 } },
    };
    return table;
}

// Punctuation and the shifted symbols of a US layout, by the key that types them.
const std::unordered_map<int, std::pair<char, int>>& punctuation()
{
    // Both symbols of a key share its code, so "=" and "+" both give 187, and "!" gives 49, the
    // code of the digit 1.
    static const std::unordered_map<int, std::pair<char, int>> table {
        { Qt::Key_Semicolon, { ';', 186 } },
        { Qt::Key_Colon, { ':', 186 } },
        { Qt::Key_Equal, { '=', 187 } },
        { Qt::Key_Plus, { '+', 187 } },
        { Qt::Key_Comma, { ',', 188 } },
        { Qt::Key_Less, { '<', 188 } },
        { Qt::Key_Minus, { '-', 189 } },
        { Qt::Key_Underscore, { '_', 189 } },
        { Qt::Key_Period, { '.', 190 } },
        { Qt::Key_Greater, { '>', 190 } },
        { Qt::Key_Slash, { '/', 191 } },
        { Qt::Key_Question, { '?', 191 } },
        { Qt::Key_QuoteLeft, { '`', 192 } },
        { Qt::Key_AsciiTilde, { '~', 192 } },
        { Qt::Key_BracketLeft, { '[', 219 } },
        { Qt::Key_BraceLeft, { '{', 219 } },
        { Qt::Key_Backslash, { '\\', 220 } },
        { Qt::Key_Bar, { '|', 220 } },
        { Qt::Key_BracketRight, { ']', 221 } },
        { Qt::Key_BraceRight, { '}', 221 } },
        { Qt::Key_Apostrophe, { '\'', 222 } },
        { Qt::Key_QuoteDbl, { '"', 222 } },
        { Qt::Key_Exclam, { '!', 49 } },
        { Qt::Key_At, { '@', 50 } },
        { Qt::Key_NumberSign, { '#', 51 } },
        { Qt::Key_Dollar, { '$', 52 } },
        { Qt::Key_Percent, { '%', 53 } },
        { Qt::Key_AsciiCircum, { '^', 54 } },
        { Qt::Key_Ampersand, { '&', 55 } },
        { Qt::Key_Asterisk, { '*', 56 } },
        { Qt::Key_ParenLeft, { '(', 57 } },
        { Qt::Key_ParenRight, { ')', 48 } },
    };
    return table;
}

// Operators of the number pad.
const std::unordered_map<int, std::pair<char, int>>& keypadOperators()
{
    // Shares Qt keys with punctuation(), so it counts only when the keypad modifier is set. A
    // keypad comma is reported as the decimal point.
    static const std::unordered_map<int, std::pair<char, int>> table {
        { Qt::Key_Asterisk, { '*', 106 } },
        { Qt::Key_Plus, { '+', 107 } },
        { Qt::Key_Minus, { '-', 109 } },
        { Qt::Key_Period, { '.', 110 } },
        { Qt::Key_Comma, { '.', 110 } },
        { Qt::Key_Slash, { '/', 111 } },
    };
    return table;
}

} // namespace

KeyEvent toKeyEvent(const QKeyEvent& event)
{
    KeyEvent out;
    const Qt::KeyboardModifiers mods = event.modifiers();
    out.shiftKey = mods & Qt::ShiftModifier;
    out.altKey = mods & Qt::AltModifier;
#ifdef Q_OS_MACOS
    // Qt reports Command as Control unless told not to swap them.
    const bool swapped = !QCoreApplication::testAttribute(Qt::AA_MacDontSwapCtrlAndMeta);
    // With the default swap, Command arrives as ControlModifier and must end up in metaKey, which
    // the key map reads as "cmd".
    out.metaKey = mods & (swapped ? Qt::ControlModifier : Qt::MetaModifier);
    out.ctrlKey = mods & (swapped ? Qt::MetaModifier : Qt::ControlModifier);
#else
    out.ctrlKey = mods & Qt::ControlModifier;
    out.metaKey = mods & Qt::MetaModifier;
#endif
    out.repeat = event.isAutoRepeat();
    const int key = event.key();
    const bool keypad = mods & Qt::KeypadModifier;
    const QString text = event.text();
    // One UTF-16 unit that is no control character. With Ctrl held, the text may be a control
    // character such as 0x1A for Ctrl+Z, and the key then has to come from Qt's key value.
    const bool printable = text.size() == 1 && text.at(0).unicode() >= 0x20 && text.at(0).unicode() != 0x7f;

    // Set for the space bar alone; other keys leave code empty.
    if (key == Qt::Key_Space)
        out.code = "Space";
    if (auto it = namedKeys().find(key); it != namedKeys().end()) {
        out.key = it->second.key;
        out.keyCode = it->second.code;
    } else if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        const char lower = char('a' + (key - Qt::Key_A));
        // Without usable text, shift picks the case: for Ctrl+Shift+Z, 'z' is 122 and 122 - 32 is
        // 90, "Z". The key code is 90 with or without shift.
        out.key = printable ? text.toStdString() : std::string(1, out.shiftKey ? char(lower - 32) : lower);
        out.keyCode = 65 + (key - Qt::Key_A);
    } else if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        out.key = std::string(1, char('0' + (key - Qt::Key_0)));
        // The digit 5 gives 53 on the main row and 101 on the keypad.
        out.keyCode = (keypad ? 96 : 48) + (key - Qt::Key_0);
    } else if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        out.key = "F" + std::to_string(key - Qt::Key_F1 + 1);
        out.keyCode = 112 + (key - Qt::Key_F1);
    } else if (auto op = keypadOperators().find(key); keypad && op != keypadOperators().end()) {
        out.key = std::string(1, op->second.first);
        out.keyCode = op->second.second;
    } else if (auto p = punctuation().find(key); p != punctuation().end()) {
        out.key = printable ? text.toStdString() : std::string(1, p->second.first);
        out.keyCode = p->second.second;
    } else if (printable) {
        // A character outside the tables, such as "é", keeps its text, with key code 0 unless a
        // native code replaces it below.
        out.key = text.toStdString();
    }
#ifdef Q_OS_WIN
    // The native code follows the active keyboard layout and replaces the table's US value; 0
    // means the event carries none, so the table's value stays.
    if (event.nativeVirtualKey() != 0)
        out.keyCode = int(event.nativeVirtualKey());
#endif
    return out;
}

} // namespace brivo
