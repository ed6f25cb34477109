#pragma once

// A key press or release as the engine sees it: the browser-style key text,
// the physical key code ("Space", "KeyA"), the legacy key code and the
// modifier states.

#include <string>

class QKeyEvent;

namespace brivo {

struct KeyEvent {
    std::string key; // "a", "A", "Escape", "ArrowUp", " "
    std::string code; // "Space" for the space bar, else empty or the key name
    int keyCode = 0; // the legacy key code (65 for A, 187 for "=", 107 for the keypad "+")
    bool shiftKey = false;
    bool ctrlKey = false;
    bool altKey = false;
    bool metaKey = false;
    bool repeat = false;
};

// The Qt event in the engine's terms. Keys Qt reports as shifted symbols on
// a US layout ("!", "?", "+") keep their legacy code of the unshifted key.
KeyEvent toKeyEvent(const QKeyEvent& event);

} // namespace brivo
