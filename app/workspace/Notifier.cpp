/*
 * Keeps each notification in memory and writes it to the log, errors through log::info as well.
 * The header's one-line forms arrive here with an empty description.
 */
#include "app/workspace/Notifier.h"

#include "engine/model/log.h"

namespace brivo::workspace {

namespace {
// "Saved" with "Drafts" gives "Saved (Drafts)".
std::string line(const QString& text, const QString& description)
{
    return (description.isEmpty() ? text : text + " (" + description + ")").toStdString();
}
} // namespace

void LoggingNotifier::success(const QString& text, const QString& description)
{
    m_notifications.push_back({ Kind::Success, text, description });
    log::info("notification: " + line(text, description));
}

void LoggingNotifier::error(const QString& text, const QString& description)
{
    m_notifications.push_back({ Kind::Error, text, description });
    log::info("error notification: " + line(text, description));
}

} // namespace brivo::workspace
