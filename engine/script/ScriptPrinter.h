#pragma once

#include "engine/script/ScriptValue.h"

#include <string>

namespace brivo::script {

// The word naming host objects in type messages and in their print.
inline constexpr const char* kHostObjectWord = "object";

std::u16string printScriptValue(const ScriptValue& value, bool readably = true);
std::string printScriptValueUtf8(const ScriptValue& value, bool readably = true);

} // namespace brivo::script
