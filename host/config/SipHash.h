#pragma once

// SipHash with c compression and d finalisation rounds (SipHash-1-3 for the
// resource table); no dependencies so the build-time generator shares it.

#include <cstdint>
#include <string_view>

namespace brivo::host {

struct SipHash128 {
    std::uint64_t low = 0; // the first 8 output bytes, little endian
    std::uint64_t high = 0; // the last 8 output bytes
};

std::uint64_t sipHash64(int cRounds, int dRounds, std::uint64_t k0, std::uint64_t k1, std::string_view data);
SipHash128 sipHash128(int cRounds, int dRounds, std::uint64_t k0, std::uint64_t k1, std::string_view data);

inline SipHash128 sipHash13x128(std::uint64_t k0, std::uint64_t k1, std::string_view data)
{
    return sipHash128(1, 3, k0, k1, data);
}

} // namespace brivo::host
