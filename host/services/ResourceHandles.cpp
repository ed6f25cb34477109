/*
 * Keeps shared objects in one process-wide table under a mutex, handing out integers that find()
 * and close() look up. Closing drops just the table's share, so an object still held elsewhere
 * lives on.
 */
#include "host/services/ResourceHandles.h"

namespace brivo::host {

namespace {
struct Registry {
    std::mutex mutex;
    std::map<int, std::shared_ptr<HostResource>> resources;
    int nextId = 1;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}
} // namespace

int ResourceHandles::add(std::shared_ptr<HostResource> resource)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Numbers count up from 1, so a closed handle is not given to the next object.
    int rid = r.nextId++;
    r.resources.emplace(rid, std::move(resource));
    return rid;
}

std::shared_ptr<HostResource> ResourceHandles::find(int rid)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.resources.find(rid);
    return it == r.resources.end() ? nullptr : it->second;
}

bool ResourceHandles::close(int rid)
{
    // Declared before the lock, since locals are destroyed in reverse order; a destructor that
    // calls back into this class would otherwise block on the held mutex.
    std::shared_ptr<HostResource> doomed;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.resources.find(rid);
    if (it == r.resources.end())
        return false;
    doomed = std::move(it->second); // destroyed after the lock is released
    r.resources.erase(it);
    return true;
}

} // namespace brivo::host
