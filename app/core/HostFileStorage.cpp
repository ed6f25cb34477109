/*
 * Sends reads, writes and removals of named texts to the host bridge and handles the answers in
 * callbacks. Reads and removals go out at once, while a write goes out only when no other write of
 * the same name is unanswered. The busy marks, the waiting texts and the idle callbacks sit in one
 * State, which the storage object owns and write replies reach through a weak pointer. The answer
 * to a write therefore either starts the next one for that name or checks whether everything is
 * quiet.
 */
#include "app/core/HostFileStorage.h"

#include "engine/model/log.h"
#include "host/HostBridge.h"

#include <vector>

namespace brivo::app {

using host::HostReply;
using Json = nlohmann::ordered_json;

// Held apart from the storage object so that a move carries the same State along and replies still
// on their way find it.
struct HostFileStorage::State {
    std::map<std::string, bool> inFlight;
    std::map<std::string, std::string> pending;
    std::vector<std::function<void()>> idleWaiters;

    bool idle() const
    {
        for (const auto& [name, busy] : inFlight) {
            if (busy)
                return false;
        }
        return true;
    }
    void notifyIfIdle()
    {
        if (!idle())
            return;
        // The list is emptied before any waiter runs, so a waiter that calls whenIdle again joins
        // a fresh list instead of changing the one being walked.
        auto waiters = std::move(idleWaiters);
        idleWaiters.clear();
        for (auto& waiter : waiters)
            waiter();
    }
};

HostFileStorage HostFileStorage::appData(host::HostBridge& bridge)
{
    return HostFileStorage(bridge, 14);
}

HostFileStorage::HostFileStorage(host::HostBridge& bridge, std::optional<int> baseDir)
    : m_bridge(&bridge)
    , m_baseDir(baseDir)
    , m_state(std::make_shared<State>())
{ }

HostFileStorage::HostFileStorage(
    host::HostBridge& bridge, std::function<std::string(const std::string&)> pathOf)
    : m_bridge(&bridge)
    , m_pathOf(std::move(pathOf))
    , m_state(std::make_shared<State>())
{ }

HostFileStorage::~HostFileStorage() = default;
HostFileStorage::HostFileStorage(HostFileStorage&&) noexcept = default;

namespace {
// Without a base folder the "options" member is left out entirely, and the path has to be complete
// as `pathOf` gave it.
Json pathArgs(const std::string& path, const std::optional<int>& baseDir)
{
    Json args = Json::object();
    args["path"] = path;
    if (baseDir)
        args["options"] = Json { { "baseDir", *baseDir } };
    return args;
}
} // namespace

void HostFileStorage::getItem(const std::string& name, std::function<void(std::optional<std::string>)> done)
{
    const std::string path = m_pathOf ? m_pathOf(name) : name;
    m_bridge->invoke("plugin:fs|read_text_file", pathArgs(path, m_baseDir), [name, done](HostReply reply) {
        // A refused read and a reply that is not a string both reach the caller as nullopt, so it
        // cannot tell a missing file from a failed read.
        if (!reply.ok || !reply.value.is_string()) {
            log::warn("Failed to read state from file: " + name + " " + reply.errorText());
            done(std::nullopt);
            return;
        }
        done(reply.value.get<std::string>());
    });
}

void HostFileStorage::setItem(const std::string& name, const std::string& text)
{
    if (m_state->inFlight[name]) {
        // With A on its way, setting B and then C leaves only C here; the reply to A sends C, and
        // B is never written.
        m_state->pending[name] = text;
        return;
    }
    write(name, text);
}

void HostFileStorage::write(const std::string& name, const std::string& text)
{
    writeNow(m_state, *m_bridge, m_pathOf ? m_pathOf(name) : name, m_baseDir, name, text);
}

void HostFileStorage::writeNow(const std::shared_ptr<State>& state, host::HostBridge& bridge,
    const std::string& path, std::optional<int> baseDir, const std::string& name, const std::string& text)
{
    state->inFlight[name] = true;
    Json args = pathArgs(path, baseDir);
    args["data"] = text;
    // The reply must not keep State alive: once the storage is destroyed the lock below fails, and
    // a text still waiting is dropped with it.
    std::weak_ptr<State> weak = state;
    host::HostBridge* bridgePtr = &bridge;
    bridge.invoke("plugin:fs|write_text_file", args, [weak, bridgePtr, path, baseDir, name](HostReply reply) {
        if (!reply.ok)
            log::warn("Failed to write state to file: " + name + " " + reply.errorText());
        auto st = weak.lock();
        if (!st)
            return;
        st->inFlight[name] = false;
        auto it = st->pending.find(name);
        if (it != st->pending.end()) {
            // The waiting text goes out even when the write before it failed; the failed text
            // itself is not tried again. writeNow marks the name busy again before any idle check,
            // so waiters are not called between the two writes.
            std::string next = std::move(it->second);
            st->pending.erase(it);
            writeNow(st, *bridgePtr, path, baseDir, name, next);
            return;
        }
        st->notifyIfIdle();
    });
}

void HostFileStorage::removeItem(const std::string& name)
{
    const std::string path = m_pathOf ? m_pathOf(name) : name;
    m_bridge->invoke("plugin:fs|remove", pathArgs(path, m_baseDir), [name](HostReply reply) {
        if (!reply.ok)
            log::warn("Failed to remove state file: " + name + " " + reply.errorText());
    });
}

bool HostFileStorage::isIdle() const
{
    return m_state->idle();
}

// Idle covers all names together, and `done` may run before this call returns.
void HostFileStorage::whenIdle(std::function<void()> done)
{
    if (m_state->idle()) {
        done();
        return;
    }
    m_state->idleWaiters.push_back(std::move(done));
}

} // namespace brivo::app
