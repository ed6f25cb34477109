/*
 * Checks how the typed readers pull a key out of a JSON object and what they return when the key
 * is missing or holds the wrong kind of value. One table runs them over a shared document, and a
 * second test covers the writing side, where setJson skips values that equal their default.
 * Results are compared as JSON text.
 */
#include "engine/model/Readers.h"

#include "engine/model/JsonWriter.h"

#include <gtest/gtest.h>

namespace brivo {
namespace {

TEST(Readers, FallBackToTheDefault)
{
    const Json json = Json::parse(R"({
        "num": 2.5, "int": 3, "str": "s", "bool": true, "nul": null,
        "nums": [1, 2], "mixed": [1, "2"], "strs": ["a", "b"], "bools": [true, false],
        "hex": "#ff0000", "token": "$gray9", "plainColor": "red", "emptyColor": "",
        "point": [1, 2], "point3": [1, 2, 3], "badPoint": [1, "2"],
        "points": [[0, 0], [1, 1]], "badPoints": [[0, 0], [1]], "obj": {"id": "x"}, "list": [1]
    })");
    // A text that no entry of the document holds, so a fallback is easy to tell from a value that
    // was read. It also shows that a default is handed back whatever its type.
    const Json d = "default";
    struct Case {
        const char* what;
        Json actual;
        Json expected;
    };
    // Null is treated differently by each reader: readNumber falls back to the default, while
    // readAny, readArrayNumber and readPointOrNull return null. Lists are all or nothing, so one
    // text in [1, "2"] rejects the whole list, and the optional last argument demands an exact
    // length. A colour must start like "#ff0000" or "$gray9"; "red" and the empty text fall back.
    // readRef takes no default and gives null for a number or a missing key.
    const Case cases[] = {
        { "number", readNumber(json, "num", d), 2.5 },
        { "integer as number", readNumber(json, "int", d), 3 },
        { "text as number", readNumber(json, "str", d), d },
        { "missing number", readNumber(json, "nope", d), d },
        { "null as number", readNumber(json, "nul", d), d },
        { "any keeps null", readAny(json, "nul", d), nullptr },
        { "any missing", readAny(json, "nope", d), d },
        { "array any", readArrayAny(json, "mixed", d), json["mixed"] },
        { "array any of a text", readArrayAny(json, "str", d), d },
        { "numbers", readArrayNumber(json, "nums", d), json["nums"] },
        { "numbers with a text", readArrayNumber(json, "mixed", d), d },
        { "numbers null", readArrayNumber(json, "nul", d), nullptr },
        { "numbers of wrong length", readArrayNumber(json, "nums", d, 4), d },
        { "numbers of right length", readArrayNumber(json, "nums", d, 2), json["nums"] },
        { "string", readString(json, "str", d), "s" },
        { "number as string", readString(json, "num", d), d },
        { "strings", readArrayString(json, "strs", d), json["strs"] },
        { "strings with a number", readArrayString(json, "mixed", d), d },
        { "boolean", readBoolean(json, "bool", d), true },
        { "booleans", readArrayBoolean(json, "bools", d, 2), json["bools"] },
        { "booleans of wrong length", readArrayBoolean(json, "bools", d, 4), d },
        { "hex colour", readColor(json, "hex", d), "#ff0000" },
        { "token colour", readColor(json, "token", d), "$gray9" },
        { "named colour", readColor(json, "plainColor", d), d },
        { "empty colour", readColor(json, "emptyColor", d), d },
        { "enum member", readEnum(json, "str", { "s", "t" }, d), "s" },
        { "enum stranger", readEnum(json, "str", { "t" }, d), d },
        { "ref id", readRef(json, "str"), "s" },
        { "ref object", readRef(json, "obj"), json["obj"] },
        { "ref null", readRef(json, "nul"), nullptr },
        { "ref missing", readRef(json, "nope"), nullptr },
        { "ref number", readRef(json, "num"), nullptr },
        { "point", readPoint(json, "point", d), Json::parse("[1,2]") },
        { "point of three", readPoint(json, "point3", d), d },
        { "point with a text", readPoint(json, "badPoint", d), d },
        { "point or null of null", readPointOrNull(json, "nul", d), nullptr },
        { "point or null of a point", readPointOrNull(json, "point", d), Json::parse("[1,2]") },
        { "points", readArrayPoint(json, "points", d), json["points"] },
        { "points with a bad one", readArrayPoint(json, "badPoints", d), d },
        { "key of a non-object", readNumber(Json::array(), "num", d), d },
    };
    // Comparing text makes an integer and a double of the same value equal.
    for (const Case& c : cases)
        EXPECT_EQ(toJsonText(c.actual), toJsonText(c.expected)) << c.what;
}

TEST(Readers, SetJsonWritesOnlyWhatDiffersFromTheDefault)
{
    Json json = Json::object();
    setJson(json, "a", Json::parse("[0,0]"), Json::parse("[0,0]"));
    // The value counts as its default although one zero is a double, since both print as 0.
    setJson(json, "b", Json::parse("[0.0,0]"), Json::parse("[0,0]"));
    // A discarded value is not written even when the last argument forces writing.
    setJson(json, "c", Json::value_t::discarded, 1, true);
    EXPECT_EQ(toJsonText(json), "{}");
    // Forcing writes a value that equals its default, which the first call above left out.
    setJson(json, "a", Json::parse("[0,0]"), Json::parse("[0,0]"), true);
    setJson(json, "d", 2, 1);
    EXPECT_EQ(toJsonText(json), R"({"a":[0,0],"d":2})");
}

} // namespace
} // namespace brivo
