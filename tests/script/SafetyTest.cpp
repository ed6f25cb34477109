#include "engine/script/HostMembers.h"
#include "engine/script/ScriptError.h"
#include "engine/script/ScriptEvaluator.h"
#include "engine/script/ScriptLog.h"

#include <gtest/gtest.h>

using namespace brivo::script;

namespace {

std::string failureOf(
    const std::string& program, const ScriptBindings& bindings = {}, const ScriptLimits& limits = {})
{
    try {
        evalScript(bindings, program, limits);
    } catch (const ScriptError& error) {
        return error.what();
    }
    return "(no error)";
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// Captures the script log for one test.
class LogCapture {
public:
    LogCapture()
    {
        setScriptLogSink(
            [this](ScriptLogLevel level, const std::string& line) { lines.emplace_back(level, line); });
    }
    ~LogCapture() { setScriptLogSink(nullptr); }
    std::vector<std::pair<ScriptLogLevel, std::string>> lines;
};

} // namespace

TEST(ScriptSafety, EndlessLoopStopsAtTheStepBudget)
{
    const char* loops[] = {
        "(do (def! f (fn* [] (f))) (f))",
        "(do (def! f (fn* [n] (if true (f (+ n 1)) n))) (f 0))",
        // A handler cannot swallow the limit and go on.
        "(do (def! f (fn* [] (try* (f) (catch* e (f))))) (f))",
        "(do (def! f (fn* [] (try* (do (f) 1) (catch* e (f))))) (f))",
        "(let* [a (atom 0)] (do (def! f (fn* [] (do (swap! a (fn* [x] (+ x 1))) (f)))) (f)))",
        "(do (def! f (fn* [l] (f (map (fn* [x] x) l)))) (f [1 2 3]))",
        // A macro that expands into a call of itself expands in a loop.
        "(do (defmacro! m (fn* [] (list 'm))) (m))",
    };
    for (const char* program : loops) {
        const std::string error = failureOf(program);
        EXPECT_TRUE(
            startsWith(error, "script step limit of 1000000 exceeded") || startsWith(error, "script nesting"))
            << program << " -> " << error;
    }
    EXPECT_EQ(failureOf("(do (def! f (fn* [] (f))) (f))", {}, ScriptLimits { 1000, 800, 512 * 1024 }),
        "script step limit of 1000 exceeded");
}

TEST(ScriptSafety, EndlessRecursionStopsAtTheNestingBound)
{
    const char* recursions[] = {
        "(do (def! f (fn* [n] (+ 1 (f n)))) (f 0))",
        // cond evaluates every argument, so this never reaches the base case.
        "(do (def! f (fn* [n] (cond (= n 0) :done :else (f (- n 1))))) (f 10))",
        "(do (defmacro! m (fn* [x] (m x))) (m 1))",
        "(do (def! f (fn* [x] (apply f [x]))) (f 1))",
        "(do (def! f (fn* [x] (first (map f [x])))) (f 1))",
        "(try* (do (def! f (fn* [n] (+ 1 (f n)))) (f 0)) (catch* e :caught))",
    };
    for (const char* program : recursions)
        EXPECT_EQ(failureOf(program), "script nesting limit of 800 exceeded") << program;

    // A deep non-tail recursion below the bound still works.
    const HostValue result
        = evalScript({}, "(do (def! f (fn* [n] (if (= n 0) 0 (+ 1 (f (- n 1)))))) (f 300))");
    EXPECT_EQ(*result.number(), 300);
}

TEST(ScriptSafety, DeepDataBuiltInATailLoopIsHandledWithoutRecursion)
{
    // A tail loop builds a list nested 50,000 deep in constant stack; every
    // recursive walk of it (printing, equality, conversion) fails cleanly and
    // freeing it does not recurse.
    const std::string build = "(do (def! nest (fn* [n acc] (if (= n 0) acc (nest (- n 1) (list acc))))) ";
    EXPECT_EQ(failureOf(build + "(pr-str (nest 50000 1)))"), "script nesting limit of 800 exceeded");
    EXPECT_EQ(
        failureOf(build + "(= (nest 50000 1) (nest 50000 1)))"), "script nesting limit of 800 exceeded");
    EXPECT_EQ(failureOf(build + "(nest 50000 1))"), "script nesting limit of 800 exceeded");
    EXPECT_EQ(failureOf(build + "(count (nest 50000 1)))"), "(no error)");
    EXPECT_EQ(failureOf(build + "(let* [a (atom nil)] (reset! a (nest 50000 a))) nil)"), "(no error)");
}

TEST(ScriptSafety, GrowingValuesAreChargedToTheBudget)
{
    const char* growers[] = {
        "(do (def! f (fn* [s] (f (str s s)))) (f \"ab\"))",
        "(do (def! f (fn* [v] (f (concat v v)))) (f [1]))",
        "(let* [s (do (def! f (fn* [s n] (if (= n 0) s (f (str s s) (- n 1))))) (f \"x\" 22))] (pr-str (list "
        "s s s s s s "
        "s s s s s s s s s s s s s s)))",
    };
    for (const char* program : growers)
        EXPECT_TRUE(startsWith(failureOf(program), "script step limit")) << program;
}

namespace {

// An engine object whose method runs another script, as a shape's update
// renders again.
class Renderer : public HostObject {
public:
    bool hasMethod(std::string_view name) override { return name == "update"; }
    HostValue callMethod(std::string_view, std::span<const HostValue>) override
    {
        ++updates;
        const auto result = runScript({ { "shape", HostValue::borrow(*this) } }, "(. shape :update)");
        return result ? *result : HostValue();
    }
    int updates = 0;
};

} // namespace

TEST(ScriptSafety, NestedEvaluationsShareTheBounds)
{
    LogCapture log;
    Renderer renderer;
    const auto result = runScript({ { "shape", HostValue::borrow(renderer) } }, "(. shape :update)");
    // The innermost evaluation fails at the bound and logs; every level
    // around it goes on, and the process is unharmed.
    EXPECT_TRUE(result.has_value());
    EXPECT_GT(renderer.updates, 10);
    EXPECT_LT(renderer.updates, 800);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines[0].first, ScriptLogLevel::Error);
    EXPECT_EQ(log.lines[0].second, "[Script Error] script nesting limit of 800 exceeded");
}

TEST(ScriptSafety, FailuresAreLoggedAndEditingGoesOn)
{
    LogCapture log;
    EXPECT_FALSE(runScript({}, "(undefined 1)").has_value());
    EXPECT_FALSE(runScript({}, "(do (def! f (fn* [] (f))) (f))").has_value());
    EXPECT_FALSE(runScript({}, "(throw {:code 7})", "[set-state-from-property] Script Error").has_value());
    EXPECT_FALSE(runScript({}, "(1").has_value());
    const auto ok = runScript({}, "(+ 1 2)");
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(*ok->number(), 3);
    ASSERT_EQ(log.lines.size(), 4u);
    EXPECT_EQ(log.lines[0].second, "[Script Error] 'undefined' not found");
    EXPECT_EQ(log.lines[1].second, "[Script Error] script step limit of 1000000 exceeded");
    EXPECT_EQ(log.lines[2].second, "[set-state-from-property] Script Error {:code 7}");
    EXPECT_EQ(log.lines[3].second, "[Script Error] unexpected EOF");
}

namespace {

std::string manyNames(const char* prefix, std::size_t count)
{
    std::string text = "(quote [";
    for (std::size_t i = 0; i < count; ++i)
        text += std::string(prefix) + std::to_string(i) + " ";
    return text + "])";
}

} // namespace

TEST(ScriptSafety, ScriptWithTooManyNamesFailsOnlyItself)
{
    ScriptLimits roomy;
    roomy.maxSteps = 100'000'000;
    roomy.maxSourceUnits = 100'000'000;
    const std::size_t symbols = ScriptSymbol::liveCount();
    const std::size_t keywords = ScriptKeyword::liveCount();
    for (const char* prefix : { "name", ":key" }) {
        EXPECT_EQ(failureOf(manyNames(prefix, 200'001), {}, roomy), "too many distinct names") << prefix;
        EXPECT_EQ(*evalScript({}, "(+ 1 2)").number(), 3) << prefix;
        EXPECT_EQ(*evalScript({}, "(count (keys {:a 1 :b 2}))").number(), 2) << prefix;
    }
    // A script that holds many names at once but fewer than the bound runs, and its names go with it.
    EXPECT_EQ(*evalScript({}, "(count " + manyNames("n", 150'000) + ")", roomy).number(), 150'000);
    EXPECT_EQ(ScriptSymbol::liveCount(), symbols);
    EXPECT_EQ(ScriptKeyword::liveCount(), keywords);
    // Names minted and dropped one by one never pile up.
    EXPECT_EQ(*evalScript({},
                  "(do (def! f (fn* [n] (if (= n 0) 0 (do (symbol (str \"s\" n)) (keyword (str \"k\" n)) "
                  "(f (- n 1)))))) (f 250000))",
                  roomy)
                   .number(),
        0);
}

TEST(ScriptSafety, NamesLiveAsLongAsWhatHoldsThem)
{
    struct Case {
        const char* program;
        double result;
    } cases[] = {
        // Only the environment holds "yy" once the expansion is gone.
        { "(do (defmacro! defy (fn* [] (read-string \"(def! yy 5)\"))) "
          "(defmacro! usey (fn* [] (read-string \"yy\"))) (defy) (usey))",
            5 },
        // Only the function holds its parameter "pp".
        { "(do (defmacro! mk (fn* [] (read-string \"(fn* [pp] (* pp 2))\"))) (def! g (mk)) (g 21))", 42 },
        // Only the map holds its keyword.
        { "(let* [m (hash-map (keyword (str \"k\" \"x\")) 1)] (get m (keyword (str \"k\" \"x\"))))", 1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(*evalScript({}, c.program).number(), c.result) << c.program;
    // A function handed out keeps its names after its evaluation ends.
    HostValue made = evalScript({}, "(fn* [qq] (str qq \"!\"))");
    ASSERT_TRUE(made.callable());
    evalScript({}, manyNames("other", 1000));
    const std::vector<HostValue> args { HostValue(std::string("hi")) };
    EXPECT_EQ(*(*made.callable())(args).string(), "hi!");
}

TEST(ScriptSafety, ReadingIsChargedByLength)
{
    // Over the source limit: fails before reading, whether as source or through read-string.
    const std::string huge = "(quote [" + std::string(2'000'000, 'a') + "])";
    EXPECT_EQ(failureOf(huge), "script text longer than the limit of 1048576 characters");
    EXPECT_EQ(failureOf("(read-string text)", { { "text", huge } }),
        "script text longer than the limit of 1048576 characters");
    // The limit counts characters, not bytes: 1.2 MB of two-byte letters is within it.
    std::string accents = "(str \"";
    for (int i = 0; i < 600'000; ++i)
        accents += "\u00e9";
    accents += "\")";
    ScriptLimits roomy;
    roomy.maxSteps = 100'000'000;
    EXPECT_EQ(evalScript({}, accents, roomy).string()->size(), 1'200'000u);
    // Within the limit, reading spends the budget by length.
    ScriptLimits small;
    small.maxSteps = 100'000;
    std::string symbols = "[";
    while (symbols.size() < 200'000)
        symbols += "ab ";
    symbols += "]";
    EXPECT_TRUE(
        startsWith(failureOf("(quote " + symbols + ")", {}, small), "script step limit of 100000 exceeded"));
    EXPECT_TRUE(
        startsWith(failureOf("(read-string text)", { { "text", symbols } }, small), "script step limit"));
    EXPECT_EQ(failureOf("(count (read-string text))", { { "text", "[a b c]" } }, small), "(no error)");
}
