/*
 * Pins the text that toJsonText, appendJsonNumber and jsNumberText produce, and the equality that
 * jsonTextEquals draws between values. Tables of fixed cases cover numbers and string escapes, a
 * seeded random run holds the two number paths against each other, and the rest checks layout and
 * key order. Each test builds its own values, so none depends on another having run.
 */
#include "engine/model/JsonWriter.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace brivo {
namespace {

TEST(JsonWriter, NumbersPrintAsInABrowser)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        { 10, "10" },
        { 0.1, "0.1" },
        { 1e-7, "1e-7" },
        { 1e21, "1e+21" },
        { std::nan(""), "null" },
        { std::numeric_limits<double>::infinity(), "null" },
        { -std::numeric_limits<double>::infinity(), "null" },
        { -0.0, "0" },
        { 0, "0" },
        { -1.5, "-1.5" },
        { 1e-6, "0.000001" },
        { 1.5e-7, "1.5e-7" },
        { 123456789012345680000.0, "123456789012345680000" },
        { 1.2345e21, "1.2345e+21" },
        { 0.1 + 0.2, "0.30000000000000004" },
        { 100, "100" },
        { 1e300, "1e+300" },
        { 5e-324, "5e-324" },
        { -1.234, "-1.234" },
        { 12.34, "12.34" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(toJsonText(Json(c.value)), c.text) << c.text;
    EXPECT_EQ(toJsonText(Json(10)), "10");
    EXPECT_EQ(toJsonText(Json(-7)), "-7");
    // The largest 64-bit value prints with the digits of the nearest double, not its exact ones:
    // ...551615 becomes ...552000.
    EXPECT_EQ(toJsonText(Json(std::uint64_t(18446744073709551615u))), "18446744073709552000");
    // Only the JSON form turns NaN into null; the script form keeps the word, so the random test
    // below has to substitute null itself.
    EXPECT_EQ(jsNumberText(std::nan("")), "NaN");
}

// The writer's own layout of the digits against the script printer's, over
// every range of magnitudes: whole numbers, halves, fractions and raw bits.
TEST(JsonWriter, NumberTextIsTheScriptPrintersText)
{
    std::mt19937_64 random(5);
    std::uniform_int_distribution<int> exponent(-330, 310);
    for (int i = 0; i < 200000; ++i) {
        double v;
        switch (i % 4) {
        case 0:
            // Raw bits also reach subnormals, infinities and NaN.
            v = std::bit_cast<double>(random());
            break;
        case 1:
            // Shifting by 0 to 63 bits spreads whole numbers over all magnitudes; a shift of 63
            // leaves only 0 or -1.
            v = double(int64_t(random()) >> (random() % 64));
            break;
        case 2:
            // Gives -10000 to 10000 in steps of a hundredth.
            v = double(int64_t(random() % 2000001) - 1000000) / 100;
            break;
        default:
            v = (double(random() % 1000000) / 7) * std::pow(10.0, exponent(random));
        }
        std::string text;
        appendJsonNumber(text, v);
        EXPECT_EQ(text, std::isfinite(v) ? jsNumberText(v) : "null") << v;
    }
}

TEST(JsonWriter, StringsEscapeAsJsonStringify)
{
    struct Case {
        std::string value;
        const char* text;
    };
    // The control-character cases pass an explicit length, since "\0" alone would make an empty
    // string. A stray 0xFF byte comes out as the three bytes of U+FFFD, while 0x7F and the slash
    // stay as they are.
    const Case cases[] = {
        { "plain", "\"plain\"" },
        { "q\"b\\s/", "\"q\\\"b\\\\s/\"" },
        { "\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\"" },
        { std::string("\x01\x1f", 2), "\"\\u0001\\u001f\"" },
        { std::string("\0", 1), "\"\\u0000\"" },
        { "é😀", "\"é😀\"" },
        { "\x7f", "\"\x7f\"" },
        { "bad\xFFtail", "\"bad\xEF\xBF\xBDtail\"" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(toJsonText(Json(c.value)), c.text) << c.text;
}

TEST(JsonWriter, CompactAndIndentedStructures)
{
    Json value = Json::parse(R"({"id":"x","b":[1,2.5,{"z":null,"a":true}],"e":[],"o":{}})");
    EXPECT_EQ(toJsonText(value), R"({"id":"x","b":[1,2.5,{"z":null,"a":true}],"e":[],"o":{}})");
    EXPECT_EQ(toJsonText(value, 2),
        "{\n  \"id\": \"x\",\n  \"b\": [\n    1,\n    2.5,\n    {\n      \"z\": null,\n"
        "      \"a\": true\n    }\n  ],\n  \"e\": [],\n  \"o\": {}\n}");
    EXPECT_EQ(toJsonText(Json(1.0)), "1");
    EXPECT_EQ(toJsonText(Json::parse("[1.0]")), "[1]");
}

TEST(JsonWriter, TextEqualityTreatsNumbersAsOneKind)
{
    EXPECT_TRUE(jsonTextEquals(Json(1), Json(1.0)));
    EXPECT_TRUE(jsonTextEquals(Json(std::nan("")), Json(nullptr)));
    EXPECT_TRUE(jsonTextEquals(Json::parse("[0,0]"), Json::parse("[0.0,-0.0]")));
    // Same members in another order make another text, so the objects differ.
    EXPECT_FALSE(jsonTextEquals(Json::parse(R"({"a":1,"b":2})"), Json::parse(R"({"b":2,"a":1})")));
    EXPECT_FALSE(jsonTextEquals(Json("1"), Json(1)));
}

} // namespace
} // namespace brivo
