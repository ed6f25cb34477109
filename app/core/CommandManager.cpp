/*
 * Registers commands by id and runs them, turning each way a run can end into an Outcome.
 * execute() looks the entry up, announces it, validates the arguments and calls the handler with a
 * completion callback that passes on only the first result. Synchronous handlers are wrapped into
 * the same callback form, so there is one path for both. m_order keeps the registration order,
 * which the hash map does not.
 */
#include "app/core/CommandManager.h"

#include "engine/model/JsonWriter.h"
#include "engine/model/log.h"

#include <memory>

namespace brivo::app {

std::string Outcome::errorText() const
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

const Json& Outcome::get() const
{
    if (error)
        std::rethrow_exception(error);
    return value;
}

Outcome Outcome::reject(const std::string& message)
{
    return reject(std::make_exception_ptr(std::runtime_error(message)));
}

void CommandManager::registerCommand(
    const std::string& id, const std::string& description, ArgShape shape, Handler handler)
{
    // The first registration wins; a repeated id is logged and leaves the existing handler in
    // place.
    if (m_entries.count(id)) {
        log::info("Attempting to register an already-registered command: " + id);
        return;
    }
    if (id.empty() || !handler) {
        log::error("Attempting to register a command with a missing id, or command function.");
        return;
    }
    m_entries.emplace(id, Entry { description, std::move(shape), std::move(handler) });
    m_order.push_back(id);
    onCommandRegistered.emit(id);
}

void CommandManager::registerSync(
    const std::string& id, const std::string& description, ArgShape shape, SyncHandler handler)
{
    Handler wrapped;
    // An empty handler must stay unwrapped, or registerCommand could not see that it is missing. A
    // throw from the handler passes through here to the catch in execute().
    if (handler)
        wrapped = [handler](const Json& args, Done done) { done(Outcome::resolve(handler(args))); };
    registerCommand(id, description, std::move(shape), std::move(wrapped));
}

const CommandManager::Entry* CommandManager::entry(const std::string& id) const
{
    auto it = m_entries.find(id);
    return it == m_entries.end() ? nullptr : &it->second;
}

void CommandManager::execute(const std::string& id, const Json& args, Done done)
{
    if (!done)
        done = [](Outcome) {};
    const Entry* found = entry(id);
    if (!found) {
        done(Outcome::reject("Command not found: " + id));
        return;
    }
    // Entries are never removed, so the pointer outlives the call.
    onBeforeExecuteCommand.emit(id);
    // Listeners have been told by now, so onBeforeExecuteCommand also fires for runs that end here
    // on bad arguments, but not for unknown ids.
    std::vector<std::string> faults;
    Json validated = validateArguments(found->paramsSchema, args, faults);
    if (!faults.empty()) {
        std::string message = "Invalid arguments for command: \"" + id + "\" - ";
        for (std::size_t i = 0; i < faults.size(); ++i)
            message += (i ? ", " : "") + faults[i];
        done(Outcome::reject(message));
        return;
    }
    // One completion only, whatever the handler does.
    auto finished = std::make_shared<bool>(false);
    // Copies of this callback share one flag through the pointer. It also captures the manager
    // itself, which must therefore outlive any handler that has yet to complete.
    auto complete = [this, id, done, finished](Outcome outcome) {
        if (*finished)
            return;
        *finished = true;
        if (outcome.ok()) {
            try {
                // Listeners run before the caller's callback, and one that throws turns a
                // successful run into a failed one.
                onCommandExecuted.emit(id);
            } catch (...) {
                outcome = Outcome::reject(std::current_exception());
            }
        }
        done(std::move(outcome));
    };
    try {
        // validated is a local, so a handler that finishes after returning must copy the arguments
        // it still needs.
        found->handler(validated, complete);
    } catch (...) {
        // Does nothing if the handler had already completed before it threw.
        complete(Outcome::reject(std::current_exception()));
    }
}

void CommandManager::print(const std::string& id) const
{
    if (id.empty()) {
        log::info(std::to_string(m_order.size()) + " commands registered:");
        for (const auto& each : m_order)
            log::info("- " + each + " \u2015 " + m_entries.at(each).description);
        return;
    }
    const Entry* found = entry(id);
    if (!found) {
        log::error("Command not found: " + id);
        return;
    }
    log::info("- id: " + id + "\n- description: " + found->description
        + "\n- parameters schema: " + toJsonText(argumentSchema(found->paramsSchema), 2));
}

} // namespace brivo::app
