/*
 * Builds the messages of script errors, so that what() has text even for a thrown script value.
 */
#include "engine/script/ScriptError.h"

#include "engine/script/ScriptPrinter.h"
#include "engine/script/ScriptValue.h"

namespace brivo::script {

namespace {

std::string describe(const Ref<ScriptValue>& value)
{
    // A value that cannot be printed must not replace the error under construction with another
    // one.
    try {
        return printScriptValueUtf8(*value, true);
    } catch (const ScriptError&) {
        return "(value too deep to print)";
    }
}

} // namespace

ScriptError::ScriptError(const std::string& message)
    : std::runtime_error(message)
{ }

// The base is built before thrown_, so the value is printed before it is moved from. It must not
// be null.
ScriptError::ScriptError(Ref<ScriptValue> thrown)
    : std::runtime_error(describe(thrown))
    , thrown_(std::move(thrown))
{ }

ScriptError::~ScriptError() = default;
ScriptError::ScriptError(const ScriptError&) = default;
ScriptError& ScriptError::operator=(const ScriptError&) = default;

void throwTypeError(const ScriptValue& value, const char* expected)
{
    throw ScriptError("unexpected symbol: " + std::to_string(value.kind()) + ", expected: " + expected);
}

} // namespace brivo::script
