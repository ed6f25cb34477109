/*
 * Feeds arbitrary bytes to the CSS colour parser and ignores what it returns.
 */
#include "engine/render/CssColor.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    brivo::parseCssColor(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
