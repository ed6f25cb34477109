#pragma once

// "app": the application's name, version and identifier, the kind of package it
// was installed from, and the version of the toolkit the host is built on ("shell_version").

#include "host/HostBridge.h"
#include "host/config/HostConfig.h"

namespace brivo::host {

class AppService : public HostService {
public:
    explicit AppService(const AppContext& context);

    std::string name() const override { return "app"; }
    void invoke(const std::string& command, const Json& args, Responder respond) override;

private:
    std::string m_name;
    std::string m_version;
    std::string m_identifier;
};

} // namespace brivo::host
