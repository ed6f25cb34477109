/*
 * Checks the arguments of the event commands and hands them to the shared EventHub. The hub does
 * the filtering and sending; this side reads labels, payloads and ids and raises CommandError when
 * one is missing. The event name is checked first, whatever the command.
 */
#include "host/services/EventService.h"

#include "host/services/Channels.h"
#include "host/services/EventHub.h"
#include "host/services/ServiceSupport.h"

namespace brivo::host {

namespace {
// Accepts the label as text or as {"label": text}. Anything else gives an empty label, which the
// hub reads as any window.
std::string targetLabel(const Json& target)
{
    if (target.is_string())
        return target.get<std::string>();
    if (auto label = stringArg(target, "label"))
        return *label;
    return {};
}

Json payloadOf(const Json& args)
{
    // The key is tested first because reading a missing key from a const Json is undefined. An
    // event without a payload carries null.
    return args.is_object() && args.contains("payload") ? args["payload"] : Json(nullptr);
}
} // namespace

EventService::EventService(std::shared_ptr<EventHub> hub)
    : m_hub(std::move(hub))
{ }

void EventService::invoke(const std::string& command, const Json& args, Responder respond)
{
    answerLater(respond, [&]() -> Json {
        const std::string event = requireString(args, "event");
        if (event.empty())
            throw CommandError("the event name is empty");
        if (command == "listen") {
            auto channel = Channels::idFromArgs(args, "handler");
            // A listener needs a live channel from the start, or the first dispatch would just
            // drop it.
            if (!channel || !Channels::contains(*channel))
                throw CommandError("listen needs a `handler` channel");
            return m_hub->listen(event, targetLabel(objectMember(args, "target")), *channel);
        }
        if (command == "unlisten") {
            auto id = numberArg(args, "eventId");
            if (!id)
                throw CommandError("missing required argument `eventId`");
            // The result is ignored, so removing a listener that is already gone still succeeds.
            m_hub->unlisten(event, int(*id));
            return nullptr;
        }
        if (command == "emit") {
            m_hub->dispatch(event, payloadOf(args));
            return nullptr;
        }
        if (command == "emit_to") {
            std::string target = targetLabel(objectMember(args, "target"));
            // An empty target would make dispatch reach all listeners of the event, so it is
            // refused here.
            if (target.empty())
                throw CommandError("emit_to needs a `target`");
            m_hub->dispatch(event, payloadOf(args), target);
            return nullptr;
        }
        throw CommandError(unknownCommand(name(), command));
    });
}

} // namespace brivo::host
