/*
 * Answers every command with a rejection built from the service's own name and the command.
 */
#include "host/services/UnavailableService.h"

#include "host/services/ServiceSupport.h"

namespace brivo::host {

void UnavailableService::invoke(const std::string& command, const Json&, Responder respond)
{
    respondLater(respond, HostReply::reject(unavailableCommand(m_name, command)));
}

} // namespace brivo::host
