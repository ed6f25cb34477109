#pragma once

// Where a persisted store keeps its text: page storage (synchronous) or a file
// through the host (answered later).

#include <functional>
#include <optional>
#include <string>

namespace brivo::app {

class Storage {
public:
    virtual ~Storage() = default;
    // `done` gets nothing when the name has no text or the storage failed; storages
    // report their own failures and never fail towards the store.
    virtual void getItem(const std::string& name, std::function<void(std::optional<std::string>)> done) = 0;
    virtual void setItem(const std::string& name, const std::string& text) = 0;
    virtual void removeItem(const std::string& name) = 0;
};

} // namespace brivo::app
