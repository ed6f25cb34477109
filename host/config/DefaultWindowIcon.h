#pragma once

#include <cstdint>
#include <span>

namespace brivo::host {

// 32 x 32 RGBA, rows from the top; generated from the program's icon at build time.
std::span<const std::uint8_t> defaultWindowIconRgba();

} // namespace brivo::host
