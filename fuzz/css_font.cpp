/*
 * Parses arbitrary bytes as a CSS font; a font that comes back must have a finite size from 0 to
 * kMaxFontSizePx.
 */
#include "engine/render/CssFont.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto font = brivo::parseCssFont(std::string_view(reinterpret_cast<const char*>(data), size));
    if (font && !(std::isfinite(font->sizePx) && font->sizePx >= 0 && font->sizePx <= brivo::kMaxFontSizePx))
        std::abort();
    return 0;
}
