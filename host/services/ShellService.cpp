/*
 * Opens web, mail and phone addresses through the desktop's default handler. The work runs in the
 * callable given to answerLater, where a refusal is a thrown CommandError and success is a null
 * result. The prefix rule is applied before the text is parsed as a URL.
 */
#include "host/services/ShellService.h"

#include "host/services/ServiceSupport.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QUrl>

namespace brivo::host {

bool ShellService::isOpenable(const QString& address)
{
    // At least two characters must follow the prefix, the first of them a word character: "tel:12"
    // passes, "tel:1" does not.
    static const QRegularExpression rule(
        "^(mailto:|tel:|https?://)\\w.+", QRegularExpression::UseUnicodePropertiesOption);
    return rule.match(address).hasMatch();
}

void ShellService::invoke(const std::string& command, const Json& args, Responder respond)
{
    answerLater(respond, [&]() -> Json {
        if (command != "open")
            throw CommandError(unavailableCommand(name(), command));
        const QString address = toQString(requireString(args, "path"));
        // A named program is refused with an error instead of being ignored, so the caller does
        // not get the default handler unnoticed.
        if (stringArg(args, "with"))
            throw CommandError("Opening with a named program is not supported");
        if (!isOpenable(address))
            throw CommandError("Not allowed to open \"" + toStdString(address)
                + "\": only mailto:, tel:, http:// and https:// addresses are opened");
        const QUrl url(address, QUrl::StrictMode);
        if (!url.isValid())
            throw CommandError("Not a valid address: \"" + toStdString(address) + "\"");
        if (!QDesktopServices::openUrl(url))
            throw CommandError("Failed to open \"" + toStdString(address) + "\"");
        return nullptr;
    });
}

} // namespace brivo::host
