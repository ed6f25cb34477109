/*
 * Carries a named call from the application to the code that answers it and brings one reply back.
 * An invocation is wrapped in a reply guard and posted to the event loop; dispatch then sends a
 * plain name to the command handler, while a "plugin:" name must pass the permission check, be
 * split at the bar and match a registered service. Refusals, exceptions and forgotten answers all
 * come back through the same guard. The guards share a flag with the bridge, which closes it on
 * destruction so that late answers are discarded.
 */
#include "host/HostBridge.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <exception>
#include <map>

namespace brivo::host {

namespace {

constexpr std::string_view pluginPrefix = "plugin:";

std::string aclRefusal(const std::string& fullName)
{
    return "Command " + fullName + " not allowed by ACL";
}

// Guarantees the caller exactly one answer, delivered on the bridge's thread: a
// second answer is dropped, and a responder that is dropped unanswered rejects.
class ReplyGuard {
public:
    // The name is kept only for the text of the rejection sent when nobody answers.
    ReplyGuard(QObject* context, std::shared_ptr<std::atomic<bool>> open, std::string name, Responder done)
        : m_context(context)
        , m_open(std::move(open))
        , m_name(std::move(name))
        , m_done(std::move(done))
    { }

    ~ReplyGuard()
    {
        // The exchange is atomic, so whichever thread sets the flag first delivers and the others
        // see true and stop. The destructor runs when the last copy of the responder goes, which
        // is how a service that forgot its caller is noticed.
        if (!m_answered.exchange(true))
            deliver(HostReply::reject("Command " + m_name + " gave no answer"));
    }

    void answer(HostReply reply)
    {
        if (m_answered.exchange(true))
            return;
        deliver(std::move(reply));
    }

private:
    void deliver(HostReply reply)
    {
        // A bridge being torn down answers no more: its callers may be gone already.
        if (!m_context || !*m_open)
            return;
        // Already on the bridge's thread the callback runs at once, so it may run inside the
        // service's own call to respond.
        if (QThread::currentThread() == m_context->thread()) {
            m_done(std::move(reply));
            return;
        }
        // The lambda takes copies instead of the guard itself, because the guard may be in its
        // destructor and gone before the queued call runs. With the bridge as context object, Qt
        // drops the queued call if the bridge dies first.
        QMetaObject::invokeMethod(
            m_context.data(), [done = m_done, reply = std::move(reply)]() mutable { done(std::move(reply)); },
            Qt::QueuedConnection);
    }

    QPointer<QObject> m_context;
    std::shared_ptr<std::atomic<bool>> m_open;
    std::string m_name;
    Responder m_done;
    std::atomic<bool> m_answered = false;
};

} // namespace

struct HostBridge::Private {
    // Shared rather than plain, because a service's worker may hold a guard that outlives the
    // bridge and still has to read the flag.
    std::shared_ptr<std::atomic<bool>> open = std::make_shared<std::atomic<bool>>(true);
    std::vector<std::unique_ptr<HostService>> services;
    // Borrowed pointers into `services`, which owns the objects; a service must stay in that list
    // as long as its name is here.
    std::map<std::string, HostService*, std::less<>> byName;
    CommandHandler commandHandler;
    PermissionCheck permissionCheck;

    void dispatch(
        const std::string& name, const Json& args, const Responder& respond, const std::string& window);
};

HostBridge::HostBridge(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{ }

// The flag closes before the members are destroyed: services going down drop their pending
// responders, and those guards would otherwise reject to callers that may no longer exist.
HostBridge::~HostBridge()
{
    *d->open = false;
}

void HostBridge::registerService(std::unique_ptr<HostService> service)
{
    if (!service)
        return;
    const std::string name = service->name();
    // Tested before anything is stored, so a duplicate name throws and leaves both containers as
    // they were.
    if (d->byName.count(name))
        throw std::logic_error("Service " + name + " is registered twice");
    d->byName.emplace(name, service.get());
    d->services.push_back(std::move(service));
}

std::vector<std::string> HostBridge::serviceNames() const
{
    std::vector<std::string> names;
    names.reserve(d->services.size());
    for (const auto& service : d->services)
        names.push_back(service->name());
    return names;
}

HostService* HostBridge::service(const std::string& name) const
{
    auto it = d->byName.find(name);
    return it == d->byName.end() ? nullptr : it->second;
}

void HostBridge::setCommandHandler(CommandHandler handler)
{
    d->commandHandler = std::move(handler);
}

void HostBridge::setPermissionCheck(PermissionCheck check)
{
    d->permissionCheck = std::move(check);
}

void HostBridge::invoke(const std::string& name, const Json& args, Responder done, const std::string& window)
{
    // A std::function must be copyable, so the guard is shared: every copy of the responder points
    // to the same guard and the same answered flag.
    auto guard = std::make_shared<ReplyGuard>(this, d->open, name, std::move(done));
    Responder respond = [guard](HostReply reply) { guard->answer(std::move(reply)); };
    // Queued even for rejections, so the caller never sees its answer inside this call
    // and calls are taken up in the order they were made.
    QMetaObject::invokeMethod(
        this,
        [this, name, args, respond = std::move(respond), window]() {
            d->dispatch(name, args, respond, window);
        },
        Qt::QueuedConnection);
}

void HostBridge::Private::dispatch(
    const std::string& name, const Json& args, const Responder& respond, const std::string& window)
{
    try {
        if (!name.starts_with(pluginPrefix)) {
            // False from the handler means it did not know the name and has not answered, so the
            // rejection here is the only reply.
            if (!commandHandler || !commandHandler(name, args, respond))
                respond(HostReply::reject("Command " + name + " not found"));
            return;
        }

        // Without a permission table nothing may run: a missing check must not mean "allowed".
        const std::string refusal = permissionCheck ? permissionCheck(window, name) : aclRefusal(name);
        if (!refusal.empty()) {
            respond(HostReply::reject(refusal));
            return;
        }

        const std::string_view rest = std::string_view(name).substr(pluginPrefix.size());
        const auto bar = rest.find('|');
        // "plugin:fs|read" leaves "fs|read" with the bar at 2 and passes. "plugin:fs" has no bar,
        // "plugin:|read" has it at 0, and "plugin:fs|" has it at the end (2 + 1 == 3), so these
        // three are rejected.
        if (bar == std::string_view::npos || bar == 0 || bar + 1 == rest.size()) {
            respond(HostReply::reject("Command " + name + " is not of the form plugin:<service>|<command>"));
            return;
        }
        const std::string serviceName(rest.substr(0, bar));
        auto it = byName.find(serviceName);
        if (it == byName.end()) {
            respond(HostReply::reject("Service " + serviceName + " not found (command " + name + ")"));
            return;
        }
        it->second->invoke(std::string(rest.substr(bar + 1)), args, respond);
    } catch (const std::exception& e) {
        // If the service had answered before it threw, the guard drops this second reply.
        respond(HostReply::reject(e.what()));
    }
}

} // namespace brivo::host
