#pragma once

// "opener": "open_url" {url} for addresses that match one of the entries
// "mailto:*", "tel:*", "http://*", "https://*"; "reveal_item_in_dir" {path or
// paths} shows an item in the file manager.

#include "host/HostBridge.h"

#include <QString>

namespace brivo::host {

class OpenerService : public HostService {
public:
    std::string name() const override { return "opener"; }
    void invoke(const std::string& command, const Json& args, Responder respond) override;

    static bool isInScope(const QString& url);
};

} // namespace brivo::host
