/*
 * Evaluates script forms and runs whole scripts. evalScript sets up the budget, registry and root
 * environment, reads one form, hands it to evalForm and converts the result for the host. evalForm
 * is a loop: it expands macros, then handles a special form or calls a function. For a form in
 * tail position, such as a function body or an if branch, it swaps ast and env and goes round
 * again, so tail calls add no C++ stack. Other subforms go through evalElement or a nested
 * evalForm, which a NestingGuard counts.
 */
#include "engine/script/ScriptEvaluator.h"

#include "engine/script/CoreFunctions.h"
#include "engine/script/ScriptEnv.h"
#include "engine/script/ScriptError.h"
#include "engine/script/ScriptLog.h"
#include "engine/script/ScriptReader.h"
#include "engine/script/Utf.h"

namespace brivo::script {

namespace {

// Interned at start, so that no script's names can crowd them out.
const ScriptSymbol* const splice = ScriptSymbol::permanent("splice-unquote");
const ScriptSymbol* const catchSymbol = ScriptSymbol::permanent("catch*");
const ScriptSymbol* const unquote = ScriptSymbol::permanent("unquote");
// Evaluated for its side effect: the comma expression calls coreBindings() during static
// initialization, and the bool itself is not needed.
[[maybe_unused]] const bool coreNamesReady = (coreBindings(), true);

[[noreturn]] void fail(const char* prefix, const ScriptValue& value, const char* expected)
{
    throw ScriptError(std::string(prefix) + std::to_string(value.kind()) + ", expected: " + expected);
}

[[noreturn]] void syntaxError()
{
    throw ScriptError("unexpected syntax");
}

const ScriptSymbol* symbolOf(const ValueRef& value)
{
    return value->is(ScriptValueKind::Symbol) ? static_cast<const ScriptSymbol*>(value.get()) : nullptr;
}

// The head is a plain symbol that is resolved when the list is evaluated, so a script's own
// binding of a name like cons is the one that gets used.
ValueRef list2(const char* head, ValueRef a)
{
    return makeList(Values { ScriptSymbol::get(head), std::move(a) });
}

ValueRef list3(const char* head, ValueRef a, ValueRef b)
{
    return makeList(Values { ScriptSymbol::get(head), std::move(a), std::move(b) });
}

bool isPairHeadedBy(const ScriptValue& value, const ScriptSymbol* head)
{
    return value.is(ScriptValueKind::List) && items(value).size() == 2 && items(value)[0].get() == head;
}

// Works from the back, wrapping the tail built so far. (a (unquote b) (splice-unquote c)) becomes
// (cons (quote a) (cons b (concat c ()))): the splice wraps the empty list first, then b, then a.
// The innermost () evaluates to itself.
ValueRef expandElements(const Values& elements)
{
    ValueRef accumulated = makeList({});
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (isPairHeadedBy(**it, splice))
            accumulated = list3("concat", items(**it)[1], std::move(accumulated));
        else
            accumulated = list3("cons", expandQuasiquote(*it), std::move(accumulated));
    }
    return accumulated;
}

// Evaluates one element of a call: symbols and atoms need no nesting.
ValueRef evalElement(const ValueRef& element, const Ref<ScriptEnv>& env)
{
    // Going through evalForm for a symbol or constant would spend a nesting level on work that
    // cannot recurse.
    switch (element->type) {
    case ScriptValueKind::Symbol:
        return env->get(static_cast<const ScriptSymbol*>(element.get()));
    case ScriptValueKind::List:
    case ScriptValueKind::Vector:
    case ScriptValueKind::HashMap:
        return evalForm(element, env);
    default:
        return element;
    }
}

} // namespace

ValueRef evalAst(const ValueRef& ast, const Ref<ScriptEnv>& env)
{
    switch (ast->type) {
    case ScriptValueKind::Symbol:
        return env->get(static_cast<const ScriptSymbol*>(ast.get()));
    case ScriptValueKind::List:
    case ScriptValueKind::Vector: {
        // Evaluates the elements in order without calling the first one. evalForm handles calls
        // itself and does not send its lists here.
        const Values& elements = items(*ast);
        ScriptBudget::chargeElements(elements.size());
        Values out;
        out.reserve(elements.size());
        for (const auto& element : elements)
            out.push_back(evalElement(element, env));
        return ast->is(ScriptValueKind::List) ? makeList(std::move(out)) : makeVector(std::move(out));
    }
    case ScriptValueKind::HashMap: {
        const auto& map = static_cast<const ScriptHashMap&>(*ast);
        ScriptBudget::chargeElements(map.size());
        auto out = makeRef<ScriptHashMap>();
        // Keyword values are evaluated before string values, whatever their order in the source.
        out->keywordMap.reserve(map.keywordMap.size());
        for (const auto& [key, value] : map.keywordMap)
            out->keywordMap.emplace_back(key, evalElement(value, env));
        out->stringMap.reserve(map.stringMap.size());
        for (const auto& [key, value] : map.stringMap)
            out->stringMap.emplace_back(key, evalElement(value, env));
        // The entries were appended directly, so the index is rebuilt once, after the last of
        // them.
        out->reindex();
        return out;
    }
    default:
        return ast;
    }
}

ValueRef evalForm(ValueRef ast, Ref<ScriptEnv> env)
{
    NestingGuard guard;
    // A script function that calls itself in tail position stays in this loop: it uses no further
    // depth, and the step charge below is what ends it if it never stops.
    for (;;) {
        if (!ast->is(ScriptValueKind::List))
            return evalAst(ast, env);
        if (items(*ast).empty())
            return ast;
        ScriptBudget::charge(1);
        if (ObjectRegistry::macrosDefined()) {
            ast = expandMacros(std::move(ast), *env);
            if (!isSequential(*ast))
                return evalAst(ast, env);
            if (items(*ast).empty())
                return ast;
        }
        const ValueRef current = ast; // keeps form alive while ast moves on
        const Values& form = items(*current);
        const std::size_t size = form.size();

        // The mark on the symbol decides, not the environment, so a variable named like a special
        // form does not replace it at the head of a list. Macros have already been expanded at
        // this point.
        if (const ScriptSymbol* head = symbolOf(form[0]); head && head->special != SpecialForm::None) {
            switch (head->special) {
            case SpecialForm::Def:
            case SpecialForm::DefMacro: {
                if (size < 2)
                    syntaxError();
                const ScriptSymbol* name = symbolOf(form[1]);
                if (!name)
                    fail("unexpected token type: ", *form[1], "symbol");
                if (size < 3)
                    syntaxError();
                // The value is computed before the name is bound. The binding goes into the
                // current environment, so a definition inside a let body stays local to that let.
                ValueRef value = evalForm(form[2], env);
                if (head->special == SpecialForm::Def)
                    return env->set(name, std::move(value));
                if (!value->is(ScriptValueKind::Function))
                    fail("unexpected token type: ", *value, "function");
                // Turns on macro expansion for the rest of the evaluation; without it evalForm
                // would skip expandMacros and call the macro with evaluated arguments.
                ObjectRegistry::noteMacro();
                return env->set(name, static_cast<const ScriptFunction&>(*value).toMacro());
            }
            case SpecialForm::Let: {
                if (size < 2)
                    syntaxError();
                if (!isSequential(*form[1]))
                    fail("unexpected token type: ", *form[1], "list or vector");
                auto letEnv = makeRef<ScriptEnv>(env);
                const Values& bindings = items(*form[1]);
                for (std::size_t i = 0; i < bindings.size(); i += 2) {
                    const ScriptSymbol* name = symbolOf(bindings[i]);
                    if (!name)
                        fail("unexpected token type: ", *bindings[i], "symbol");
                    if (i + 1 >= bindings.size())
                        syntaxError();
                    // Evaluated in letEnv itself, so later bindings see earlier ones: (a 1 b a)
                    // gives b the value 1. A function bound here can also find its own name when
                    // called.
                    letEnv->set(name, evalForm(bindings[i + 1], letEnv));
                }
                if (size < 3)
                    syntaxError();
                ast = form[2];
                // letEnv holds the old environment as its outer, so that one stays alive after env
                // is replaced.
                env = std::move(letEnv);
                continue;
            }
            case SpecialForm::Quote:
                if (size < 2)
                    syntaxError();
                return form[1];
            case SpecialForm::QuasiquoteExpand:
                if (size < 2)
                    syntaxError();
                return expandQuasiquote(form[1]);
            case SpecialForm::Quasiquote:
                if (size < 2)
                    syntaxError();
                // The expansion is code, not a result, so the loop evaluates it next.
                // QuasiquoteExpand returns the same code unevaluated.
                ast = expandQuasiquote(form[1]);
                continue;
            case SpecialForm::MacroExpand:
                if (size < 2)
                    syntaxError();
                return expandMacros(form[1], *env);
            case SpecialForm::Try: {
                if (size < 2)
                    syntaxError();
                ValueRef handler;
                Ref<ScriptEnv> handlerEnv;
                try {
                    // A nested call, not a loop round, because errors from the body have to arrive
                    // while this try block is still open.
                    return evalForm(form[1], env);
                } catch (const ScriptLimitError&) {
                    // ScriptLimitError is also a ScriptError, so it has to be caught and passed on
                    // before the handler below.
                    throw;
                } catch (const ScriptError& error) {
                    if (size < 3)
                        throw;
                    // The clause is examined after a failure, not before, so a malformed one goes
                    // unnoticed while the body succeeds. A clause not headed by catch* leaves the
                    // original error in force.
                    if (!isSequential(*form[2]))
                        fail("unexpected return type: ", *form[2], "list or vector");
                    const Values& clause = items(*form[2]);
                    if (clause.empty() || clause[0].get() != catchSymbol)
                        throw;
                    if (clause.size() < 2)
                        syntaxError();
                    const ScriptSymbol* name = symbolOf(clause[1]);
                    if (!name)
                        fail("unexpected return type: ", *clause[1], "symbol");
                    if (clause.size() < 3)
                        syntaxError();
                    handlerEnv = makeRef<ScriptEnv>(env);
                    // catch* binds the thrown value itself if there is one, otherwise the message
                    // as a string.
                    handlerEnv->set(
                        name, error.thrown() ? error.thrown() : makeString(toUtf16(error.what())));
                    handler = clause[2];
                }
                // Runs after the catch block has closed, so the caught exception is already
                // released, and an error raised by the handler goes to the next try* outward.
                return evalForm(handler, handlerEnv);
            }
            case SpecialForm::Do:
                for (std::size_t i = 1; i + 1 < size; ++i)
                    evalForm(form[i], env);
                ast = form[size - 1];
                continue;
            case SpecialForm::If: {
                if (size < 3)
                    syntaxError();
                if (isTruthy(*evalElement(form[1], env))) {
                    ast = form[2];
                } else if (size > 3) {
                    ast = form[3];
                } else {
                    return nil();
                }
                continue;
            }
            case SpecialForm::Fn: {
                if (size < 2)
                    syntaxError();
                if (!isSequential(*form[1]))
                    fail("unexpected return type: ", *form[1], "list or vector");
                std::vector<ScriptSymbol*> params;
                // Only the type is checked here. "&" passes as a symbol and gets its meaning in
                // the ScriptEnv constructor when the function is called.
                for (const auto& param : items(*form[1])) {
                    if (!param->is(ScriptValueKind::Symbol))
                        fail("unexpected return type: ", *param, "symbol");
                    params.push_back(static_cast<ScriptSymbol*>(param.get()));
                }
                if (size < 3)
                    syntaxError();
                // The body is stored unevaluated together with env, which makes the function a
                // closure. Forms after form[2] are ignored.
                return ScriptFunction::fromLisp(env, std::move(params), form[1], form[2]);
            }
            case SpecialForm::None:
                break;
            }
        }

        // The head and arguments are evaluated left to right before the head is checked, so the
        // effects of the arguments happen even when the call then fails.
        Values values;
        values.reserve(size);
        for (const auto& element : form)
            values.push_back(evalElement(element, env));
        if (!values[0]->is(ScriptValueKind::Function))
            fail("unexpected token: ", *values[0], "function");
        const auto& fn = static_cast<const ScriptFunction&>(*values[0]);
        const Args args = Args(values).subspan(1);
        if (fn.isScriptMade()) {
            // fn and args point into values, which lives until the end of this round. The new
            // environment and the body are therefore taken before continue.
            env = fn.newEnv(args);
            ast = fn.ast;
            continue;
        }
        return fn.func(args);
    }
}

// Rewrites a template into code that builds it. Symbols and hash maps are quoted whole, so an
// unquote inside a hash map is not processed; numbers and other constants evaluate to themselves
// and stay as they are.
ValueRef expandQuasiquote(const ValueRef& form)
{
    NestingGuard guard;
    switch (form->type) {
    case ScriptValueKind::Symbol:
    case ScriptValueKind::HashMap:
        return list2("quote", form);
    case ScriptValueKind::List:
        if (isPairHeadedBy(*form, unquote))
            return items(*form)[1];
        return expandElements(items(*form));
    case ScriptValueKind::Vector:
        // Vectors are built as a list and converted by vec. They are not tested for unquote as a
        // whole, but unquoted and spliced elements work as in a list.
        return list2("vec", expandElements(items(*form)));
    default:
        return form;
    }
}

// The nearest binding decides, so a local variable with the name of a macro hides it and the form
// is an ordinary call.
bool isMacroCall(const ValueRef& ast, const ScriptEnv& env)
{
    if (!isSequential(*ast) || items(*ast).empty())
        return false;
    const ScriptSymbol* head = symbolOf(items(*ast)[0]);
    if (!head || !env.find(head))
        return false;
    const ValueRef* value = env.lookup(head);
    return value && (*value)->is(ScriptValueKind::Function)
        && static_cast<const ScriptFunction&>(**value).isMacro;
}

ValueRef expandMacros(ValueRef ast, const ScriptEnv& env)
{
    // Repeats until the head is no longer a macro. The step per round makes a macro that expands
    // to itself end at the limit.
    while (isMacroCall(ast, env)) {
        ScriptBudget::charge(1);
        const ValueRef current = ast;
        const Values& form = items(*current);
        const ValueRef macro = env.get(static_cast<const ScriptSymbol*>(form[0].get()));
        // The arguments are passed unevaluated, as a span into the form that current keeps alive.
        // The separate reference to the macro holds it even if the call rebinds its name.
        ast = static_cast<const ScriptFunction&>(*macro).call(Args(form).subspan(1));
    }
    return ast;
}

HostValue evalScript(const ScriptBindings& bindings, std::string_view source, const ScriptLimits& limits)
{
    return evalScript(bindings, source, limits, {});
}

HostValue evalScript(const ScriptBindings& bindings, std::string_view source, const ScriptLimits& limits,
    const std::function<void(ScriptEnv& root)>& prepare)
{
    std::optional<ScriptBudget> budget;
    if (!ScriptBudget::active())
        budget.emplace(limits);
    // Made before the root, because the ScriptEnv constructor registers with it. Unlike the
    // budget, a nested evaluation gets its own registry, so its environments are emptied when it
    // ends.
    ObjectRegistry registry;
    auto root = ScriptEnv::makeRoot(&coreBindings());
    for (const auto& [name, value] : bindings)
        root->set(ScriptSymbol::get(name), toScriptValue(value));
    // Runs after the bindings are set, so the hook can replace them. Both hide core functions of
    // the same name.
    if (prepare)
        prepare(*root);
    ValueRef form = readScript(source);
    ValueRef result = evalForm(std::move(form), root);
    // Converted while the registry still stands, since its destructor empties the environments and
    // atoms the result may refer to.
    return fromScriptValue(*result);
}

// A script that evaluates to nil still gives an optional with a value; an empty one means that the
// run failed. Limit errors and bad_alloc are logged in the same way.
std::optional<HostValue> runScript(const ScriptBindings& bindings, std::string_view source,
    std::string_view errorPrefix, const ScriptLimits& limits)
{
    try {
        return evalScript(bindings, source, limits);
    } catch (const std::exception& error) {
        scriptLog(ScriptLogLevel::Error, std::string(errorPrefix) + " " + error.what());
    }
    return std::nullopt;
}

} // namespace brivo::script
