/*
 * Keeps callbacks under numeric ids in one process-wide table and passes messages to them through
 * the Qt event loop. Sending only queues a call; the callback is looked up when that call runs on
 * the application object's thread. One mutex guards the table.
 */
#include "host/services/Channels.h"

#include "host/services/ServiceSupport.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <map>
#include <mutex>

namespace brivo::host {

namespace {
struct Registry {
    std::mutex mutex;
    std::map<int, Channels::Callback> callbacks;
    int nextId = 1;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}
} // namespace

int Channels::add(Callback callback)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    int id = r.nextId++;
    r.callbacks.emplace(id, std::move(callback));
    return id;
}

void Channels::remove(int id)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.callbacks.erase(id);
}

bool Channels::contains(int id)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.callbacks.count(id) > 0;
}

// True means queued, not delivered: if the channel is removed before the queued call runs, the
// message is dropped.
bool Channels::send(int id, Json message)
{
    if (!contains(id))
        return false;
    QObject* target = QCoreApplication::instance();
    if (!target)
        return false;
    QMetaObject::invokeMethod(
        target,
        [id, message = std::move(message)] {
            // Copied under the lock but run after its release, because the mutex is not recursive
            // and a callback may itself call add or remove.
            Callback callback;
            {
                Registry& r = registry();
                std::lock_guard lock(r.mutex);
                auto it = r.callbacks.find(id);
                if (it == r.callbacks.end())
                    return;
                callback = it->second;
            }
            callback(message);
        },
        Qt::QueuedConnection);
    return true;
}

// Both 7 and {"id": 7} give 7; 7.5 or a text gives nothing.
std::optional<int> Channels::idFromArgs(const Json& args, const char* key)
{
    const Json& value = objectMember(args, key);
    if (value.is_number_integer())
        return value.get<int>();
    if (value.is_object() && value.contains("id") && value["id"].is_number_integer())
        return value["id"].get<int>();
    return std::nullopt;
}

} // namespace brivo::host
