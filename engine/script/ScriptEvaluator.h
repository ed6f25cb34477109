#pragma once

#include "engine/script/HostValue.h"
#include "engine/script/ScriptContext.h"
#include "engine/script/ScriptValue.h"

#include <functional>
#include <optional>
#include <string_view>

namespace brivo::script {

using ScriptBindings = HostValue::Record;

// Runs one script: a fresh root environment with the core library and the
// bindings, one form read from source, evaluated, converted back. Fails
// with a ScriptError. Called while another evaluation runs on this thread
// (a host method that renders again), it shares that evaluation's step
// budget and nesting depth, and its own limits are not used.
HostValue evalScript(
    const ScriptBindings& bindings, std::string_view source, const ScriptLimits& limits = {});

// As evalScript, with a hook that defines further natives (or anything
// else) into the root environment before the source is read.
HostValue evalScript(const ScriptBindings& bindings, std::string_view source, const ScriptLimits& limits,
    const std::function<void(ScriptEnv& root)>& prepare);

// evalScript for callers that log and go on: a failure is logged as
// "<errorPrefix> <message>" at error level and gives none.
std::optional<HostValue> runScript(const ScriptBindings& bindings, std::string_view source,
    std::string_view errorPrefix = "[Script Error]", const ScriptLimits& limits = {});

ValueRef evalForm(ValueRef ast, Ref<ScriptEnv> env);
ValueRef evalAst(const ValueRef& ast, const Ref<ScriptEnv>& env);
ValueRef expandQuasiquote(const ValueRef& form);
bool isMacroCall(const ValueRef& ast, const ScriptEnv& env);
ValueRef expandMacros(ValueRef ast, const ScriptEnv& env);

ValueRef toScriptValue(const HostValue& value);
HostValue fromScriptValue(const ScriptValue& value);

} // namespace brivo::script
