#pragma once

// The listeners of named events ("plugin:event|listen"), shared by the event
// service and the window service, which emits the window's close request.

#include "host/HostBridge.h"

#include <map>
#include <string>

namespace brivo::host {

class EventHub {
public:
    // Emitted when the user asks to close the window while someone listens; the
    // window then stays open until "plugin:window|destroy".
    static constexpr const char* closeRequested = "window:close-requested";

    // `target` is the window label the listener is bound to; empty for any.
    int listen(const std::string& event, const std::string& target, int channel);
    bool unlisten(const std::string& event, int listenerId);
    // Sends {event, id, payload} to every listener of `event` whose target is
    // empty or equals `target` (an empty `target` reaches every listener).
    int dispatch(const std::string& event, const Json& payload, const std::string& target = {});
    bool hasListeners(const std::string& event) const;

private:
    struct Listener {
        std::string event;
        std::string target;
        int channel = 0;
    };
    std::map<int, Listener> m_listeners;
    int m_nextId = 1;
};

} // namespace brivo::host
