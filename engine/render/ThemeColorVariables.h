#pragma once

#include "engine/render/CanvasStyle.h"

namespace brivo {

// The light and dark themes: background, foreground, transparent and the
// palette entries ("gray9", "grayA3", ...).
struct ThemeColorVariables {
    static const ColorVariables& light();
    static const ColorVariables& dark();
    // The token of a name both themes have ("$gray9"), one copy for the
    // process, so recordings can note where a colour came from in a pointer;
    // null for any other text.
    static const std::string* token(const std::string& color);
};

} // namespace brivo
