#pragma once

// "process": "exit" {code} and "restart". Both end the event loop instead of
// the process, so the window state is still written on the way out.

#include "host/HostBridge.h"

#include <functional>

namespace brivo::host {

class ProcessService : public HostService {
public:
    // The seam tests replace: how the program ends and how it starts again.
    struct Actions {
        std::function<void(int code)> exit;
        std::function<bool()> startAgain; // starts a new instance; false when that failed
    };
    static Actions systemActions();

    explicit ProcessService(Actions actions = systemActions());

    std::string name() const override { return "process"; }
    void invoke(const std::string& command, const Json& args, Responder respond) override;

private:
    Actions m_actions;
};

} // namespace brivo::host
