/*
 * Maps listener ids to an event name, a window label and a channel, and fans events out over
 * Channels. Listeners whose channel has gone are dropped during dispatch. The map has no lock, so
 * calls on one hub must not overlap.
 */
#include "host/services/EventHub.h"

#include "host/services/Channels.h"

#include <vector>

namespace brivo::host {

int EventHub::listen(const std::string& event, const std::string& target, int channel)
{
    int id = m_nextId++;
    m_listeners.emplace(id, Listener { event, target, channel });
    return id;
}

bool EventHub::unlisten(const std::string& event, int listenerId)
{
    auto it = m_listeners.find(listenerId);
    // The event name must match too, so an id cannot remove a listener of another event.
    if (it == m_listeners.end() || it->second.event != event)
        return false;
    m_listeners.erase(it);
    return true;
}

int EventHub::dispatch(const std::string& event, const Json& payload, const std::string& target)
{
    int delivered = 0;
    // Dead listeners are erased after the loop, since erasing the current entry would invalidate
    // the iterator.
    std::vector<int> gone;
    for (const auto& [id, listener] : m_listeners) {
        if (listener.event != event)
            continue;
        // With target "main", listeners bound to "main" or to nothing pass and one bound to
        // "about" is skipped.
        if (!target.empty() && !listener.target.empty() && listener.target != target)
            continue;
        if (Channels::send(
                listener.channel, Json { { "event", event }, { "id", id }, { "payload", payload } }))
            ++delivered;
        else
            gone.push_back(id);
    }
    for (int id : gone)
        m_listeners.erase(id);
    return delivered;
}

bool EventHub::hasListeners(const std::string& event) const
{
    for (const auto& [id, listener] : m_listeners) {
        // A listener whose channel was removed does not count, even before dispatch prunes it.
        if (listener.event == event && Channels::contains(listener.channel))
            return true;
    }
    return false;
}

} // namespace brivo::host
