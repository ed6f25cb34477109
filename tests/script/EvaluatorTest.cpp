/*
 * Checks the language itself: special forms, macros, tail calls, the lifetime of definitions and
 * the effect of host bindings. Programs go through a helper that evaluates them inside pr-str and
 * returns either the printed value or the error text, which is then compared with a table. An
 * evaluation starts from a fresh environment, so a program that needs a definition must make it
 * itself, usually in a do form. The optional bindings are handed through to the evaluator for that
 * run alone.
 */
#include "engine/script/ScriptError.h"
#include "engine/script/ScriptEvaluator.h"

#include <gtest/gtest.h>

using namespace brivo::script;

namespace {

// A program that needs several steps wraps them in one do form, because run prints every form it
// is given.
struct Case {
    const char* program;
    const char* result; // the readable print, or "error: <message>"
};

// Evaluates program and prints its value as a script would.
std::string run(const std::string& program, const ScriptBindings& bindings = {})
{
    // Reading and evaluating both happen inside the try, so syntax errors and runtime errors end
    // up as the same kind of text.
    try {
        // Bindings are visible to the pr-str wrapper as well, so a binding named pr-str would
        // replace the function that run depends on.
        const HostValue printed = evalScript(bindings, "(pr-str " + program + ")");
        return *printed.string();
    } catch (const ScriptError& error) {
        return std::string("error: ") + error.what();
    }
}

void expectAll(std::span<const Case> cases, const ScriptBindings& bindings = {})
{
    // The same bindings serve all rows, but script definitions do not carry over from one row to
    // the next.
    for (const Case& c : cases)
        EXPECT_EQ(run(c.program, bindings), c.result) << c.program;
}

} // namespace

// Scope and arity follow rules that are easy to break. def! writes to the innermost scope, so a
// name defined inside let* is gone outside it. Surplus arguments are ignored, while a parameter
// without an argument stays unbound and still hides an outer name: with b bound to 7, (fn* [a b]
// b) called with one argument fails instead of returning 7. An empty do is looked up like an
// ordinary function name and is not found.
TEST(ScriptEvaluator, SpecialForms)
{
    // Only nil and false fail a condition; 0, an empty string and an empty vector pass. The clause
    // after a try* body is examined only once something is thrown, so (try* 1 2) gives 1 while
    // (try* (throw 1) 2) complains about the 2. A clause not headed by catch* lets the error
    // through. In nested try* forms, an error thrown by the inner handler reaches the outer one: 1
    // is caught, 1 + 1 is thrown, and the result is 2.
    const Case cases[] = {
        // def!
        { "(do (def! x 2) (+ x 3))", "5" },
        { "(def! 1 2)", "error: unexpected token type: 2, expected: symbol" },
        { "(def! x)", "error: unexpected syntax" },
        { "(def!)", "error: unexpected syntax" },
        { "(let* [a 1] (do (def! b 5) b))", "5" },
        { "(do (let* [a 1] (def! b 5)) b)", "error: 'b' not found" },
        // let*
        { "(let* [a 1 b (+ a 1)] b)", "2" },
        { "(let* (a 1) a)", "1" },
        { "(let* [a] a)", "error: unexpected syntax" },
        { "(let* (1 2) 3)", "error: unexpected token type: 2, expected: symbol" },
        { "(let* 5 3)", "error: unexpected token type: 2, expected: list or vector" },
        { "(let* [a 1])", "error: unexpected syntax" },
        { "(let* [a 1] a ignored)", "1" },
        { "(let* [x 1] (let* [x 2] x))", "2" },
        // quote and quasiquote
        { "(quote (a b))", "(a b)" },
        { "'(1 (2 3))", "(1 (2 3))" },
        { "(let* [x 2 y (list 3 4)] (quasiquote (1 (unquote x) (splice-unquote y))))", "(1 2 3 4)" },
        { "(let* [x 2] `[1 ~x])", "[1 2]" },
        { "`(a [b ~@(list 1 2)] {:k v})", "(a [b 1 2] {:k v})" },
        { "(quasiquoteexpand (a ~b))", "(cons (quote a) (cons b ()))" },
        { "(quasiquoteexpand [x])", "(vec (cons (quote x) ()))" },
        { "`7", "7" },
        // do
        { "(do 1 2 3)", "3" },
        { "(do)", "error: 'do' not found" },
        // if
        { "(if nil 1 2)", "2" },
        { "(if 0 1 2)", "1" },
        { "(if \"\" 1 2)", "1" },
        { "(if [] 1 2)", "1" },
        { "(if false 1)", "nil" },
        { "(if true 1)", "1" },
        { "(if)", "error: unexpected syntax" },
        // fn*
        { "((fn* [a & rest] rest) 1 2 3)", "(2 3)" },
        { "((fn* [a & rest] rest) 1)", "()" },
        { "((fn* (a b) (+ a b)) 1 2 3)", "3" },
        { "((fn* [a b] b) 1)", "error: 'b' not found" },
        { "(let* [b 7] ((fn* [a b] b) 1))", "error: 'b' not found" },
        { "(fn* [a] a)", "#<function>" },
        { "(fn* 1 2)", "error: unexpected return type: 2, expected: list or vector" },
        { "(fn* [1] 2)", "error: unexpected return type: 2, expected: symbol" },
        { "(let* [f (fn* [n] (if (= n 0) 0 (+ 1 (f (- n 1)))))] (f 10))", "10" },
        { "(let* [add (fn* [a] (fn* [b] (+ a b)))] ((add 2) 3))", "5" },
        // try* and catch*
        { "(try* (throw 5) (catch* e e))", "5" },
        { "(try* (throw {:a [1]}) (catch* e (get e :a)))", "[1]" },
        { "(try* (undefined-thing) (catch* e e))", "\"'undefined-thing' not found\"" },
        { "(try* 1 2)", "1" },
        { "(try* (throw 1) 2)", "error: unexpected return type: 2, expected: list or vector" },
        { "(try* (throw 1) (other e e))", "error: 1" },
        { "(try* (throw 1) (catch* 7 e))", "error: unexpected return type: 2, expected: symbol" },
        { "(try* (throw 1))", "error: 1" },
        { "(try* (nth [1] 5) (catch* e (str \"caught: \" e)))", "\"caught: nth: index out of range\"" },
        { "(try* (try* (throw 1) (catch* e (throw (+ e 1)))) (catch* e e))", "2" },
        // calls
        { "(1 2)", "error: unexpected token: 2, expected: function" },
        { "(\"f\")", "error: unexpected token: 3, expected: function" },
        { "(nothing 1)", "error: 'nothing' not found" },
        { "()", "()" },
        { "[1 (+ 1 1) [(* 3 1)]]", "[1 2 [3]]" },
        { "{:a (+ 1 1) \"b\" [(- 5 2)]}", "{:a 2 \"b\" [3]}" },
        // special forms are not changed by binding their names
        { "(let* [if (fn* [a b c] c)] (if true 1 2))", "1" },
        { "(do (def! do 5) (do 1 2))", "2" },
    };
    expectAll(cases);
}

TEST(ScriptEvaluator, Macros)
{
    // Macro arguments arrive unevaluated, which is why quoted can return a list of undefined
    // symbols. macroexpand shows the rewritten form without running it. In my-or the expansion
    // calls my-or again on the remaining arguments: false and nil are passed over in turn and 3 is
    // returned, and the empty? test ends the recursion. A macro is no longer a function to fn?.
    const Case cases[] = {
        { "(do (defmacro! unless (fn* [c a b] `(if ~c ~b ~a))) (unless false 1 2))", "1" },
        { "(do (defmacro! unless (fn* [c a b] `(if ~c ~b ~a))) (macroexpand (unless x y z)))", "(if x z y)" },
        { "(do (defmacro! quoted (fn* [x] `(quote ~x))) (quoted (undefined symbols here)))",
            "(undefined symbols here)" },
        { "(do (defmacro! m (fn* [] 1)) (macro? m))", "true" },
        { "(do (defmacro! m (fn* [] 1)) (fn? m))", "false" },
        { "(defmacro! m 5)", "error: unexpected token type: 2, expected: function" },
        { "(defmacro! 5 (fn* [] 1))", "error: unexpected token type: 2, expected: symbol" },
        { "(macroexpand (+ 1 2))", "(+ 1 2)" },
        // A macro expanding into another macro call expands fully.
        { "(do (defmacro! a (fn* [x] `(b ~x))) (defmacro! b (fn* [x] `(+ ~x 1))) (a 41))", "42" },
        { "(do (defmacro! my-or (fn* [& xs] (if (empty? xs) nil `(let* [t ~(first xs)] (if t t (my-or "
          "~@(rest "
          "xs))))))) (my-or false nil 3))",
            "3" },
    };
    expectAll(cases);
}

// The rows cover a tail call through if, through a let* body and between two functions, and each
// of these must reuse the current frame. In the last row, even and odd alternate: after 100001
// steps n is 0 inside odd, so the answer is false.
TEST(ScriptEvaluator, TailCallsRunInConstantStack)
{
    // 100,000 repetitions nest nothing: far beyond the nesting bound.
    const Case cases[] = {
        { "(do (def! loop (fn* [n acc] (if (= n 0) acc (loop (- n 1) (+ acc 1))))) (loop 100000 0))",
            "100000" },
        { "(do (def! count-down (fn* [n] (let* [m (- n 1)] (if (> m 0) (count-down m) m)))) (count-down "
          "100000))",
            "0" },
        { "(do (def! even (fn* [n] (if (= n 0) true (odd (- n 1))))) (def! odd (fn* [n] (if (= n 0) false "
          "(even "
          "(- n 1))))) (even 100001))",
            "false" },
    };
    expectAll(cases);
}

TEST(ScriptEvaluator, NothingOutlivesAnEvaluation)
{
    // The pair belongs together: the first run defines x, and the second shows that the name has
    // gone with that evaluation.
    EXPECT_EQ(run("(do (def! x 2) x)"), "2");
    EXPECT_EQ(run("x"), "error: 'x' not found");
    // A closure bound where it was made forms a cycle; the evaluation breaks it.
    EXPECT_EQ(run("(let* [f (fn* [n] (if (= n 0) 0 (f (- n 1))))] (f 3))"), "0");
    // The atom holds a vector that holds the atom, a second kind of cycle. Asking for the count
    // touches only the outer vector, which has one element.
    EXPECT_EQ(run("(let* [a (atom nil)] (do (reset! a [a]) (count (deref a))))"), "1");
}

TEST(ScriptEvaluator, BindingsReplaceCoreFunctionsForOneEvaluation)
{
    // The count entry deliberately shares its name with a core function, and the other two cover
    // both ways of making an empty host value.
    const ScriptBindings bindings
        = { { "count", HostValue(7) }, { "value", HostValue() }, { "n", HostValue(nullptr) } };
    // The binding wins over the core function, so count evaluates to the number 7.
    EXPECT_EQ(run("count", bindings), "7");
    // A default HostValue and one made from nullptr both reach the script as nil.
    EXPECT_EQ(run("[value n]", bindings), "[nil nil]");
    // Without the bindings, count is the core function again, so the earlier run left the shared
    // function table untouched.
    EXPECT_EQ(run("(count [1 2])"), "2");
}
