#pragma once

// Objects the host keeps for a caller (decoded images, pending updates, open
// files), named by an integer handle ("rid") that the caller passes back.

#include <map>
#include <memory>
#include <mutex>

namespace brivo::host {

class HostResource {
public:
    virtual ~HostResource() = default;
};

class ResourceHandles {
public:
    static int add(std::shared_ptr<HostResource> resource);
    static std::shared_ptr<HostResource> find(int rid);
    // Returns false when nothing had that handle.
    static bool close(int rid);

    template <class T> static std::shared_ptr<T> get(int rid)
    {
        return std::dynamic_pointer_cast<T>(find(rid));
    }
};

} // namespace brivo::host
