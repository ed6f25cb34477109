/*
 * Compile-time names, file names and defaults shared across the application; being inline, they
 * can be included in many source files and still have one definition each.
 */
#pragma once

// Product record and the application's named constants.

#include <array>

namespace brivo::app {

struct ProductInfo {
    const char* productName;
    const char* productId;
    const char* version;
};

inline constexpr ProductInfo PRODUCT_INFO { "Brivo", "BRIVO.V1", "0.2.3" };

// Spelled out separately from PRODUCT_INFO, so a rename has to change both.
inline constexpr const char* PRODUCT_NAME = "Brivo";
// Base address of the product site; exported SVG names its font files under "/fonts/".
inline constexpr const char* WEBSITE_URL = "https://brivo.app";
inline constexpr const char* DEFAULT_WORKSPACE_NAME = PRODUCT_NAME;
inline constexpr const char* META_FOLDER_NAME = ".brivo";
inline constexpr const char* DRAFTS_FOLDER_NAME = "Drafts";
inline constexpr const char* TRASH_FOLDER_NAME = ".trash";
inline constexpr const char* RECENTS_FILE_NAME = "recents.json";
inline constexpr const char* FAVORITES_FILE_NAME = "favorites.json";
inline constexpr const char* SETTINGS_FILE_NAME = "settings.json";
inline constexpr const char* DOC_FILE_EXTENSION = ".brivo";
inline constexpr const char* TAG_SEARCH = "search";
inline constexpr const char* TAG_RECENTS = "recents";
inline constexpr const char* TAG_FAVORITES = "favorites";
inline constexpr const char* TAG_TRASH = "trash";
inline constexpr const char* TAG_DRAFTS = "drafts";
// These four family names have to match the table in BuiltinFonts.cpp, which spells them as
// literals.
inline constexpr const char* FONT_FAMILY_SANS = "Inter";
inline constexpr const char* FONT_FAMILY_SERIF = "Newsreader";
inline constexpr const char* FONT_FAMILY_MONO = "JetBrains Mono";
inline constexpr const char* FONT_FAMILY_HAND = "Tessaline";
inline constexpr double DEFAULT_TEXT_FONT_SIZE = 20;
// Ascending, with uneven steps. The size is part of the type: adding a level without raising 9
// fails to compile, and removing one without lowering it leaves a trailing 0.
inline constexpr std::array<double, 9> ZOOM_LEVELS { 0.1, 0.25, 0.5, 0.75, 1, 1.5, 2, 2.5, 3 };

} // namespace brivo::app
