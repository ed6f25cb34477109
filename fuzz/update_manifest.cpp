/*
 * Parses arbitrary bytes as an update manifest; a runtime_error counts as a refusal, other
 * exceptions escape.
 */
#include "host/services/UpdateManifest.h"

#include <cstdint>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        brivo::host::UpdateManifest::parse(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const std::runtime_error&) { }
    return 0;
}
