// A script read and evaluated under the default limits, with a shape-like record bound.
#include "engine/script/ScriptError.h"
#include "engine/script/ScriptEvaluator.h"
#include "engine/script/ScriptLog.h"

#include <cstdint>
#include <string>

using namespace brivo::script;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Script logging is silenced once, before the first script runs.
    static const bool quiet = (setScriptLogSink([](ScriptLogLevel, const std::string&) {}), true);
    (void)quiet;
    const std::string source(reinterpret_cast<const char*>(data), size);
    // A number, a string and nested arrays give scripts a value of each of these kinds to work on.
    HostValue::Record shape { { "left", 10.0 }, { "name", std::string("box") },
        { "path", HostValue::Array { HostValue::Array { 0.0, 1.0 }, HostValue::Array { 2.0, 3.0 } } } };
    try {
        // A ScriptError is an accepted outcome; an exception of another type escapes and ends the
        // run.
        evalScript({ { "shape", shape } }, source);
    } catch (const ScriptError&) { }
    return 0;
}
