#pragma once

// Small helpers every service shares: asynchronous answers, argument reading
// and byte payloads.

#include "host/HostBridge.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <stdexcept>
#include <string>

class QThreadPool;

namespace brivo::host {

// A failed command; `what()` is the text the caller receives.
class CommandError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Queues `reply` to the GUI thread, so the answer never arrives inside invoke().
void respondLater(const Responder& respond, HostReply reply);

// Runs `work` on `pool` and queues its answer to the GUI thread. A CommandError
// (or any std::exception) thrown by `work` becomes a rejection.
void runInPool(QThreadPool& pool, Responder respond, std::function<Json()> work);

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
