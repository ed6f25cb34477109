#pragma once

// Memory the system may back with huge pages (2 MiB), for large blocks written at once:
// each huge page is one fault instead of 512.

#include <cstddef>

namespace brivo {

inline constexpr size_t hugePageSize = size_t(2) << 20;

// `bytes` (a multiple of hugePageSize) of fresh, zeroed, read-write anonymous memory that
// starts at a huge-page boundary and is marked for huge pages; `flags` go with the mapping's
// own. Null when the system refuses; munmap gives it back.
char* mapHugePageRegion(size_t bytes, int flags = 0);

} // namespace brivo
