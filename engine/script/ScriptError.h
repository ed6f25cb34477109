#pragma once

#include "engine/script/Ref.h"

#include <stdexcept>
#include <string>

namespace brivo::script {

class ScriptValue;

// A failure of reading or evaluating a script. It carries either a value a
// script threw (bound as is by catch*) or only a message.
class ScriptError : public std::runtime_error {
public:
    explicit ScriptError(const std::string& message);
    // A thrown script value; the message is its readable print.
    explicit ScriptError(Ref<ScriptValue> thrown);
    ~ScriptError() override;
    ScriptError(const ScriptError&);
    ScriptError& operator=(const ScriptError&);

    const Ref<ScriptValue>& thrown() const noexcept { return thrown_; }

private:
    Ref<ScriptValue> thrown_;
};

// An exceeded step budget or nesting bound. try* does not catch it, so a
// script can never swallow its own limit and go on.
class ScriptLimitError : public ScriptError {
public:
    using ScriptError::ScriptError;
};

// "unexpected symbol: <kind>, expected: <what>"
[[noreturn]] void throwTypeError(const ScriptValue& value, const char* expected);

} // namespace brivo::script
