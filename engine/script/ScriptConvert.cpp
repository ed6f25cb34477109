/*
 * Turns host values into script values and back, and uses both directions so that scripts can call
 * host code and the host can call script functions. A function crosses as a lambda that converts
 * the arguments one way and the result the other on each call. Nested containers recurse under a
 * NestingGuard, so data that is too deep ends in an error instead of using up the stack. The round
 * trip is not exact: a list comes back as a vector, and a hash map as a host object around a
 * record.
 */
#include "engine/script/CoreFunctions.h"
#include "engine/script/ScriptContext.h"
#include "engine/script/ScriptError.h"
#include "engine/script/ScriptEvaluator.h"
#include "engine/script/Utf.h"

#include <algorithm>
#include <optional>

namespace brivo::script {

namespace {

// Engine failures inside a host call reach scripts as plain messages.
template <class F> auto guardHostCall(F&& call)
{
    // The order of the handlers matters, since the earlier types would also match a later one. A
    // limit error keeps its type so that try* still lets it through, and bad_alloc stays outside
    // the ScriptError family.
    try {
        return call();
    } catch (const ScriptLimitError&) {
        throw;
    } catch (const ScriptError& error) {
        // Just the text goes on: a value thrown by a script inside the host call is dropped, and
        // catch* then binds the message as a string.
        throw ScriptError(std::string(error.what()));
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& error) {
        throw ScriptError(std::string(error.what()));
    }
}

} // namespace

ValueRef toScriptValue(const HostValue& host)
{
    return std::visit(
        [](const auto& v) -> ValueRef {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate> || std::is_same_v<T, std::nullptr_t>) {
                return nil();
            } else if constexpr (std::is_same_v<T, double>) {
                return makeNumber(v);
            } else if constexpr (std::is_same_v<T, bool>) {
                return makeBoolean(v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                return makeString(toUtf16(v));
            } else if constexpr (std::is_same_v<T, HostValue::Array>) {
                NestingGuard guard;
                // Charged before the reserve, so an oversized array can fail before its elements
                // are built. 40 elements cost 40 / 16 = 2 steps, fewer than 16 cost none.
                ScriptBudget::chargeElements(v.size());
                Values elements;
                elements.reserve(v.size());
                for (const auto& element : v)
                    elements.push_back(toScriptValue(element));
                return makeVector(std::move(elements));
            } else if constexpr (std::is_same_v<T, HostValue::Record>) {
                // The fields are not converted here. fromScriptValue unwraps the HostRecordObject
                // again, so a record passed through a script returns as a record.
                return makeRef<ScriptHostObject>(std::make_shared<HostRecordObject>(v));
            } else if constexpr (std::is_same_v<T, HostValue::Callable>) {
                return ScriptFunction::fromBootstrap([callable = v](Args args) {
                    HostValue::Array hostArgs;
                    hostArgs.reserve(args.size());
                    for (const auto& arg : args)
                        hostArgs.push_back(fromScriptValue(*arg));
                    // The guard covers the host's own call alone; errors from converting the
                    // arguments or the result pass unchanged.
                    return toScriptValue(guardHostCall([&] { return callable(hostArgs); }));
                });
            } else {
                // A new alternative in HostValue fails to compile here until it gets a branch of
                // its own.
                static_assert(std::is_same_v<T, HostValue::Object>);
                return makeRef<ScriptHostObject>(v);
            }
        },
        host.value);
}

HostValue fromScriptValue(const ScriptValue& value)
{
    using K = ScriptValueKind;
    switch (value.type) {
    case K::Number:
        return static_cast<const ScriptNumber&>(value).v;
    case K::Boolean:
        return static_cast<const ScriptBoolean&>(value).v;
    case K::String:
        return toUtf8(static_cast<const ScriptString&>(value).v);
    case K::Nil:
        return nullptr;
    // Symbols and keywords leave as plain strings, so the host cannot tell them from script
    // strings.
    case K::Symbol:
        return static_cast<const ScriptSymbol&>(value).v;
    case K::Keyword:
        return static_cast<const ScriptKeyword&>(value).v;
    case K::List:
    case K::Vector: {
        NestingGuard guard;
        HostValue::Array out;
        out.reserve(items(value).size());
        for (const auto& element : items(value))
            out.push_back(fromScriptValue(*element));
        return out;
    }
    case K::HashMap: {
        NestingGuard guard;
        const auto& map = static_cast<const ScriptHashMap&>(value);
        HostValue::Record out;
        out.reserve(map.size());
        for (const auto& [keyword, v] : map.keywordMap)
            out.emplace_back(keyword->v, fromScriptValue(*v));
        for (const auto& [text, v] : map.stringMap) {
            std::string name = toUtf8(text);
            HostValue converted = fromScriptValue(*v);
            // A string key falls on the field of the keyword of its name and wins.
            auto it = std::find_if(
                out.begin(), out.end(), [&](const auto& field) { return field.first == name; });
            // A keyword whose v is "a" with value 1 and a string key "a" with value 2 give one
            // field a = 2, at the keyword's place.
            if (it != out.end())
                it->second = std::move(converted);
            else
                out.emplace_back(std::move(name), std::move(converted));
        }
        return out;
    }
    case K::Function: {
        // The captured Ref keeps the function alive for as long as the host holds the callable.
        Ref<ScriptFunction> fn(const_cast<ScriptFunction*>(static_cast<const ScriptFunction*>(&value)));
        return HostValue::Callable([fn](std::span<const HostValue> args) {
            // Called after its evaluation ended, it runs under fresh limits.
            std::optional<ScriptBudget> budget;
            // Declared after the budget and so destroyed before it. Both last until the result is
            // converted; inside a running evaluation neither is made and that evaluation's
            // counters apply.
            std::optional<ObjectRegistry> registry;
            if (!ScriptBudget::active()) {
                budget.emplace(ScriptLimits {});
                registry.emplace();
            }
            Values scriptArgs;
            scriptArgs.reserve(args.size());
            for (const auto& arg : args)
                scriptArgs.push_back(toScriptValue(arg));
            return fromScriptValue(*fn->call(scriptArgs));
        });
    }
    case K::Atom: {
        // An atom leaves as its current content. One that is reached again through its own content
        // would recurse without end but for this guard.
        NestingGuard guard;
        return fromScriptValue(*static_cast<const ScriptAtom&>(value).v);
    }
    case K::HostObject: {
        const auto& object = static_cast<const ScriptHostObject&>(value).obj;
        if (auto* record = dynamic_cast<HostRecordObject*>(object.get()))
            return record->record;
        return object;
    }
    }
    return {};
}

// The "." bridge lives here, next to the conversions it uses.
ValueRef callHostMember(HostObject& object, std::string_view name, Args args)
{
    // Here the conversions run inside the guard too. A name that is not a method is read as a
    // member, and args are then ignored.
    return guardHostCall([&] {
        if (object.hasMethod(name)) {
            HostValue::Array hostArgs;
            hostArgs.reserve(args.size());
            for (const auto& arg : args)
                hostArgs.push_back(fromScriptValue(*arg));
            return toScriptValue(object.callMethod(name, hostArgs));
        }
        return toScriptValue(object.getMember(name));
    });
}

} // namespace brivo::script
