#pragma once

#include <functional>
#include <string>

// The engine's one log sink. Standard error by default; the application
// routes it to Qt's message handler.
namespace brivo::log {

enum class Level { Info, Warn, Error };

using Sink = std::function<void(Level, const std::string&)>;

void setSink(Sink sink);
void info(const std::string& message);
void warn(const std::string& message);
void error(const std::string& message);

} // namespace brivo::log
