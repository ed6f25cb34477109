#pragma once

// The registry and executor of the application's named commands. Handlers are
// asynchronous: each completes once through the callback it is given, which may
// happen before execute() returns.

#include "app/core/ArgRules.h"
#include "app/core/Emitter.h"

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace brivo::app {

// A command's end: a value, or the error the handler (or the manager) failed with.
struct Outcome {
    Json value;
    std::exception_ptr error;

    bool ok() const { return !error; }
    std::string errorText() const;
    // Throws the error again; for callers that want exceptions.
    const Json& get() const;

    static Outcome resolve(Json value = nullptr) { return { std::move(value), nullptr }; }
    static Outcome reject(std::exception_ptr error) { return { nullptr, std::move(error) }; }
    static Outcome reject(const std::string& message);
};

using Done = std::function<void(Outcome)>;

class CommandManager {
public:
    using Handler = std::function<void(const Json& args, Done done)>;
    // A handler that finishes before it returns; a throw is its failure.
    using SyncHandler = std::function<Json(const Json& args)>;

    struct Entry {
        std::string description;
        ArgShape paramsSchema;
        Handler handler;
    };

    Emitter<std::string> onCommandRegistered;
    Emitter<std::string> onBeforeExecuteCommand;
    Emitter<std::string> onCommandExecuted;

    // `register` is a keyword in C++.
    void registerCommand(
        const std::string& id, const std::string& description, ArgShape shape, Handler handler);
    void registerSync(
        const std::string& id, const std::string& description, ArgShape shape, SyncHandler handler);

    void execute(const std::string& id, const Json& args = Json::object(), Done done = {});
    void print(const std::string& id = {}) const;

    bool has(const std::string& id) const { return m_entries.count(id) != 0; }
    const Entry* entry(const std::string& id) const;
    const std::vector<std::string>& ids() const { return m_order; }

private:
    std::vector<std::string> m_order;
    std::unordered_map<std::string, Entry> m_entries;
};

} // namespace brivo::app
