/*
 * Computes keyed SipHash values of 64 or 128 bits with round counts chosen by the caller. Both
 * public functions let compress absorb the whole input into a four-word state, then finalise that
 * state themselves. The 128-bit form marks the state before and after absorbing, so its halves are
 * not simply the 64-bit result extended. The state is local to each call, so calls share nothing.
 */
#include "host/config/SipHash.h"

namespace brivo::host {
namespace {

// b must lie between 1 and 63, since a shift by 64 is undefined.
inline std::uint64_t rotl(std::uint64_t x, int b)
{
    return (x << b) | (x >> (64 - b));
}

struct State {
    std::uint64_t v0, v1, v2, v3;

    void round()
    {
        v0 += v1;
        v1 = rotl(v1, 13);
        v1 ^= v0;
        v0 = rotl(v0, 32);
        v2 += v3;
        v3 = rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = rotl(v1, 17);
        v1 ^= v2;
        v2 = rotl(v2, 32);
    }
    void rounds(int n)
    {
        for (int i = 0; i < n; ++i)
            round();
    }
};

// Takes n from 0 to 8 and does not depend on the host's byte order: bytes 01 02 give 0x0201, and n
// = 0 gives 0 without reading.
std::uint64_t readLittleEndian(const unsigned char* p, std::size_t n)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < n; ++i)
        value |= std::uint64_t(p[i]) << (8 * i);
    return value;
}

State compress(int cRounds, std::uint64_t k0, std::uint64_t k1, std::string_view data, bool wide)
{
    State s { k0 ^ 0x736f6d6570736575ull, k1 ^ 0x646f72616e646f6dull, k0 ^ 0x6c7967656e657261ull,
        k1 ^ 0x7465646279746573ull };
    if (wide)
        s.v1 ^= 0xee;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    const std::size_t whole = data.size() / 8 * 8;
    for (std::size_t i = 0; i < whole; i += 8) {
        const std::uint64_t m = readLittleEndian(bytes + i, 8);
        s.v3 ^= m;
        s.rounds(cRounds);
        s.v0 ^= m;
    }
    // The closing word is absorbed even when no bytes are left over. It carries the size modulo
    // 256 in its top byte: 11 input bytes make one full word, then 3 bytes below 11 << 56.
    const std::uint64_t last
        = (std::uint64_t(data.size()) << 56) | readLittleEndian(bytes + whole, data.size() - whole);
    s.v3 ^= last;
    s.rounds(cRounds);
    s.v0 ^= last;
    return s;
}

} // namespace

std::uint64_t sipHash64(int cRounds, int dRounds, std::uint64_t k0, std::uint64_t k1, std::string_view data)
{
    State s = compress(cRounds, k0, k1, data, false);
    s.v2 ^= 0xff;
    s.rounds(dRounds);
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

SipHash128 sipHash128(int cRounds, int dRounds, std::uint64_t k0, std::uint64_t k1, std::string_view data)
{
    State s = compress(cRounds, k0, k1, data, true);
    SipHash128 out;
    s.v2 ^= 0xee;
    s.rounds(dRounds);
    out.low = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
    s.v1 ^= 0xdd;
    s.rounds(dRounds);
    out.high = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
    return out;
}

} // namespace brivo::host
