#pragma once

// A service this program has no counterpart for (tray icons, web views): every
// command fails with a text that names it.

#include "host/HostBridge.h"

namespace brivo::host {

class UnavailableService : public HostService {
public:
    explicit UnavailableService(std::string name)
        : m_name(std::move(name))
    { }

    std::string name() const override { return m_name; }
    void invoke(const std::string& command, const Json& args, Responder respond) override;

private:
    std::string m_name;
};

} // namespace brivo::host
