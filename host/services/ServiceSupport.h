#pragma once

// Small helpers every service shares: asynchronous answers, argument reading
// and byte payloads.

#include "engine/model/WorkerPool.h"
#include "host/HostBridge.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace brivo::host {

// A failed command; `what()` is the text the caller receives.
class CommandError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Queues `reply` to the GUI thread, so the answer never arrives inside invoke().
void respondLater(const Responder& respond, HostReply reply);

// Runs a service's blocking work on worker threads and answers on the thread
// that made it (the GUI thread). Answers cross over under a standard lock and
// a queued call by name only wakes the owner, so the thread checker sees every
// hand-over (docs/threads.md).
class ServiceWorker : public QObject {
    Q_OBJECT
public:
    // `threads` 1 keeps the work in the order it was asked for.
    explicit ServiceWorker(unsigned threads, QObject* parent = nullptr);
    // Waits for the work running; answers not yet given are still given, later.
    ~ServiceWorker() override;

    // Runs `work` on a worker; its result or the text of what it threw goes to `respond`.
    void run(Responder respond, std::function<Json()> work);
    // Returns once no work waits or runs; its answers are queued by then.
    void waitForDone() { m_pool.waitForDone(); }

private:
    Q_INVOKABLE void deliver();

    std::mutex m_answersMutex;
    std::vector<std::pair<Responder, HostReply>> m_answers;
    // Last, so that its workers are gone before what they hand back to.
    WorkerPool m_pool;
};

// Runs `work` now and answers later; exceptions become rejections.
void answerLater(const Responder& respond, const std::function<Json()>& work);

// The error text of a command that is granted but has no counterpart here.
std::string unavailableCommand(const std::string& service, const std::string& command);
std::string unknownCommand(const std::string& service, const std::string& command);

// The arguments as an object; options given as JSON text are parsed.
const Json& objectMember(const Json& args, const char* key);
std::optional<std::string> stringArg(const Json& args, const char* key);
std::string requireString(const Json& args, const char* key);
std::optional<double> numberArg(const Json& args, const char* key);
bool boolArg(const Json& args, const char* key, bool fallback);
Json optionsArg(const Json& args);

// Bytes arrive as a JSON binary, an array of numbers 0..255 or a string of bytes.
QByteArray bytesFromJson(const Json& value);
Json bytesToJson(const QByteArray& bytes);

QString toQString(const std::string& text);
std::string toStdString(const QString& text);

} // namespace brivo::host
