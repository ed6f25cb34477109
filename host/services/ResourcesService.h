#pragma once

// "resources": "close" {rid} releases a handle (image, update, file, ...).

#include "host/HostBridge.h"

namespace brivo::host {

class ResourcesService : public HostService {
public:
    std::string name() const override { return "resources"; }
    void invoke(const std::string& command, const Json& args, Responder respond) override;
};

} // namespace brivo::host
