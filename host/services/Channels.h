#pragma once

// Callers that want more than one answer (event listeners, progress reports,
// menu clicks) register a callback and pass its id as a number in the arguments.
// Messages are always delivered on the GUI thread, in the order they were sent.

#include "host/HostBridge.h"

#include <functional>

namespace brivo::host {

class Channels {
public:
    using Callback = std::function<void(const Json& message)>;

    static int add(Callback callback);
    static void remove(int id);
    static bool contains(int id);
    // Safe from any thread; returns false when no channel has that id.
    static bool send(int id, Json message);
    // The channel id in args[key]: a number, or {"id": number}.
    static std::optional<int> idFromArgs(const Json& args, const char* key);
};

} // namespace brivo::host
