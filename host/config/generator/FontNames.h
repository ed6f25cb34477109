#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Rewrites texts in a TrueType file's name table ("Comic Neue" -> "Tessaline"), so the
// family a font loader reports is the one the application asks for. The other tables
// are copied unchanged; offsets and checksums are recomputed.
std::vector<std::uint8_t> renameFontFamily(const std::vector<std::uint8_t>& font,
    const std::vector<std::pair<std::string, std::string>>& replacements);
