/*
 * Supplies the native functions and constants that scripts start with. The table pairs each script
 * name with a minimum argument count and a C++ function, and coreBindings wraps every entry in a
 * function value that tests the count before calling. That is why the bodies index their arguments
 * without looking at the size, while kinds are checked in the bodies through the helpers of
 * CoreArgs.h. The tables and bindings are built on first use and shared by all later callers.
 */
#include "engine/script/CoreFunctions.h"

#include "engine/script/CoreArgs.h"
#include "engine/script/HostValue.h"
#include "engine/script/ScriptContext.h"
#include "engine/script/ScriptError.h"
#include "engine/script/ScriptLog.h"
#include "engine/script/ScriptPrinter.h"
#include "engine/script/ScriptReader.h"
#include "engine/script/Utf.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>

namespace brivo::script {

namespace {

using namespace core;

// The separator goes only between values, and no arguments give an empty text. The readably flag
// is passed on to the printer for each value.
std::u16string joinPrints(Args args, bool readably, std::u16string_view separator)
{
    std::u16string out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0)
            out += separator;
        out += printScriptValue(*args[i], readably);
        // Charges by the whole text so far, not just the piece added: pieces of 160 units charge
        // 10 after the first and 20 after the second. Joining many values therefore costs more and
        // more.
        ScriptBudget::chargeElements(out.size() / 16);
    }
    return out;
}

// The wrapped function is a template argument, so each use is a separate plain function that can
// stand in the table, with one shared check that the argument is a number.
template <double (*F)(double)> ValueRef math(Args a)
{
    return makeNumber(F(number(a[0])));
}

// The standard functions are overloaded; this wrapper and those below give the template a single
// function from double to double to name.
double absolute(double x)
{
    return std::fabs(x);
}
double ceiling(double x)
{
    return std::ceil(x);
}
double flooring(double x)
{
    return std::floor(x);
}
double truncation(double x)
{
    return std::trunc(x);
}
double cosine(double x)
{
    return std::cos(x);
}
double sine(double x)
{
    return std::sin(x);
}
double tangent(double x)
{
    return std::tan(x);
}
double arcCosine(double x)
{
    return std::acos(x);
}
double arcSine(double x)
{
    return std::asin(x);
}
double arcTangent(double x)
{
    return std::atan(x);
}
// A negative argument gives NaN, which goes back to the script as a number and not as an error.
// The arc cosine and arc sine do the same outside -1 to 1.
double squareRoot(double x)
{
    return std::sqrt(x);
}

// ---- the functions, in table order

ValueRef equals(Args a)
{
    return boolean(scriptEquals(*a[0], *a[1]));
}

// The error carries the script value itself, so a script can throw any kind of value and not just
// text.
ValueRef throwValue(Args a)
{
    throw ScriptError(a[0]);
}

// True for the boolean false alone: nil, 0 and an empty list all give false. falseP relies on
// exactly this test.
ValueRef notFn(Args a)
{
    return boolean(a[0]->is(K::Boolean) && !static_cast<const ScriptBoolean&>(*a[0]).v);
}

ValueRef nilP(Args a)
{
    return boolean(isKind(a[0], K::Nil));
}

ValueRef trueP(Args a)
{
    return boolean(a[0]->is(K::Boolean) && static_cast<const ScriptBoolean&>(*a[0]).v);
}

ValueRef falseP(Args a)
{
    return notFn(a);
}

ValueRef stringP(Args a)
{
    return boolean(isKind(a[0], K::String));
}

// Script strings are UTF-16 while symbols are looked up by UTF-8 text, hence the conversion.
ValueRef symbol(Args a)
{
    return ScriptSymbol::get(toUtf8(string(a[0])));
}

ValueRef symbolP(Args a)
{
    return boolean(isKind(a[0], K::Symbol));
}

// A keyword is accepted and returned unchanged, so a caller need not know whether it has a name or
// a keyword.
ValueRef keyword(Args a)
{
    if (a[0]->is(K::Keyword))
        return a[0];
    return ScriptKeyword::get(toUtf8(string(a[0])));
}

ValueRef keywordP(Args a)
{
    return boolean(isKind(a[0], K::Keyword));
}

ValueRef numberP(Args a)
{
    return boolean(isKind(a[0], K::Number));
}

// A macro is a function value with a flag set, so the kind alone does not tell them apart. This
// and macroP never both hold for one value.
ValueRef fnP(Args a)
{
    return boolean(a[0]->is(K::Function) && !static_cast<const ScriptFunction&>(*a[0]).isMacro);
}

ValueRef macroP(Args a)
{
    return boolean(a[0]->is(K::Function) && static_cast<const ScriptFunction&>(*a[0]).isMacro);
}

ValueRef prStr(Args a)
{
    return makeString(joinPrints(a, true, u" "));
}

ValueRef str(Args a)
{
    return makeString(joinPrints(a, false, u""));
}

ValueRef prn(Args a)
{
    scriptLog(ScriptLogLevel::Info, toUtf8(joinPrints(a, true, u" ")));
    return nil();
}

ValueRef println(Args a)
{
    scriptLog(ScriptLogLevel::Info, toUtf8(joinPrints(a, false, u" ")));
    return nil();
}

ValueRef readString(Args a)
{
    return readScript(std::u16string_view(string(a[0])));
}

ValueRef less(Args a)
{
    // Reading the first number into a local fixes the order of the checks, which C++ leaves open
    // between the operands of a comparison or sum. When both arguments are wrong, the error is
    // about the first. The arithmetic functions below do the same.
    const double x = number(a[0]);
    return boolean(x < number(a[1]));
}

ValueRef lessEqual(Args a)
{
    const double x = number(a[0]);
    return boolean(x <= number(a[1]));
}

ValueRef greater(Args a)
{
    const double x = number(a[0]);
    return boolean(x > number(a[1]));
}

ValueRef greaterEqual(Args a)
{
    const double x = number(a[0]);
    return boolean(x >= number(a[1]));
}

ValueRef plus(Args a)
{
    const double x = number(a[0]);
    return makeNumber(x + number(a[1]));
}

ValueRef minus(Args a)
{
    const double x = number(a[0]);
    return makeNumber(x - number(a[1]));
}

ValueRef times(Args a)
{
    const double x = number(a[0]);
    return makeNumber(x * number(a[1]));
}

ValueRef divide(Args a)
{
    const double x = number(a[0]);
    // Division is on doubles, so a zero divisor raises no error: 1 / 0 gives infinity and 0 / 0
    // gives NaN.
    return makeNumber(x / number(a[1]));
}

ValueRef timeMs(Args)
{
    // This is wall-clock time, which can jump when the system clock is set, so a difference of two
    // readings may be negative.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return makeNumber(double(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
}

// cond compares pointers with this object and not names, so it depends on the keyword in a script
// being this same instance.
const ScriptKeyword* const elseKeyword = ScriptKeyword::permanent("else");

// Takes tests and results in turn and returns the result after the first test that holds: false,
// 1, true, 2 gives 2. With no match, or no arguments, the answer is nil.
ValueRef cond(Args a)
{
    // An even count guarantees that a[i + 1] exists for each test the loop reaches.
    if (a.size() % 2 != 0)
        throw ScriptError("odd number of forms to cond");
    for (std::size_t i = 0; i < a.size(); i += 2) {
        if (a[i].get() == elseKeyword || isTruthy(*a[i]))
            return a[i + 1];
    }
    return nil();
}

// Calls a member of a host object, named by a string or a keyword; the arguments after the name
// are passed on to it.
ValueRef dot(Args a)
{
    if (!a[0]->is(K::HostObject))
        throwTypeError(*a[0], kHostObjectWord);
    const ValueRef& name = key(a[1]);
    const std::string member = name->is(K::Keyword) ? static_cast<const ScriptKeyword&>(*name).v
                                                    : toUtf8(static_cast<const ScriptString&>(*name).v);
    const auto& object = static_cast<const ScriptHostObject&>(*a[0]).obj;
    // A host value may hold no object; that yields nil here, since the call below dereferences it.
    if (!object)
        return nil();
    return callHostMember(*object, member, a.subspan(2));
}

ValueRef pow(Args a)
{
    const double x = number(a[0]);
    return makeNumber(std::pow(x, number(a[1])));
}

ValueRef max(Args a)
{
    // Starting from minus infinity lets any number replace it, and is also the result when there
    // are no arguments.
    double best = -std::numeric_limits<double>::infinity();
    for (const auto& v : a) {
        const double x = number(v);
        // std::max drops a NaN or keeps it depending on the order of its operands, so NaN is
        // handled apart: once seen, it stays, and 1, NaN, 3 gives NaN.
        best = (std::isnan(x) || std::isnan(best)) ? std::numeric_limits<double>::quiet_NaN()
                                                   : std::max(best, x);
    }
    return makeNumber(best);
}

ValueRef min(Args a)
{
    // Mirrors max: no arguments give plus infinity, and a NaN anywhere makes the result NaN.
    double best = std::numeric_limits<double>::infinity();
    for (const auto& v : a) {
        const double x = number(v);
        best = (std::isnan(x) || std::isnan(best)) ? std::numeric_limits<double>::quiet_NaN()
                                                   : std::min(best, x);
    }
    return makeNumber(best);
}

} // namespace

const std::vector<CoreFunction>& coreFunctions()
{
    // The number is a lower bound only. Entries with 0 accept an empty call and must cope with it
    // themselves, as cond, max and min do; a body that reads a[1] without a size test needs at
    // least 2 here.
    static const std::vector<CoreFunction> table = {
        { "=", 2, equals },
        { "throw", 1, throwValue },
        { "not", 1, notFn },
        { "nil?", 1, nilP },
        { "true?", 1, trueP },
        { "false?", 1, falseP },
        { "string?", 1, stringP },
        { "symbol", 1, symbol },
        { "symbol?", 1, symbolP },
        { "keyword", 1, keyword },
        { "keyword?", 1, keywordP },
        { "number?", 1, numberP },
        { "fn?", 1, fnP },
        { "macro?", 1, macroP },
        { "pr-str", 0, prStr },
        { "str", 0, str },
        { "prn", 0, prn },
        { "println", 0, println },
        { "read-string", 1, readString },
        { "<", 2, less },
        { "<=", 2, lessEqual },
        { ">", 2, greater },
        { ">=", 2, greaterEqual },
        { "+", 2, plus },
        { "-", 2, minus },
        { "*", 2, times },
        { "/", 2, divide },
        { "time-ms", 0, timeMs },
        { "list", 0, list },
        { "list?", 1, listP },
        { "vector", 0, vector },
        { "vector?", 1, vectorP },
        { "hash-map", 0, hashMapFn },
        { "map?", 1, mapP },
        { "assoc", 1, assoc },
        { "dissoc", 1, dissoc },
        { "get", 2, get },
        { "contains?", 2, containsP },
        { "keys", 1, keys },
        { "vals", 1, vals },
        { "sequential?", 1, sequentialP },
        { "cons", 2, cons },
        { "concat", 0, concat },
        { "vec", 1, vec },
        { "nth", 2, nth },
        { "first", 1, first },
        { "rest", 1, rest },
        { "empty?", 1, emptyP },
        { "count", 1, count },
        { "apply", 2, apply },
        { "map", 2, map },
        { "conj", 1, conj },
        { "seq", 1, seq },
        { "reverse", 1, reverse },
        { "meta", 1, meta },
        { "with-meta", 2, withMeta },
        { "atom", 1, atomFn },
        { "atom?", 1, atomP },
        { "deref", 1, deref },
        { "reset!", 2, resetBang },
        { "swap!", 2, swapBang },
        { "cond", 0, cond },
        { ".", 2, dot },
        { "abs", 1, math<absolute> },
        { "ceil", 1, math<ceiling> },
        { "floor", 1, math<flooring> },
        { "trunc", 1, math<truncation> },
        { "cos", 1, math<cosine> },
        { "sin", 1, math<sine> },
        { "tan", 1, math<tangent> },
        { "acos", 1, math<arcCosine> },
        { "asin", 1, math<arcSine> },
        { "atan", 1, math<arcTangent> },
        { "pow", 2, pow },
        { "sqrt", 1, math<squareRoot> },
        { "max", 0, max },
        { "min", 0, min },
    };
    return table;
}

const std::vector<std::pair<const char*, double>>& coreConstants()
{
    static const std::vector<std::pair<const char*, double>> table = { { "pi", std::numbers::pi } };
    return table;
}

const SharedBindings& coreBindings()
{
    // The lambda runs once, at the first call; C++ makes other threads wait for a local static
    // that is still being built.
    static const SharedBindings bindings = [] {
        SharedBindings out;
        for (const auto& [name, value] : coreConstants()) {
            auto number = makeNumber(value);
            // Done before the value enters the shared map, as is done for the functions below,
            // because the bindings last as long as the program.
            number->makeImmortal();
            out.emplace(ScriptSymbol::permanent(name), number);
        }
        for (const CoreFunction& entry : coreFunctions()) {
            // The entry is captured by copy, so each wrapper carries its own name, minimum and
            // function.
            auto fn = ScriptFunction::fromBootstrap([entry](Args args) {
                // Only too few arguments fail: nth with one reports "'nth' expects at least 2
                // arguments, got 1". Extra ones are passed through, and a body such as first
                // ignores them.
                if (args.size() < entry.minArgs) {
                    throw ScriptError("'" + std::string(entry.name) + "' expects at least "
                        + std::to_string(entry.minArgs) + " argument" + (entry.minArgs == 1 ? "" : "s")
                        + ", got " + std::to_string(args.size()));
                }
                return entry.call(args);
            });
            fn->makeImmortal();
            out.emplace(ScriptSymbol::permanent(entry.name), fn);
        }
        return out;
    }();
    return bindings;
}

} // namespace brivo::script
