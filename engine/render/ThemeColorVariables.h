#pragma once

#include "engine/render/CanvasStyle.h"

namespace brivo {

// The light and dark themes: background, foreground, transparent and the
// palette entries ("gray9", "grayA3", ...).
struct ThemeColorVariables {
    static const ColorVariables& light();
    static const ColorVariables& dark();
};

} // namespace brivo
