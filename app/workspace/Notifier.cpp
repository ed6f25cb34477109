#include "app/workspace/Notifier.h"

#include "engine/model/log.h"

namespace brivo::workspace {

void LoggingNotifier::success(const QString& text)
{
    m_notifications.push_back({ Kind::Success, text });
    log::info("notification: " + text.toStdString());
}

void LoggingNotifier::error(const QString& text)
{
    m_notifications.push_back({ Kind::Error, text });
    log::info("error notification: " + text.toStdString());
}

} // namespace brivo::workspace
