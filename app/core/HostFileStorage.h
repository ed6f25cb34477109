#pragma once

// A storage of named text files reached through the host's file-system service:
// the application-data folder for the settings, a workspace folder for the lists.

#include "app/core/Storage.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace brivo::host {
class HostBridge;
}

namespace brivo::app {

class HostFileStorage : public Storage {
public:
    // Names resolve against the host base folder `baseDir` (14: application data) or,
    // without one, through `pathOf`.
    static HostFileStorage appData(host::HostBridge& bridge);
    HostFileStorage(host::HostBridge& bridge, std::function<std::string(const std::string&)> pathOf);
    ~HostFileStorage() override;
    HostFileStorage(HostFileStorage&&) noexcept;

    void getItem(const std::string& name, std::function<void(std::optional<std::string>)> done) override;
    // Writes of one name stay in order and the last text wins: while one is on its
    // way, later texts wait and only the newest is written after it.
    void setItem(const std::string& name, const std::string& text) override;
    void removeItem(const std::string& name) override;

    bool isIdle() const;
    // Called once every write started so far has been answered (at once when idle).
    void whenIdle(std::function<void()> done);

private:
    HostFileStorage(host::HostBridge& bridge, std::optional<int> baseDir);
    struct State;
    void write(const std::string& name, const std::string& text);
    static void writeNow(const std::shared_ptr<State>& state, host::HostBridge& bridge,
        const std::string& path, std::optional<int> baseDir, const std::string& name,
        const std::string& text);

    host::HostBridge* m_bridge;
    std::optional<int> m_baseDir;
    std::function<std::string(const std::string&)> m_pathOf;
    std::shared_ptr<State> m_state;
};

} // namespace brivo::app
