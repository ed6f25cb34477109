/*
 * Answers the two commands that end the program through a pair of replaceable functions, so
 * invoke() itself touches neither the event loop nor a process. In both commands the answer is
 * queued before the exit function is called.
 */
#include "host/services/ProcessService.h"

#include "host/services/ServiceSupport.h"

#include <QCoreApplication>
#include <QProcess>

namespace brivo::host {

ProcessService::Actions ProcessService::systemActions()
{
    Actions actions;
    actions.exit = [](int code) { QCoreApplication::exit(code); };
    actions.startAgain = [] {
        // The first argument is the program's own name, which startDetached() supplies itself, so
        // it is left out.
        return QProcess::startDetached(
            QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
    };
    return actions;
}

ProcessService::ProcessService(Actions actions)
    : m_actions(std::move(actions))
{ }

void ProcessService::invoke(const std::string& command, const Json& args, Responder respond)
{
    if (command == "exit") {
        auto code = numberArg(args, "code");
        respondLater(respond, HostReply::resolve(nullptr));
        m_actions.exit(code ? int(*code) : 0);
        return;
    }
    if (command == "restart") {
        // Starting comes first: if no new instance comes up, the running one stays alive and just
        // reports the failure.
        if (!m_actions.startAgain()) {
            respondLater(respond, HostReply::reject("Failed to start the program again"));
            return;
        }
        respondLater(respond, HostReply::resolve(nullptr));
        m_actions.exit(0);
        return;
    }
    respondLater(respond, HostReply::reject(unknownCommand(name(), command)));
}

} // namespace brivo::host
