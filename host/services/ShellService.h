#pragma once

// "shell": only "open" {path}, for addresses that begin with "mailto:", "tel:",
// "http://" or "https://" followed by a word character and at least one more
// character; they go to the system's default handler.

#include "host/HostBridge.h"

#include <QString>

namespace brivo::host {

class ShellService : public HostService {
public:
    std::string name() const override { return "shell"; }
    void invoke(const std::string& command, const Json& args, Responder respond) override;

    static bool isOpenable(const QString& address);
};

} // namespace brivo::host
