/*
 * Pins the string hash, the id generator, the assertion helper and the UTF-8 to UTF-16 conversion
 * to exact results. The hash runs over UTF-16 units and is kept in a double that may pass 32 bits,
 * so it is checked both against fixed numbers and against a second implementation.
 */
#include "engine/model/Id.h"

#include "engine/model/core.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>

namespace brivo {
namespace {

// Each step is unit + (h << 6) + (h << 16) - h. "a" gives 97, "ab" gives 98 + 6208 + 6356992 - 97
// = 6363201, and one more step gives 807794786.
TEST(HashString, MatchesTheBrowserArithmetic)
{
    struct Case {
        const char* text;
        double hash;
    };
    // Longer texts leave the 32-bit range; the hash must not be reduced.
    const Case cases[] = {
        { "", 0 },
        { "a", 97 },
        { "abc", 807794786 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(hashString(c.text), c.hash) << c.text;
}

TEST(HashString, StaysUnreducedForLongTexts)
{
    // Recomputed here with the same steps written out, over UTF-16 units.
    auto reference = [](const std::u16string& s) {
        double h = 0;
        for (char16_t c : s) {
            // h can be negative or beyond 32 bits, where a direct cast to uint32_t is undefined,
            // so it is reduced modulo 2^32 first. fmod keeps the sign, hence the correction.
            double t = std::fmod(std::trunc(h), 4294967296.0);
            if (t < 0)
                t += 4294967296.0;
            uint32_t u = static_cast<uint32_t>(t);
            double a = static_cast<int32_t>(u << 6);
            double b = static_cast<int32_t>(u << 16);
            h = c + a + b - h;
        }
        return h;
    };
    EXPECT_EQ(hashString("V1StGXR8_Z5jdHi6B-myT"), 968024009);
    EXPECT_EQ(hashString("hello world"), 4725834948.0);
    EXPECT_EQ(hashString("abcdefghijklmnopqrstu"), 8714879083.0);
    EXPECT_EQ(hashString("é😀"), reference(u"é😀"));
}

TEST(NewId, IsTwentyOneUrlSafeCharacters)
{
    std::string a = newId(), b = newId();
    for (const std::string& id : { a, b }) {
        ASSERT_EQ(id.size(), 21u);
        for (char c : id)
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') << id;
    }
    EXPECT_NE(a, b);
}

TEST(AssertThat, ThrowsExactlyTheMessage)
{
    EXPECT_NO_THROW(assertThat(true, "x"));
    try {
        assertThat(false, "Constraint \"a\" already defined");
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Constraint \"a\" already defined");
    }
}

TEST(Utf16, ConvertsAndReplacesMalformedBytes)
{
    EXPECT_EQ(toUtf16("a\xC3\xA9"), u"a\u00e9");
    EXPECT_EQ(toUtf16("\xF0\x9F\x98\x80"), u"\U0001F600");
    // The literal is split because the a would otherwise be read as another digit of the hex
    // escape.
    EXPECT_EQ(toUtf16("\xFF"
                      "a"),
        u"\uFFFDa");
    EXPECT_EQ(toUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD"); // encoded surrogate
}

} // namespace
} // namespace brivo
