/*
 * Turns clipboard commands into calls on the system clipboard and answers with text, an image
 * handle or null. The commands share one lambda handed to answerLater, and failures leave it as
 * CommandError.
 */
#include "host/services/ClipboardService.h"

#include "host/services/ImageService.h"
#include "host/services/ServiceSupport.h"

#include <QClipboard>
#include <QGuiApplication>

namespace brivo::host {

void ClipboardService::invoke(const std::string& command, const Json& args, Responder respond)
{
    answerLater(respond, [&]() -> Json {
        // QGuiApplication::clipboard() needs a GUI application. Under a plain QCoreApplication, or
        // none, the cast gives null and any command is refused below.
        QClipboard* clipboard = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
            ? QGuiApplication::clipboard()
            : nullptr;
        if (!clipboard)
            throw CommandError("The clipboard is not available");
        if (command == "write_text") {
            clipboard->setText(toQString(requireString(args, "text")));
            return nullptr;
        }
        if (command == "read_text")
            return toStdString(clipboard->text());
        if (command == "write_image") {
            QImage image = imageFromJson(objectMember(args, "image"));
            clipboard->setImage(image);
            return nullptr;
        }
        if (command == "read_image") {
            QImage image = clipboard->image();
            // A clipboard without a picture yields a null image, which must not become a handle.
            if (image.isNull())
                throw CommandError("The clipboard holds no image");
            return ResourceHandles::add(std::make_shared<ImageResource>(image));
        }
        // Known names that are not offered here are reported through unavailableCommand, apart
        // from unknown ones.
        if (command == "clear" || command == "write_html")
            throw CommandError(unavailableCommand(name(), command));
        throw CommandError(unknownCommand(name(), command));
    });
}

} // namespace brivo::host
