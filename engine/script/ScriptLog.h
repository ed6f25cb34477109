#pragma once

#include <functional>
#include <string>

namespace brivo::script {

// Where prn, println and logged script errors go. Standard error until the
// engine routes it to its own log.
enum class ScriptLogLevel { Info, Warn, Error };
using ScriptLogSink = std::function<void(ScriptLogLevel, const std::string&)>;

// An empty sink restores standard error.
void setScriptLogSink(ScriptLogSink sink);
void scriptLog(ScriptLogLevel level, const std::string& message);

} // namespace brivo::script
