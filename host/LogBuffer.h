#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <deque>
#include <mutex>

namespace brivo::host {

// Keeps the most recent lines of the application's log for the developer window.
// Qt's messages reach it through a message handler that still passes every message
// on to the previous handler (standard error by default).
class LogBuffer : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t capacity = 5000;

    static LogBuffer& instance();

    // Installs the message handler once; later calls do nothing.
    static void install();

    void append(QtMsgType type, const QString& message);
    QStringList lines() const;

signals:
    void lineAdded(const QString& line);

private:
    LogBuffer() = default;

    mutable std::mutex m_mutex;
    std::deque<QString> m_lines;
};

} // namespace brivo::host
