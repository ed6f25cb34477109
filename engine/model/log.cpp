#include "engine/model/log.h"

#include <iostream>

namespace brivo::log {
namespace {

Sink& sink()
{
    static Sink current = [](Level level, const std::string& message) {
        static const char* const prefixes[] = { "info: ", "warning: ", "error: " };
        std::cerr << prefixes[static_cast<int>(level)] << message << '\n';
    };
    return current;
}

} // namespace

void setSink(Sink s)
{
    sink() = std::move(s);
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
