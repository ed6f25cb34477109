/*
 * Sends each message with its level to one replaceable sink, which starts as a writer to standard
 * error.
 */
#include "engine/model/log.h"

#include <iostream>

namespace brivo::log {
namespace {

void standardError(Level level, const std::string& message)
{
    // Indexed by the numeric value of Level, so the order here must match the enum.
    static const char* const prefixes[] = { "info: ", "warning: ", "error: " };
    std::cerr << prefixes[static_cast<int>(level)] << message << '\n';
}

Sink& sink()
{
    static Sink current = standardError;
    return current;
}

} // namespace

void setSink(Sink s)
{
    // An empty sink means the default, never a call that throws.
    sink() = s ? std::move(s) : Sink(standardError);
}

void info(const std::string& message)
{
    sink()(Level::Info, message);
}

void warn(const std::string& message)
{
    sink()(Level::Warn, message);
}

void error(const std::string& message)
{
    sink()(Level::Error, message);
}

} // namespace brivo::log
