/*
 * Gives the services their answer path and their JSON reading. Quick work runs inside
 * answerLater() and its reply is queued; blocking work goes to ServiceWorker, whose workers put
 * replies in a locked list that deliver() empties on the owner's thread. On both ways an exception
 * derived from std::exception becomes a rejection carrying its text. The argument readers build on
 * objectMember(), which gives an empty object for a missing key, so a type check also covers
 * absence.
 */
#include "host/services/ServiceSupport.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace brivo::host {

void respondLater(const Responder& respond, HostReply reply)
{
    // The reply runs on the application object's thread when its event loop gets to it. Without an
    // application, or with an empty responder, the reply is dropped.
    QObject* target = QCoreApplication::instance();
    if (!target || !respond)
        return;
    QMetaObject::invokeMethod(
        target, [respond, reply = std::move(reply)]() mutable { respond(std::move(reply)); },
        Qt::QueuedConnection);
}

static HostReply runGuarded(const std::function<Json()>& work)
{
    try {
        return HostReply::resolve(work());
    } catch (const std::exception& e) {
        return HostReply::reject(e.what());
    }
}

ServiceWorker::ServiceWorker(unsigned threads, QObject* parent)
    : QObject(parent)
    , m_pool(threads)
{ }

ServiceWorker::~ServiceWorker()
{
    // Waiting comes first, since running work still writes to m_answers. Qt discards queued
    // deliver() calls along with this object, so leftover replies are sent through the application
    // object instead.
    m_pool.waitForDone();
    // Callers may count on an answer to every call, as they had before the service went.
    std::lock_guard lock(m_answersMutex);
    for (auto& [respond, reply] : m_answers)
        respondLater(respond, std::move(reply));
}

void ServiceWorker::run(Responder respond, std::function<Json()> work)
{
    m_pool.start([this, respond = std::move(respond), work = std::move(work)]() mutable {
        HostReply reply = [&] {
            try {
                return HostReply::resolve(work());
            } catch (const std::exception& e) {
                return HostReply::reject(e.what());
            }
        }();
        // What the work holds goes on this thread, before the answer is handed over.
        work = nullptr;
        {
            std::lock_guard lock(m_answersMutex);
            m_answers.emplace_back(std::move(respond), std::move(reply));
        }
        QMetaObject::invokeMethod(this, "deliver", Qt::QueuedConnection);
    });
}

void ServiceWorker::deliver()
{
    // Swapped out so that no responder runs under the lock and workers can go on adding replies
    // meanwhile. One call may take several replies, and a later queued call then finds the list
    // empty.
    std::vector<std::pair<Responder, HostReply>> answers;
    {
        std::lock_guard lock(m_answersMutex);
        answers.swap(m_answers);
    }
    for (auto& [respond, reply] : answers)
        if (respond)
            respond(std::move(reply));
}

void answerLater(const Responder& respond, const std::function<Json()>& work)
{
    // The work has finished before this returns, so callers may capture their locals by reference.
    respondLater(respond, runGuarded(work));
}

std::string unavailableCommand(const std::string& service, const std::string& command)
{
    return "Command plugin:" + service + "|" + command + " is not available in this program";
}

std::string unknownCommand(const std::string& service, const std::string& command)
{
    return "Command plugin:" + service + "|" + command + " not found";
}

// The result refers into `args` or to the shared empty object, so it must not be used after `args`
// is gone.
const Json& objectMember(const Json& args, const char* key)
{
    // Never destroyed: service workers read it, and one may still run while the process ends.
    static const Json& empty = *new Json(Json::object());
    if (!args.is_object())
        return empty;
    auto it = args.find(key);
    return it == args.end() ? empty : *it;
}

std::optional<std::string> stringArg(const Json& args, const char* key)
{
    const Json& value = objectMember(args, key);
    if (!value.is_string())
        return std::nullopt;
    return value.get<std::string>();
}

std::string requireString(const Json& args, const char* key)
{
    auto value = stringArg(args, key);
    if (!value)
        throw CommandError(std::string("missing required text argument `") + key + "`");
    return *value;
}

std::optional<double> numberArg(const Json& args, const char* key)
{
    const Json& value = objectMember(args, key);
    // Numbers written as text do not count: 5 gives 5.0, while "5" gives nothing.
    if (!value.is_number())
        return std::nullopt;
    return value.get<double>();
}

bool boolArg(const Json& args, const char* key, bool fallback)
{
    const Json& value = objectMember(args, key);
    return value.is_boolean() ? value.get<bool>() : fallback;
}

Json optionsArg(const Json& args)
{
    const Json& options = objectMember(args, "options");
    if (options.is_object())
        return options;
    if (options.is_string()) {
        // The last argument turns exceptions off: broken text yields a discarded value, which is
        // no object, and so ends as empty options, as does text such as "[1]".
        Json parsed = Json::parse(options.get<std::string>(), nullptr, false);
        if (parsed.is_object())
            return parsed;
    }
    return Json::object();
}

QByteArray bytesFromJson(const Json& value)
{
    if (value.is_binary()) {
        const auto& bin = value.get_binary();
        return QByteArray(reinterpret_cast<const char*>(bin.data()), qsizetype(bin.size()));
    }
    if (value.is_string()) {
        // Copied by length, so zero bytes inside the text survive.
        const auto& text = value.get_ref<const std::string&>();
        return QByteArray(text.data(), qsizetype(text.size()));
    }
    if (value.is_array()) {
        QByteArray bytes;
        bytes.reserve(qsizetype(value.size()));
        for (const Json& item : value) {
            // Checked before the narrowing to char, which would turn 256 into 0. A number such as
            // 1.0 is refused too, being stored as floating point.
            if (!item.is_number_integer() || item.get<int>() < 0 || item.get<int>() > 255)
                throw CommandError("invalid byte value in data");
            bytes.append(char(item.get<int>()));
        }
        return bytes;
    }
    throw CommandError("missing or invalid data argument");
}

Json bytesToJson(const QByteArray& bytes)
{
    Json::binary_t::container_type data(bytes.begin(), bytes.end());
    return Json::binary(std::move(data));
}

QString toQString(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string toStdString(const QString& text)
{
    return text.toUtf8().toStdString();
}

} // namespace brivo::host
