/*
 * Runs each ordered pair from one list of JSON values through jsonTextEquals and compares the
 * answer with string equality of the toJsonText outputs. The printed text decides what is
 * expected, so the list carries no expected results and a new value needs only a new entry.
 */
#include "engine/model/JsonWriter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace brivo {
namespace {

// Deciding "writes the same text" without printing must agree with printing.
TEST(JsonTextEqualityTest, AgreesWithComparingThePrintedTexts)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Neighbouring entries are near misses on purpose: integer against floating-point 1, the
    // number 1 against the string "1", null against "null", and the same keys in another order.
    const std::vector<Json> values = {
        nullptr,
        Json(std::nan("")),
        Json(inf),
        Json(-inf),
        Json::binary({ 1, 2 }),
        0,
        Json(-0.0),
        1,
        Json(1.0),
        Json(1.5),
        Json(std::uint64_t(3)),
        Json(std::int64_t(-3)),
        Json(-3.0),
        true,
        false,
        "",
        "a",
        "1",
        "null",
        "\xff",
        "\xfe",
        "\xef\xbf\xbd", // U+FFFD itself prints as a malformed byte does
        "a\xc3",
        "a\xc3\xa9",
        "line\nbreak",
        Json::array(),
        Json::array({ 1, 2 }),
        Json::array({ 1.0, 2.0 }),
        Json::array({ 2, 1 }),
        Json::array({ nullptr }),
        Json::array({ Json(std::nan("")) }),
        Json::array({ Json::array({ 1 }) }),
        Json::object(),
        Json::parse(R"({"a":1,"b":2})"),
        Json::parse(R"({"a":1.0,"b":2})"),
        Json::parse(R"({"b":2,"a":1})"),
        Json::parse(R"({"a":1})"),
        Json::parse(R"({"a":null})"),
        Json { { "\xff", 1 } },
        Json { { "\xfe", 1 } },
        Json { { "a", Json::array({ "\xff" }) } },
        Json { { "a", Json::array({ "\xfe" }) } },
    };
    // Both loops cover the full list, so each value also meets itself and each pair is tried in
    // both orders, which exposes an asymmetric comparison.
    for (const Json& a : values) {
        for (const Json& b : values) {
            EXPECT_EQ(jsonTextEquals(a, b), toJsonText(a) == toJsonText(b))
                << toJsonText(a) << " vs " << toJsonText(b);
        }
    }
}

} // namespace
} // namespace brivo
