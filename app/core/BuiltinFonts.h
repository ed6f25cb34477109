#pragma once

#include <optional>
#include <string>
#include <vector>

namespace brivo::app {

struct FontEntry {
    std::string category;
    std::string family;
    std::string style = "normal";
    int weight = 400;
    std::string src;
    bool builtin = false;
    std::optional<std::string> unicodeRange;
    std::optional<std::string> sizeAdjust;
    bool deprecated = false;
};

// The 70 faces shipped with the program, in their fixed order.
const std::vector<FontEntry>& BUILTIN_FONTS();

} // namespace brivo::app
