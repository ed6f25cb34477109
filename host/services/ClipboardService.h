#pragma once

// "clipboard-manager": "write_text" {text}, "read_text", "write_image"
// {image: handle, encoded bytes or {rgba, width, height}} and "read_image"
// (answers an image handle).

#include "host/HostBridge.h"

namespace brivo::host {

class ClipboardService : public HostService {
public:
    std::string name() const override { return "clipboard-manager"; }
    void invoke(const std::string& command, const Json& args, Responder respond) override;
};

} // namespace brivo::host
