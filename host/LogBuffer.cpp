/*
 * Collects log lines from any thread in a bounded list and announces each one on the buffer's own
 * thread. Qt's messages enter through the installed handler, which stores them and then forwards
 * them to the handler that was there before. A mutex guards the list.
 */
#include "host/LogBuffer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMetaObject>

namespace brivo::host {

namespace {

QtMessageHandler previousHandler = nullptr;

const char* levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "DEBUG";
    case QtInfoMsg:
        return "INFO";
    case QtWarningMsg:
        return "WARN";
    case QtCriticalMsg:
        return "ERROR";
    case QtFatalMsg:
        return "FATAL";
    }
    // Reached only for a type outside the cases above.
    return "LOG";
}

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    LogBuffer::instance().append(type, message);
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

LogBuffer& LogBuffer::instance()
{
    // Never destroyed: messages may arrive during shutdown.
    static LogBuffer* buffer = [] {
        auto* created = new LogBuffer;
        // The first message may come from a worker thread, and the object would then belong to it.
        // Moving it to the application's thread makes the queued lineAdded signals run there.
        if (auto* app = QCoreApplication::instance())
            created->moveToThread(app->thread());
        return created;
    }();
    return *buffer;
}

void LogBuffer::install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The buffer is created before the handler goes in, so the first handled message finds it
        // ready.
        instance();
        previousHandler = qInstallMessageHandler(&handleMessage);
    });
}

void LogBuffer::append(QtMsgType type, const QString& message)
{
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz")) + u' '
        + QLatin1String(levelName(type)) + u' ' + message;
    {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(line);
        // With 5000 lines held, the next one makes 5001 and the oldest is removed.
        while (m_lines.size() > capacity)
            m_lines.pop_front();
    }
    // Messages come from any thread; listeners live on the GUI thread.
    QMetaObject::invokeMethod(
        this, [this, line] { emit lineAdded(line); }, Qt::QueuedConnection);
}

QStringList LogBuffer::lines() const
{
    // Returns a copy made under the lock, so the caller can read it while other threads append.
    std::lock_guard lock(m_mutex);
    return QStringList(m_lines.begin(), m_lines.end());
}

} // namespace brivo::host
