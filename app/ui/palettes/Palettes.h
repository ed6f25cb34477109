#pragma once

#include <QString>
#include <array>
#include <vector>

namespace brivo::ui {

// Rows of colour values, as a palette lays them out.
using ColorRows = std::vector<std::vector<QString>>;

// The "Basic" tab: three rows of seven tokens.
extern const ColorRows BASIC_PALETTE;

// The scales of the "All" tab, top to bottom.
inline constexpr std::array<const char*, 13> PALETTE_SCALES = { "slate", "gray", "red", "pink", "purple",
    "blue", "cyan", "green", "brown", "orange", "yellow", "lime", "mint" };

// The "All" tab: one row per scale, steps 1 to 12 ("$slate1" ... "$mint12").
extern const ColorRows ALL_PALETTE;

} // namespace brivo::ui
