#pragma once

// "event": "listen" {event, target?: {label} or label text, handler: channel id}
// answers the listener id; "unlisten" {event, eventId}; "emit" {event,
// payload?}; "emit_to" {target, event, payload?}. Each listener receives
// {event, id, payload} on its channel.

#include "host/HostBridge.h"

#include <memory>

namespace brivo::host {

class EventHub;

class EventService : public HostService {
public:
    explicit EventService(std::shared_ptr<EventHub> hub);

    std::string name() const override { return "event"; }
    void invoke(const std::string& command, const Json& args, Responder respond) override;

private:
    std::shared_ptr<EventHub> m_hub;
};

} // namespace brivo::host
