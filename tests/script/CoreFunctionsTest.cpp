/*
 * Runs small script programs through the evaluator and compares the printed outcome with an
 * expected text, so that the core functions' results, error messages and printing are pinned
 * exactly. Tests hand tables of program and result pairs to one helper, which evaluates a program,
 * prints its value readably and turns a script error into text of the same form. A success and a
 * failure can therefore stand side by side in one table. Programs share no script state, so rows
 * can be added or reordered freely. The exception is the log sink, which the last test installs
 * and must remove again.
 */
#include "engine/script/CoreFunctions.h"

#include "engine/script/ScriptError.h"
#include "engine/script/ScriptEvaluator.h"
#include "engine/script/ScriptLog.h"

#include <gtest/gtest.h>
#include <set>

using namespace brivo::script;

namespace {

// Rows hold only pointers to string literals, so a table costs nothing to build and its texts
// outlive it.
struct Case {
    const char* program;
    const char* result; // the readable print, or "error: <message>"
};

// The program is spliced into a pr-str call, so a successful run always yields a string, whatever
// the value's type, and the unchecked dereference holds. A string result keeps its quotes: (str)
// gives two quote characters, not empty text.
std::string run(const std::string& program)
{
    try {
        // The return copies the text out before the temporary result of evalScript is destroyed.
        return *evalScript({}, "(pr-str " + program + ")").string();
    } catch (const ScriptError& error) {
        // Only ScriptError becomes comparable text. Another exception type escapes and fails the
        // test, which keeps engine failures apart from script errors.
        return std::string("error: ") + error.what();
    }
}

void expectAll(std::span<const Case> cases)
{
    // EXPECT lets the remaining rows run after a mismatch. The program is streamed into the
    // message because failures from every table report the same source line.
    for (const Case& c : cases)
        EXPECT_EQ(run(c.program), c.result) << c.program;
}

} // namespace

TEST(CoreFunctions, TableHasTheDocumentedNamesInOrder)
{
    // The order is part of the expectation: entry i is compared with entry i of the table, so a
    // new core function needs its name at the matching place here and a new total below.
    const char* const names[] = { "=", "throw", "not", "nil?", "true?", "false?", "string?", "symbol",
        "symbol?", "keyword", "keyword?", "number?", "fn?", "macro?", "pr-str", "str", "prn", "println",
        "read-string", "<", "<=", ">", ">=", "+", "-", "*", "/", "time-ms", "list", "list?", "vector",
        "vector?", "hash-map", "map?", "assoc", "dissoc", "get", "contains?", "keys", "vals", "sequential?",
        "cons", "concat", "vec", "nth", "first", "rest", "empty?", "count", "apply", "map", "conj", "seq",
        "reverse", "meta", "with-meta", "atom", "atom?", "deref", "reset!", "swap!", "cond", ".", "abs",
        "ceil", "floor", "trunc", "cos", "sin", "tan", "acos", "asin", "atan", "pow", "sqrt", "max", "min" };
    // This has to stop the test on a mismatch, because the loop takes its bound from the table and
    // would read past the end of names if the table had grown.
    ASSERT_EQ(coreFunctions().size(), 77u);
    for (std::size_t i = 0; i < coreFunctions().size(); ++i)
        EXPECT_STREQ(coreFunctions()[i].name, names[i]);
    // pi is a plain value, so it is bound by name without an entry in the function table.
    EXPECT_EQ(run("pi"), "3.141592653589793");
}

TEST(CoreFunctions, ArithmeticComparisonAndMaths)
{
    // Numbers are doubles printed in their shortest exact form, with an exponent from 1e+21
    // upwards and for small values such as 1.5e-7. Negative zero prints as 0, as (* -1 0) shows.
    // Division by zero gives Infinity or NaN, not an error. The number in a type error follows the
    // offending value's kind, 3 for a string and 7 for a keyword, and the first bad argument is
    // reported: (+ "1" nil) says 3, not nil's 4. Lists equal vectors with equal elements, while a
    // function is not equal even to itself.
    const Case cases[] = {
        { "(+ 1 2 3)", "3" },
        { "(+ 1 \"2\")", "error: unexpected symbol: 3, expected: number" },
        { "(+ \"1\" nil)", "error: unexpected symbol: 3, expected: number" },
        { "(- 10 4)", "6" },
        { "(* 2.5 4)", "10" },
        { "(/ 1 0)", "Infinity" },
        { "(/ -1 0)", "-Infinity" },
        { "(/ 0 0)", "NaN" },
        { "(/ 1 3)", "0.3333333333333333" },
        { "(+ 0.1 0.2)", "0.30000000000000004" },
        { "(* 1000000 1000000000000000)", "1e+21" },
        { "(/ 1.5 10000000)", "1.5e-7" },
        { "(- 0 0)", "0" },
        { "(* -1 0)", "0" },
        { "(< 1 2)", "true" },
        { "(<= 2 2)", "true" },
        { "(> 1 2)", "false" },
        { "(>= 1 2)", "false" },
        { "(< 1)", "error: '<' expects at least 2 arguments, got 1" },
        { "(= (list 1 2) [1 2])", "true" },
        { "(= 1 \"1\")", "false" },
        { "(= (/ 0 0) (/ 0 0))", "false" },
        { "(= {:a 1 \"b\" [2]} {\"b\" (list 2) :a 1})", "true" },
        { "(let* [f (fn* [] 1)] (= f f))", "false" },
        { "(= nil nil)", "true" },
        { "(= :a :a)", "true" },
        { "(= 'a 'a)", "true" },
        { "(abs -3)", "3" },
        { "(ceil 1.2)", "2" },
        { "(floor -1.2)", "-2" },
        { "(trunc -1.7)", "-1" },
        { "(sqrt 16)", "4" },
        { "(sqrt -1)", "NaN" },
        { "(cos 0)", "1" },
        { "(sin 0)", "0" },
        { "(tan 0)", "0" },
        { "(acos 2)", "NaN" },
        { "(asin 1)", "1.5707963267948966" },
        { "(atan 1)", "0.7853981633974483" },
        { "(pow 2 10)", "1024" },
        { "(max)", "-Infinity" },
        { "(min)", "Infinity" },
        { "(min 3 1 2)", "1" },
        { "(max 3 1 2)", "3" },
        { "(max 1 \"a\")", "error: unexpected symbol: 3, expected: number" },
        { "(abs :k)", "error: unexpected symbol: 7, expected: number" },
        { "(number? (time-ms))", "true" },
        { "(> (time-ms) 1600000000000)", "true" },
    };
    expectAll(cases);
}

TEST(CoreFunctions, PredicatesAndNames)
{
    // not yields true for false alone, so (not nil) is false even though nil counts as false in a
    // condition. empty? likewise answers false for nil and for an empty string. read-string parses
    // without evaluating, so (+ 1 2) comes back as a list. str drops the quotes of nested strings
    // too, giving [x {k v}], but the surrounding pr-str then quotes and escapes the whole result,
    // which is why a newline reappears as a backslash and n. A caught runtime error is a string
    // holding its message.
    const Case cases[] = {
        { "(not nil)", "false" },
        { "(not false)", "true" },
        { "(not 0)", "false" },
        { "[(nil? nil) (nil? false) (true? true) (true? 1) (false? false) (false? nil)]",
            "[true false true false true false]" },
        { "[(string? \"a\") (string? :a) (symbol? 'a) (keyword? :a) (number? 1) (number? \"1\")]",
            "[true false true true true false]" },
        { "[(fn? +) (fn? (fn* [] 1)) (macro? +) (list? ()) (list? []) (vector? []) (map? {}) (atom? (atom "
          "1))]",
            "[true true false true false true true true]" },
        { "[(sequential? ()) (sequential? []) (sequential? {}) (empty? ()) (empty? [1]) (empty? nil) (empty? "
          "\"\")]",
            "[true true false true false false false]" },
        { "(keyword :a)", ":a" },
        { "(keyword \"b\")", ":b" },
        { "(keyword 1)", "error: unexpected symbol: 2, expected: string" },
        { "(symbol \"+\")", "+" },
        { "((eval-not-here))", "error: 'eval-not-here' not found" },
        { "(symbol :a)", "error: unexpected symbol: 7, expected: string" },
        { "(read-string \"(1 2)\")", "(1 2)" },
        { "(read-string \"(+ 1 2)\")", "(+ 1 2)" },
        { "(read-string \"(1\")", "error: unexpected EOF" },
        { "(try* (read-string \"\\\"abc\") (catch* e e))", "\"expected '\\\"', got EOF\"" },
        { "(read-string 5)", "error: unexpected symbol: 2, expected: string" },
        { "(str \"a\" 1 nil :k)", "\"a1nil:k\"" },
        { "(str)", "\"\"" },
        { "(str [\"x\" {\"k\" \"v\"}])", "\"[x {k v}]\"" },
        { "(pr-str \"a\" 1)", "\"\\\"a\\\" 1\"" },
        { "(str (atom [1 \"s\"]) (fn* [] 1))", "\"(atom [1 s])#<function>\"" },
        { "(str \"line\\nbreak\")", "\"line\\nbreak\"" },
        { "(str 1.5 -0.25 100 (/ 1 3))", "\"1.5-0.251000.3333333333333333\"" },
    };
    expectAll(cases);
}

TEST(CoreFunctions, Collections)
{
    // keys lists keywords before strings, and vals follows the same order, so the two results pair
    // up. A missing key and a stored nil both read as nil through get; contains? tells them apart.
    // conj puts items in front of a list one by one, (1 2) to (3 1 2) to (4 3 1 2), but appends to
    // a vector, and leaves its input unchanged. nth rejects a fractional index as out of range.
    // seq splits text into UTF-16 units, so one emoji counts as 2, and turns empty input into nil.
    const Case cases[] = {
        { "(list 1 \"a\" :b)", "(1 \"a\" :b)" },
        { "(vector 1 2)", "[1 2]" },
        { "(hash-map :a 1 \"b\" 2)", "{:a 1 \"b\" 2}" },
        { "(hash-map :a)", "error: unexpected hash length" },
        { "(hash-map 1 2)", "error: unexpected key symbol: 2, expected: keyword or string" },
        { "(assoc {:a 1 :b 2} :a 3 :c 4)", "{:a 3 :b 2 :c 4}" },
        { "(assoc [1] :a 1)", "error: unexpected symbol: 8, expected: hash-map" },
        { "(dissoc {:a 1 \"b\" 2 :c 3} :a \"b\")", "{:c 3}" },
        { "(dissoc {:a 1} 1)", "error: unexpected symbol: 2, expected: keyword or string" },
        { "(get nil :a)", "nil" },
        { "(get {:a 1} :a)", "1" },
        { "(get {:a 1} :b)", "nil" },
        { "(get {\"a\" 1} \"a\")", "1" },
        { "(get {:a 1} 1)", "error: unexpected symbol: 2, expected: string or keyword" },
        { "(get [1] 0)", "error: unexpected symbol: 8, expected: hash-map" },
        { "(contains? nil :a)", "nil" },
        { "(contains? {:a 1} :a)", "true" },
        { "(contains? {:a nil} :a)", "true" },
        { "(contains? {:a 1} \"a\")", "false" },
        { "(keys {\"z\" 1 :b 2 \"1\" 3 :a 4})", "(:b :a \"1\" \"z\")" },
        { "(vals {\"z\" 1 :b 2 \"1\" 3 :a 4})", "(2 4 3 1)" },
        { "(keys 1)", "error: unexpected symbol: 2, expected: hash-map" },
        { "(cons 0 [1 2])", "(0 1 2)" },
        { "(cons 0 nil)", "error: unexpected symbol: 4, expected: list or vector" },
        { "(concat [1] (list 2) [])", "(1 2)" },
        { "(concat)", "()" },
        { "(concat [1] 2)", "error: unexpected symbol: 2, expected: list or vector" },
        { "(vec (list 1 2))", "[1 2]" },
        { "(vec \"ab\")", "error: unexpected symbol: 3, expected: list or vector" },
        { "(nth [1 2] 1)", "2" },
        { "(nth [1 2] 2)", "error: nth: index out of range" },
        { "(nth [1 2] 0.5)", "error: nth: index out of range" },
        { "(nth [1 2] -1)", "error: nth: index out of range" },
        { "(nth [1 2] \"0\")", "error: unexpected symbol: 3, expected: number" },
        { "(first nil)", "nil" },
        { "(first [])", "nil" },
        { "(first (list 3 4))", "3" },
        { "(first {})", "error: unexpected symbol: 9, expected: list or vector" },
        { "(rest nil)", "()" },
        { "(rest [1])", "()" },
        { "(rest [1 2 3])", "(2 3)" },
        { "(count nil)", "0" },
        { "(count [1 2 3])", "3" },
        { "(count \"ab\")", "error: unexpected symbol: 3" },
        { "(apply + 1 [2])", "3" },
        { "(apply list [])", "()" },
        { "(apply 1 [2])", "error: unexpected symbol: 2, expected: function" },
        { "(apply + 1 2)", "error: unexpected symbol: 2, expected: list or vector" },
        { "(map (fn* [x] (* x 2)) [1 2])", "(2 4)" },
        { "(map str (list 1 2))", "(\"1\" \"2\")" },
        { "(map 1 [1])", "error: unexpected symbol: 2, expected: function" },
        { "(conj (list 1 2) 3 4)", "(4 3 1 2)" },
        { "(let* [l (list 1 2)] (do (conj l 3 4) l))", "(1 2)" },
        { "(conj [1 2] 3 4)", "[1 2 3 4]" },
        { "(conj {} 1)", "error: unexpected symbol: 9, expected: list or vector" },
        { "(seq \"ab\")", "(\"a\" \"b\")" },
        { "(count (seq \"\xf0\x9f\x98\x80\"))", "2" },
        { "(seq \"\")", "nil" },
        { "(seq [])", "nil" },
        { "(seq ())", "nil" },
        { "(seq [1 2])", "(1 2)" },
        { "(seq nil)", "nil" },
        { "(seq 1)", "error: unexpected symbol: 2, expected: list or vector or string" },
        { "(reverse [1 2 3])", "[3 2 1]" },
        { "(reverse (list 1 2 3))", "(3 2 1)" },
        { "(reverse nil)", "error: unexpected symbol: 4, expected: list or vector" },
    };
    expectAll(cases);
}

TEST(CoreFunctions, AtomsMetadataAndControl)
{
    // swap! passes the current value first, then the extra arguments: with 1 held, x, y and z are
    // 1, 2 and 3, which sum to 6. with-meta returns a new value and leaves v without metadata, and
    // metadata does not show in the print. A thrown string is printed readably, so its message
    // keeps the quotes, unlike the engine's own messages. cond treats 0 as true and gives nil when
    // no test holds.
    const Case cases[] = {
        { "(let* [a (atom 1)] (do (swap! a + 10) (deref a)))", "11" },
        { "(let* [a (atom 1)] (do (reset! a [2]) @a))", "[2]" },
        { "(let* [a (atom 1)] (swap! a (fn* [x y z] (+ x (+ y z))) 2 3))", "6" },
        { "(atom 5)", "(atom 5)" },
        { "(deref 1)", "error: unexpected symbol: 2, expected: atom" },
        { "(reset! [1] 2)", "error: unexpected symbol: 8, expected: atom" },
        { "(swap! (atom 1) 2)", "error: unexpected symbol: 2, expected: function" },
        { "(meta [1])", "nil" },
        { "(meta (with-meta [1] {:k 1}))", "{:k 1}" },
        { "(with-meta [1] {:k 1})", "[1]" },
        { "(meta ^{:k 2} [1])", "{:k 2}" },
        { "(let* [v [1]] (do (with-meta v 2) (meta v)))", "nil" },
        { "(meta (with-meta (fn* [] 1) :m))", ":m" },
        { "((with-meta (fn* [x] (* x 3)) :m) 2)", "6" },
        { "(meta (with-meta \"s\" 1))", "1" },
        { "(with-meta nil 1)", "error: not supported" },
        { "(with-meta 'a 1)", "error: not supported" },
        { "(with-meta :a 1)", "error: not supported" },
        { "(throw \"boom\")", "error: \"boom\"" },
        { "(cond false 1 :else 2)", "2" },
        { "(cond false 1 nil 2)", "nil" },
        { "(cond)", "nil" },
        { "(cond 0 :zero)", ":zero" },
        { "(cond 1)", "error: odd number of forms to cond" },
        { "(throw)", "error: 'throw' expects at least 1 argument, got 0" },
        { "(nth [1])", "error: 'nth' expects at least 2 arguments, got 1" },
        { "(. 5 :x)", "error: unexpected symbol: 2, expected: object" },
    };
    expectAll(cases);
}

TEST(CoreFunctions, PrintingGoesToTheLog)
{
    // The sink collects into this local vector by reference, so it must be removed before the test
    // returns.
    std::vector<std::pair<ScriptLogLevel, std::string>> lines;
    setScriptLogSink([&](ScriptLogLevel level, const std::string& line) { lines.emplace_back(level, line); });
    // The do form returns the value of println, which is nil; the text itself reaches only the
    // sink.
    EXPECT_EQ(run("(do (prn \"a\" 1 [:k]) (println \"a\" 1 [\"s\"]))"), "nil");
    // Removed before the first ASSERT, since a failing ASSERT leaves the function at once and
    // would leave a sink that refers to a dead vector.
    setScriptLogSink(nullptr);
    // One call makes one line. The check guards the indexing below.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].first, ScriptLogLevel::Info);
    // prn prints readably and keeps the quotes around strings.
    EXPECT_EQ(lines[0].second, "\"a\" 1 [:k]");
    // println prints plainly, and that reaches into nested values: the string inside the vector
    // loses its quotes as well.
    EXPECT_EQ(lines[1].second, "a 1 [s]");
}
