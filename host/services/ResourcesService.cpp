/*
 * Lets a caller give back a handle: "close" reads the number `rid`, removes it from the shared
 * table and answers null. Closing the same handle twice is an error the second time, as the table
 * no longer knows it.
 */
#include "host/services/ResourcesService.h"

#include "host/services/ResourceHandles.h"
#include "host/services/ServiceSupport.h"

namespace brivo::host {

void ResourcesService::invoke(const std::string& command, const Json& args, Responder respond)
{
    answerLater(respond, [&]() -> Json {
        if (command != "close")
            throw CommandError(unknownCommand(name(), command));
        auto rid = numberArg(args, "rid");
        if (!rid)
            throw CommandError("missing required argument `rid`");
        if (!ResourceHandles::close(int(*rid)))
            throw CommandError("no resource with handle " + std::to_string(int(*rid)));
        return nullptr;
    });
}

} // namespace brivo::host
