/*
 * Feeds source text through the script reader and compares the printed form, or the error message,
 * with tables of expected text; number formatting gets a table of its own. Parsing, printing and
 * equality are checked through what they return, so no test looks at token or tree internals. The
 * two helpers turn a read into a plain string, and the tables loop over them with the source as
 * failure label. Tests share no fixture and can run in any order.
 */
#include "engine/script/NumberText.h"
#include "engine/script/ScriptError.h"
#include "engine/script/ScriptPrinter.h"
#include "engine/script/ScriptReader.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace brivo::script;

namespace {

// The value from readScript is held by a temporary that lives until the full expression ends, so
// it is still there while it is printed.
std::string roundTrip(std::string_view text, bool readably = true)
{
    return printScriptValueUtf8(*readScript(text), readably);
}

// Text that reads without error yields "(no error)", which then shows up as a mismatch against the
// expected message. Other exception types pass through to the test runner.
std::string readError(std::string_view text)
{
    try {
        readScript(text);
    } catch (const ScriptError& error) {
        return error.what();
    }
    return "(no error)";
}

} // namespace

TEST(ScriptReader, ReadsAndPrintsForms)
{
    struct Case {
        const char* source;
        const char* printed;
    };
    // Map rows fix the print order: keywords, then strings that are plain integers below
    // 4294967295 in rising order, then other strings as inserted. So "2", "10" and "4294967294"
    // move ahead of "b", while "01" and "4294967295" stay behind it. In strings only \n becomes a
    // control character; \t just loses its backslash.
    const Case cases[] = {
        { " ,, 42 ; the answer", "42" },
        { "1.5", "1.5" },
        { "12.5", "12.5" },
        { "-7", "-7" },
        { "-", "-" },
        { "1e3", "1e3" },
        { ".5", ".5" },
        { "5.", "5." },
        { "+5", "+5" },
        { "1.2.3", "1.2.3" },
        { "(a) (b)", "(a)" },
        { "(a ])", "(a ])" },
        { "(1 2, 3)", "(1 2 3)" },
        { "[1 [2 (3)]]", "[1 [2 (3)]]" },
        { "{:a 1 \"a\" 2 :b 3}", "{:a 1 :b 3 \"a\" 2}" },
        { "{:a 1 :a 2}", "{:a 2}" },
        { "{\"b\" 1 \"10\" 2 \"2\" 3 \"01\" 4 \"4294967295\" 5 \"4294967294\" 6}",
            "{\"2\" 3 \"10\" 2 \"4294967294\" 6 \"b\" 1 \"01\" 4 \"4294967295\" 5}" },
        { "^{:k 1} [1 2]", "(with-meta [1 2] {:k 1})" },
        { "'a", "(quote a)" },
        { "`(a ~b ~@c)", "(quasiquote (a (unquote b) (splice-unquote c)))" },
        { "@x", "(deref x)" },
        { "a~b^c@d", "a~b^c@d" },
        { ":", ":" },
        { ":key", ":key" },
        { "nil", "nil" },
        { "true", "true" },
        { "false", "false" },
        { "\"a\\\"b\"", "\"a\\\"b\"" },
        { "\"a\\nb\\tc\\\\\"", "\"a\\nbtc\\\\\"" },
        { "(\n1\n;comment\n2)", "(1 2)" },
        { "\"multi\nline\"", "\"multi\\nline\"" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(roundTrip(c.source), c.printed) << c.source;
}

TEST(ScriptReader, PrintsStringsPlainly)
{
    EXPECT_EQ(roundTrip("\"a\\\"b\"", false), "a\"b");
    EXPECT_EQ(roundTrip("[\"x\" :k \"y\"]", false), "[x :k y]");
    EXPECT_EQ(roundTrip("\"\\u00e9\"", false), "u00e9");
    EXPECT_EQ(roundTrip("\"h\xc3\xa9llo \xf0\x9f\x98\x80\"", false), "h\xc3\xa9llo \xf0\x9f\x98\x80");
}

TEST(ScriptReader, ReportsErrors)
{
    struct Case {
        const char* source;
        const char* message;
    };
    // In "[1 (2]" the bracket is read as an element of the inner list, so neither form closes and
    // the text runs out. Likewise the escaped quote in the seventh row does not end the string.
    const Case cases[] = {
        { "", "unexpected EOF" },
        { "   ", "unexpected EOF" },
        { "; only a comment", "unexpected EOF" },
        { "(1 2", "unexpected EOF" },
        { "[1 (2]", "unexpected EOF" },
        { "\"abc", "expected '\"', got EOF" },
        { "\"ab\\\"", "expected '\"', got EOF" },
        { "{:a}", "unexpected hash length" },
        { "{1 2}", "unexpected key symbol: 2, expected: keyword or string" },
        { "{nil 2}", "unexpected key symbol: 4, expected: keyword or string" },
        { "'", "unexpected EOF" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(readError(c.source), c.message) << c.source;
}

TEST(ScriptReader, InternsSymbolsAndKeywordsSeparately)
{
    // Both handles stay alive while their addresses are compared, so a match cannot come from one
    // address being used twice in turn.
    auto a = readScript("abc");
    auto b = readScript("abc");
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(readScript(":abc").get(), readScript(":abc").get());
    // The casts to the common base let pointers to two different types be compared.
    EXPECT_NE(static_cast<ScriptValue*>(ScriptSymbol::get("abc")),
        static_cast<ScriptValue*>(ScriptKeyword::get("abc")));
    // Lists and vectors with equal elements are equal, at each level of nesting.
    EXPECT_TRUE(scriptEquals(*readScript("(1 \"s\" [2])"), *readScript("[1 \"s\" (2)]")));
    EXPECT_FALSE(scriptEquals(*readScript("1"), *readScript("\"1\"")));
    // A missing key compares as nil, so these two maps are equal.
    EXPECT_TRUE(scriptEquals(*readScript("{:a nil}"), *readScript("{:b nil}")));
    EXPECT_FALSE(scriptEquals(*readScript("{:a 1}"), *readScript("{\"a\" 1}")));
}

TEST(ScriptReader, DeepNestingFailsInsteadOfOverflowing)
{
    // None of the lists is closed, so the depth check has to stop the reader before it gets to the
    // end of the text. Only the start of the message is compared, which leaves the limit's value
    // free.
    const std::string deep(200000, '(');
    EXPECT_EQ(readError(deep).rfind("script nesting limit", 0), 0u);
}

TEST(NumberText, MatchesBrowserNumberPrinting)
{
    struct Case {
        double value;
        const char* text;
    };
    // The rows sit on both sides of each switch in notation: 1e20 prints in full but 1e21 with an
    // exponent, and 1e-6 as a decimal but 1e-7 with an exponent. Negative zero loses its sign.
    const Case cases[] = {
        { 3, "3" },
        { -2, "-2" },
        { -0.0, "0" },
        { 0.1, "0.1" },
        { 0.1 + 0.2, "0.30000000000000004" },
        { 1e21, "1e+21" },
        { 1e20, "100000000000000000000" },
        { 123456789012345680000.0, "123456789012345680000" },
        { 1.5e-7, "1.5e-7" },
        { 1e-6, "0.000001" },
        { 1.25e-6, "0.00000125" },
        { -1e-7, "-1e-7" },
        { 2.5e25, "2.5e+25" },
        { 123.456, "123.456" },
        { std::numeric_limits<double>::quiet_NaN(), "NaN" },
        { std::numeric_limits<double>::infinity(), "Infinity" },
        { -std::numeric_limits<double>::infinity(), "-Infinity" },
        { 5e-324, "5e-324" },
        { 1.7976931348623157e308, "1.7976931348623157e+308" },
        { 4294967295.0, "4294967295" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(numberToString(c.value), c.text) << c.text;
}
