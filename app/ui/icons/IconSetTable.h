#pragma once

#include <cstddef>

namespace brivo::ui {

// The icon set's drawings by name, generated at build time from the npm package.
struct IconSetEntry {
    const char* name;
    const char* svg;
};

extern const IconSetEntry iconSetEntries[];
extern const std::size_t iconSetCount;
// The set's licence text, shipped with the program as the licence asks.
extern const char* const iconSetLicense;

} // namespace brivo::ui
