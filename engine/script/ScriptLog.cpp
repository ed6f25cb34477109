/*
 * Sends script messages to one replaceable process-wide sink, guarded by a mutex, which writes
 * prefixed lines to standard error by default.
 */
#include "engine/script/ScriptLog.h"

#include <iostream>
#include <mutex>

namespace brivo::script {

namespace {

std::mutex& sinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

void writeToStandardError(ScriptLogLevel level, const std::string& message)
{
    static const char* const prefixes[] = { "info: ", "warning: ", "error: " };
    std::cerr << prefixes[static_cast<int>(level)] << message << '\n';
}

ScriptLogSink& sink()
{
    static ScriptLogSink current = writeToStandardError;
    return current;
}

} // namespace

void setScriptLogSink(ScriptLogSink s)
{
    std::lock_guard lock(sinkMutex());
    sink() = s ? std::move(s) : ScriptLogSink(writeToStandardError);
}

void scriptLog(ScriptLogLevel level, const std::string& message)
{
    // The sink is copied under the lock and called after its release, so a sink may itself log or
    // install another sink without deadlock.
    ScriptLogSink current;
    {
        std::lock_guard lock(sinkMutex());
        current = sink();
    }
    if (current)
        current(level, message);
}

} // namespace brivo::script
