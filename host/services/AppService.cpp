/*
 * Answers queries about the application and its toolkit. The constructor copies name, version and
 * identifier, so later calls do not need the context. invoke ignores the arguments and answers
 * through answerLater; an unknown command throws CommandError inside the lambda.
 */
#include "host/services/AppService.h"

#include "host/services/ServiceSupport.h"

#include <QtGlobal>

namespace brivo::host {

AppService::AppService(const AppContext& context)
    : m_name(context.package.name)
    , m_version(context.package.version)
    , m_identifier(context.config.identifier)
{ }

void AppService::invoke(const std::string& command, const Json&, Responder respond)
{
    // The lambda captures by reference, so it must run while command is still alive.
    answerLater(respond, [&]() -> Json {
        if (command == "name")
            return m_name;
        if (command == "version")
            return m_version;
        if (command == "identifier")
            return m_identifier;
        // qVersion names the Qt library loaded at run time, not the one compiled against.
        if (command == "shell_version")
            return std::string(qVersion());
        if (command == "bundle_type") {
#if defined(Q_OS_MACOS)
            return "app";
#else
            // Only an AppImage says what it is; other packages are not told apart.
            if (qEnvironmentVariableIsSet("APPIMAGE"))
                return "appimage";
            return nullptr;
#endif
        }
        throw CommandError(unavailableCommand(name(), command));
    });
}

} // namespace brivo::host
