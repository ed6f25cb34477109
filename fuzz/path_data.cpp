// Path data, parsed and then drawn by the hand-drawn generator.
#include "engine/render/RoughGenerator.h"
#include "engine/render/SvgPath.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    brivo::parseSvgPath(text);
    brivo::RoughGenerator generator;
    brivo::RoughOptions options;
    options.seed = 1;
    options.fill = "red";
    generator.path(text, options);
    return 0;
}
