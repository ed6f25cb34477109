/*
 * Exercises the border between engine objects and scripts in both directions. Two small host
 * classes publish properties and methods through static member tables, a namespace object adds
 * free functions, and a fixture lends them to scripts as borrowed bindings. Scripts reach them
 * with the dot function, which leads to a table lookup and then to a lambda working on the C++
 * object. Other tests follow plain values, functions, native definitions and JSON across the
 * border. Borrowed objects are not owned by the script side, so they have to stay alive while a
 * script can use them.
 */
#include "engine/script/HostJson.h"
#include "engine/script/HostMembers.h"
#include "engine/script/ScriptEnv.h"
#include "engine/script/ScriptError.h"
#include "engine/script/ScriptEvaluator.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace brivo::script;

namespace {

// Stand-ins for engine objects, built the way engine classes are meant to:
// one static member table per class.
class FakeCanvas : public HostObject {
public:
    // The table is built once, on first use, and shared by every instance. That works because the
    // lambdas capture nothing and receive the object as their first parameter.
    static const HostMemberTable<FakeCanvas>& members()
    {
        static const HostMemberTable<FakeCanvas> table = [] {
            HostMemberTable<FakeCanvas> t;
            t.property("strokeColor", [](FakeCanvas& c) { return HostValue(c.strokeColor); });
            t.method("setStrokeColor", [](FakeCanvas& c, std::span<const HostValue> args) {
                // A missing argument or one of another type leaves the colour as it was instead of
                // raising an error.
                if (!args.empty() && args[0].string())
                    c.strokeColor = *args[0].string();
                // Returning the canvas itself lets a script chain calls, as in setting the colour
                // and then the width on the result.
                return HostValue::borrow(c);
            });
            t.method("setStrokeWidth", [](FakeCanvas& c, std::span<const HostValue> args) {
                if (!args.empty() && args[0].number())
                    c.strokeWidth = *args[0].number();
                return HostValue::borrow(c);
            });
            t.method("polygon", [](FakeCanvas& c, std::span<const HostValue> args) {
                // With no argument the path is nullopt, so a missing argument and one that is not
                // a list of points take the same error branch.
                auto path = args.empty() ? std::nullopt : args[0].toPath();
                if (!path)
                    throw std::runtime_error("polygon needs points");
                c.polygons.push_back(*path);
                return HostValue();
            });
            return t;
        }();
        return table;
    }
    bool hasMethod(std::string_view name) override { return members().hasMethod(name); }
    HostValue callMethod(std::string_view name, std::span<const HostValue> args) override
    {
        return members().call(*this, name, args);
    }
    HostValue getMember(std::string_view name) override { return members().get(*this, name); }

    std::string strokeColor = "$foreground";
    double strokeWidth = 1;
    std::vector<std::vector<std::array<double, 2>>> polygons;
};

class FakeShape : public HostObject {
public:
    static const HostMemberTable<FakeShape>& members()
    {
        static const HostMemberTable<FakeShape> table = [] {
            HostMemberTable<FakeShape> t;
            // left is the only property here with a setter; the other entries give just a getter.
            t.property(
                "left", [](FakeShape& s) { return HostValue(s.left); },
                [](FakeShape& s, const HostValue& v) {
                    // A value that is not a number is ignored and the old position stays.
                    if (v.number())
                        s.left = *v.number();
                });
            t.property("width", [](FakeShape& s) { return HostValue(s.width); });
            // Computed on each read, so it follows changes to left: 10 + 30 gives 40 at first.
            t.property("right", [](FakeShape& s) { return HostValue(s.left + s.width); });
            t.property("path", [](FakeShape&) {
                const std::array<std::array<double, 2>, 2> points = { { { 0, 0 }, { 10, 5 } } };
                return HostValue::fromPath(points);
            });
            // A shape without a parent yields null, which a script sees as nil; a further dot on
            // that nil is an error.
            t.property("parent",
                [](FakeShape& s) { return s.parent ? HostValue::borrow(*s.parent) : HostValue(nullptr); });
            // A record stays an object for scripts and does not become a map, so its fields are
            // read with the dot function.
            t.property("data", [](FakeShape&) {
                return HostValue(
                    HostValue::Record { { "kind", "note" }, { "tags", HostValue::Array { "a", "b" } } });
            });
            return t;
        }();
        return table;
    }
    bool hasMethod(std::string_view name) override { return members().hasMethod(name); }
    HostValue callMethod(std::string_view name, std::span<const HostValue> args) override
    {
        return members().call(*this, name, args);
    }
    HostValue getMember(std::string_view name) override { return members().get(*this, name); }
    // Passes on the table's answer, so the caller learns whether the name could be set.
    bool setMember(std::string_view name, const HostValue& value) override
    {
        return members().set(*this, name, value);
    }

    double left = 10;
    double width = 30;
    // Points to a shape owned elsewhere and may be null.
    FakeShape* parent = nullptr;
};

// Static storage keeps the namespace alive across tests, which matters because the bindings only
// borrow it.
HostNamespace& geometry()
{
    static HostNamespace ns = [] {
        HostNamespace g;
        g.define("center", [](std::span<const HostValue> args) {
            // The rect comes as two corner points. For [[0 0] [10 20]] the centre is (0 + 10) / 2
            // and (0 + 20) / 2, so the script gets [5 10].
            auto rect = args.empty() ? std::nullopt : args[0].toRect();
            if (!rect)
                throw std::runtime_error("center needs a rect");
            return HostValue::fromPoint(
                { ((*rect)[0][0] + (*rect)[1][0]) / 2, ((*rect)[0][1] + (*rect)[1][1]) / 2 });
        });
        g.constant("epsilon", 1e-9);
        return g;
    }();
    return ns;
}

// The bindings refer to the members beside them, so a Fixture must stay where it was built; a copy
// would still point into the first one.
struct Fixture {
    FakeCanvas canvas;
    FakeShape page;
    FakeShape shape;
    ScriptBindings bindings;
    Fixture()
    {
        // page keeps its null parent, so the chain of parents ends after one step.
        shape.parent = &page;
        bindings = { { "canvas", HostValue::borrow(canvas) }, { "shape", HostValue::borrow(shape) },
            { "geometry", HostValue::borrow(geometry()) } };
    }
    std::string print(const std::string& program)
    {
        try {
            return *evalScript(bindings, "(pr-str " + program + ")").string();
        } catch (const ScriptError& error) {
            return std::string("error: ") + error.what();
        }
    }
};

} // namespace

TEST(HostBridge, MemberLookupThroughDot)
{
    // One fixture serves all rows, so their order matters: strokeColor reads as $foreground until
    // the setStrokeColor row has run, and as $accent afterwards.
    Fixture f;
    struct Case {
        const char* program;
        const char* result;
    };
    // An unknown member reads as nil, not as an error. A C++ exception from a host function
    // arrives as a script error with the same message and can be caught by try*. Two references to
    // the same object do not compare equal.
    const Case cases[] = {
        { "(. shape :left)", "10" },
        { "(. shape \"right\")", "40" },
        { "(. shape :nothing)", "nil" },
        { "(. shape :path)", "[[0 0] [10 5]]" },
        { "(. shape :parent)", "(object [object Object])" },
        { "(. (. shape :parent) :width)", "30" },
        { "(. (. (. shape :parent) :parent) :width)", "error: unexpected symbol: 4, expected: object" },
        { "(. shape :data)", "(object [object Object])" },
        { "(. (. shape :data) :tags)", "[\"a\" \"b\"]" },
        { "(. geometry :center [[0 0] [10 20]])", "[5 10]" },
        { "(. geometry :epsilon)", "1e-9" },
        { "(. geometry :center 5)", "error: center needs a rect" },
        { "(try* (. geometry :center 5) (catch* e (str \"caught \" e)))", "\"caught center needs a rect\"" },
        { "(. canvas :strokeColor)", "\"$foreground\"" },
        { "(. (. canvas :setStrokeColor \"$accent\") :setStrokeWidth 3)", "(object [object Object])" },
        { "(. canvas :strokeColor)", "\"$accent\"" },
        { "(. 5 :x)", "error: unexpected symbol: 2, expected: object" },
        { "(. shape 5)", "error: unexpected symbol: 2, expected: string or keyword" },
        { "(. shape)", "error: '.' expects at least 2 arguments, got 1" },
        { "(= shape shape)", "false" },
        { "(meta (with-meta shape 1))", "1" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.print(c.program), c.result) << c.program;
}

TEST(HostBridge, MethodsReceiveConvertedArguments)
{
    Fixture f;
    // The script's result is dropped; what counts is the change to the C++ object behind the
    // borrowed binding.
    evalScript(f.bindings, "(. (. canvas :setStrokeColor \"$accent\") :setStrokeWidth 2.5)");
    EXPECT_EQ(f.canvas.strokeColor, "$accent");
    EXPECT_EQ(f.canvas.strokeWidth, 2.5);
    // Lists and vectors may be mixed in a path, and a coordinate may be computed: left is 10, so
    // the second point becomes 10, 1.
    evalScript(f.bindings, "(. canvas :polygon (list [0 0] (list (. shape :left) 1) [2 2]))");
    ASSERT_EQ(f.canvas.polygons.size(), 1u);
    EXPECT_EQ(f.canvas.polygons[0][1], (std::array<double, 2> { 10, 1 }));
}

TEST(HostBridge, BindingsArriveAsScriptValues)
{
    // Plain C++ values convert implicitly to HostValue, so only empty, nested and callable values
    // need to be spelled out.
    const ScriptBindings bindings = {
        { "n", 2.5 },
        { "b", true },
        { "s", "h\xc3\xa9" },
        { "none", HostValue() },
        { "null", nullptr },
        { "arr", HostValue::Array { 1, "x", HostValue::Array {} } },
        { "rec", HostValue::Record { { "a", 1 } } },
        { "twice", HostValue::Callable([](std::span<const HostValue> args) {
             return HostValue(args.empty() || !args[0].number() ? 0.0 : *args[0].number() * 2);
         }) },
    };
    // Printing everything in one call separates the values with spaces. The record answers false
    // to map? but gives up its field through the dot function, and the callable passes as a
    // function. seq keeps the two-byte letter in one piece.
    const HostValue printed = evalScript(
        bindings, "(pr-str n b s none null arr (map? rec) (. rec :a) (twice 21) (fn? twice) (seq s))");
    EXPECT_EQ(*printed.string(),
        "2.5 true \"h\xc3\xa9\" nil nil [1 \"x\" []] false 1 42 true (\"h\" \"\xc3\xa9\")");
}

TEST(HostBridge, ResultsLeaveAsHostValues)
{
    // A script list and a script vector both leave as arrays, so either can be read as a path.
    const HostValue points = evalScript({}, "(list [0 0] [10 0] [10 10])");
    ASSERT_TRUE(points.toPath().has_value());
    EXPECT_EQ(points.toPath()->size(), 3u);

    const HostValue rect = evalScript({}, "[[1 2] [3 4]]");
    ASSERT_TRUE(rect.toRect().has_value());
    // Index 1 is the second corner and index 0 its x coordinate, hence 3.
    EXPECT_EQ((*rect.toRect())[1][0], 3);

    // Keywords lose their colon on the way out, so :a and "a" meet in one field and four entries
    // become three.
    const HostValue record = evalScript({}, "{:a 1 \"b\" 2 \"a\" 3 :c :kw}");
    ASSERT_NE(record.record(), nullptr);
    ASSERT_EQ(record.record()->size(), 3u);
    EXPECT_EQ(record.record()->at(0).first, "a");
    EXPECT_EQ(*record.field("a")->number(), 3); // the string key wins
    EXPECT_EQ(*record.field("c")->string(), "kw");

    // An atom leaves as the value it holds, not as a wrapper.
    EXPECT_EQ(*evalScript({}, "(atom \"held\")").string(), "held");
    EXPECT_TRUE(evalScript({}, "nil").isNull());
    EXPECT_EQ(*evalScript({}, "'sym").string(), "sym");
    // The four-byte character comes back whole, although seq would split it in two.
    EXPECT_EQ(*evalScript({}, "\"\xf0\x9f\x98\x80\"").string(), "\xf0\x9f\x98\x80");

    // A script function leaves as a callable that still works after its evaluation has ended: 7 *
    // 3 is 21.
    const HostValue fn = evalScript({}, "(fn* [x] (* x 3))");
    ASSERT_NE(fn.callable(), nullptr);
    const HostValue args[] = { HostValue(7) };
    EXPECT_EQ(*(*fn.callable())(args).number(), 21);
}

TEST(HostBridge, FunctionsEscapingAnEvaluationStayBounded)
{
    // A closure returned to the engine runs under fresh limits when called
    // later, and its environment is gone, so it fails cleanly.
    const HostValue loop = evalScript({}, "(do (def! f (fn* [] (f))) (fn* [] (f)))");
    ASSERT_NE(loop.callable(), nullptr);
    EXPECT_THROW((*loop.callable())({}), ScriptError);

    // The function passes itself along as a parameter, so the endless call needs no surrounding
    // definition. As a tail call it does not nest, which leaves the step limit to end it.
    const HostValue spin = evalScript({}, "(fn* [] ((fn* [g] (g g)) (fn* [g] (g g))))");
    // EXPECT_THROW could not check the message, and the message is what shows which limit ended
    // the call.
    try {
        (*spin.callable())({});
        FAIL() << "no error";
    } catch (const ScriptError& error) {
        EXPECT_STREQ(error.what(), "script step limit of 1000000 exceeded");
    }
}

TEST(HostBridge, NativesDefinedIntoTheRootEnvironment)
{
    // Runs on the root environment before the program does, so the native is found like a core
    // function.
    const auto prepare = [](ScriptEnv& root) {
        root.defineNative("twice", [](Args args) {
            // The kind must be checked first, because the static_cast below does no checking of
            // its own.
            if (args.empty() || !args[0]->is(ScriptValueKind::Number))
                throw ScriptError("twice needs a number");
            return makeNumber(static_cast<const ScriptNumber&>(*args[0]).v * 2);
        });
    };
    EXPECT_EQ(*evalScript({}, "(twice 4)", ScriptLimits {}, prepare).number(), 8);
    // An error thrown by a native can be caught in the script and arrives there as its message
    // string.
    EXPECT_EQ(*evalScript({}, "(try* (twice :x) (catch* e e))", ScriptLimits {}, prepare).string(),
        "twice needs a number");
}

TEST(HostBridge, JsonDataCrossesBothWays)
{
    // ordered_json keeps the keys in their written order, so the round trip below compares that
    // order too.
    const auto json
        = nlohmann::ordered_json::parse(R"({"z": 1, "a": [true, null, "s", 2.5], "o": {"k": -3}})");
    const HostValue host = hostFromJson(json);
    EXPECT_EQ(
        *evalScript({ { "data", host } }, "(pr-str (. data :z) (. data :a) (. (. data :o) :k))").string(),
        "1 [true nil \"s\" 2.5] -3");
    // JSON equality compares 1 and 1.0 by value, so numbers that passed through a double still
    // match the parsed integers.
    EXPECT_EQ(hostToJson(host), json);
    // JSON has no infinity, so 1 / 0 is written as null. Numbers from a script are written as
    // floating point, hence 1.0, and the keyword becomes a plain string.
    EXPECT_EQ(hostToJson(evalScript({}, "{:b (/ 1 0) \"a\" [1 :k]}")).dump(), R"({"b":null,"a":[1.0,"k"]})");
}
