/*
 * Checks the SipHash functions against known 2-4 results and then checks the 1-3 variant by
 * comparison: it must differ from 2-4, repeat itself for equal input, and change with either key
 * half or the message.
 */
#include "host/config/SipHash.h"

#include <gtest/gtest.h>
#include <string>

using namespace brivo::host;

namespace {

// The key's bytes are read lowest first, so byte 00 is the low end of this word.
constexpr std::uint64_t kK0 = 0x0706050403020100ull; // key bytes 00..0f
constexpr std::uint64_t kK1 = 0x0f0e0d0c0b0a0908ull;

std::string countingBytes(std::size_t n)
{
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s += char(i);
    return s;
}

} // namespace

// The published SipHash-2-4 vectors pin the shared round, padding and finalisation
// code; the 1-3 variant differs only in the round counts.
TEST(SipHash, MatchesReferenceVectors64)
{
    struct Case {
        std::size_t length;
        std::uint64_t expected;
    };
    // Length 15 is one full 8-byte word and 7 bytes left over, the longest tail that can share the
    // last word with the length byte.
    const Case cases[] = {
        { 0, 0x726fdb47dd0e0e31ull },
        { 1, 0x74f839c593dc67fdull },
        { 2, 0x0d6c8009d9a94f5aull },
        { 3, 0x85676696d7fb7e2dull },
        { 15, 0xa129ca6149be45e5ull },
    };
    for (const Case& c : cases)
        EXPECT_EQ(sipHash64(2, 4, kK0, kK1, countingBytes(c.length)), c.expected) << "length " << c.length;
}

TEST(SipHash, MatchesReferenceVector128)
{
    const SipHash128 hash = sipHash128(2, 4, kK0, kK1, "");
    EXPECT_EQ(hash.low, 0xe6a825ba047f81a3ull);
    EXPECT_EQ(hash.high, 0x930255c71472f66dull);
}

TEST(SipHash, OneThreeDiffersFromTwoFourAndDependsOnEveryInput)
{
    const std::string key = "/fonts/Inter-Bold.ttf";
    const SipHash128 base = sipHash13x128(0, 42, key);
    const SipHash128 other = sipHash128(2, 4, 0, 42, key);
    EXPECT_NE(base.low, other.low);
    EXPECT_NE(base.low, sipHash13x128(0, 43, key).low);
    EXPECT_NE(base.low, sipHash13x128(1, 42, key).low);
    EXPECT_NE(base.low, sipHash13x128(0, 42, "/fonts/Inter-Bold.ttF").low);
    const SipHash128 again = sipHash13x128(0, 42, key);
    EXPECT_EQ(base.low, again.low);
    EXPECT_EQ(base.high, again.high);
}
