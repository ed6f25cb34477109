#pragma once

// A temporary home with the real host services behind the bridge and its
// permission table, and helpers to wait for workspace tasks.

#include "app/workspace/Task.h"
#include "engine/model/log.h"
#include "host/HostBridge.h"

#include <QString>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

namespace brivo::workspace::test {

// The QApplication of the test process, made after HOME and XDG_* point at a temporary folder.
void ensureApp();
QString home();
QString documents();
QString downloads();

// Runs the event loop until the task has finished (at most 20 s).
bool waitFor(const std::function<bool()>& done, int timeoutMs = 20000);

template <class T> detail::Stored<T> await(const Task<T>& task)
{
    if (!waitFor([&] { return task.isDone(); }))
        throw std::runtime_error("task did not finish");
    return task.result();
}

// Failure text of a task that must fail.
template <class T> std::string failure(const Task<T>& task)
{
    if (!waitFor([&] { return task.isDone(); }))
        return "<not finished>";
    return task.failed() ? task.errorText() : "<succeeded>";
}

QByteArray readBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);

// The host as the program has it: every service, the permission table in front.
class Host {
public:
    Host();
    ~Host();

private:
    struct AppFirst {
        AppFirst() { ensureApp(); }
    } m_appFirst;
    QWidget m_window;

public:
    host::HostBridge bridge;
};

// Collects the engine's log lines while alive.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::vector<std::pair<log::Level, std::string>> lines;
    bool contains(const std::string& text) const;
};

// A fresh, empty workspace folder "Brivo" inside Documents.
QString freshWorkspace();

} // namespace brivo::workspace::test
