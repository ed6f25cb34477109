#pragma once

// The one door from the application to the operating system: named host calls,
// checked against the permission table and answered asynchronously on the GUI thread.
// Shared contract between host/ and its callers: members may be added, not renamed.

#include <QObject>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace brivo::host {

using Json = nlohmann::ordered_json;

// A call's answer: `ok` with the resolved value, or not `ok` with the rejection
// value (a JSON string holding the error text for every rejection we make).
struct HostReply {
    bool ok = true;
    Json value;

    static HostReply resolve(Json value) { return {true, std::move(value)}; }
    static HostReply reject(const std::string& error) { return {false, Json(error)}; }
    std::string errorText() const { return value.is_string() ? value.get<std::string>() : value.dump(); }
};

using Responder = std::function<void(HostReply)>;

// One host service ("fs", "dialog", ...). `invoke` receives the command without
// the "plugin:<service>|" prefix and must call `respond` exactly once; blocking
// work goes to a thread pool and the answer is queued back to the GUI thread.
class HostService {
public:
    virtual ~HostService() = default;
    virtual std::string name() const = 0;
    virtual void invoke(const std::string& command, const Json& args, Responder respond) = 0;
};

class HostBridge : public QObject {
    Q_OBJECT
public:
    explicit HostBridge(QObject* parent = nullptr);
    ~HostBridge() override;

    // Registration order is kept; it is the order of serviceNames().
    void registerService(std::unique_ptr<HostService> service);
    std::vector<std::string> serviceNames() const;
    HostService* service(const std::string& name) const;

    // Handler of the plain (non-"plugin:") names; returns false when it does not know the name.
    using CommandHandler = std::function<bool(const std::string& name, const Json& args, Responder respond)>;
    void setCommandHandler(CommandHandler handler);

    // Returns an empty string when `fullName` ("plugin:fs|read_text_file") may be called
    // from `window`, else the refusal text.
    using PermissionCheck = std::function<std::string(const std::string& window, const std::string& fullName)>;
    void setPermissionCheck(PermissionCheck check);

    // The answer always arrives later through the event loop, never inside this call.
    void invoke(const std::string& name, const Json& args, Responder done, const std::string& window = "main");

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace brivo::host
