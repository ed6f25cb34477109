#pragma once

// The busy cursor over the whole program while work that takes longer than a moment holds
// the event loop (a long paste, opening a large document). Work of a moment shows none: a
// cursor that flickers on each keystroke says nothing.

#include <cstddef>

namespace brivo {

class BusyCursor {
public:
    // Shows the cursor when `isLong`; the program shows it until this goes.
    explicit BusyCursor(bool isLong = true);
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    // Whether text of `length` characters takes longer than a moment to paste.
    static bool isLongText(size_t length);
    // Whether a document written in `bytes` takes longer than a moment to open and show.
    static bool isLongDocument(size_t bytes);

private:
    bool shown_ = false;
};

} // namespace brivo
