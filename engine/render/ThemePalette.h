#pragma once

#include <cstddef>

namespace brivo {

// The 744 palette entries per theme (31 hue families, solid and alpha
// scales of 12 steps), generated at build time from the colour package.
struct PaletteEntry {
    const char* name;
    const char* color;
};

extern const PaletteEntry lightPalette[];
extern const PaletteEntry darkPalette[];
extern const std::size_t lightPaletteSize;
extern const std::size_t darkPaletteSize;

} // namespace brivo
