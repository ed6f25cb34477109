#pragma once

#include <cstddef>

namespace brivo::ui {

// One step of a page colour scale as the colour package states it.
struct HslEntry {
    const char* name; // "slate1"
    double hue;
    double saturation;
    double lightness;
};

// Generated at build time: 13 scales of 12 steps, the same names in both.
extern const HslEntry pageColorsLight[];
extern const HslEntry pageColorsDark[];
extern const std::size_t pageColorCount;

} // namespace brivo::ui
