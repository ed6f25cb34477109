/*
 * Gives the service tests one shared application, a replaceable home folder and a way to wait for
 * answers. TempHome saves the environment values it overrides and puts them back at the end, while
 * call turns a callback into a returned Answer by running the event loop through waitFor.
 */
#include "ServiceTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <memory>

namespace brivo::host::test {

void ensureApp()
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static because QApplication keeps references to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "test_host";
    static char* argv[] = { name, nullptr };
    static QApplication* app = new QApplication(argc, argv);
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName("app.brivo");
    (void)app;
}

TempHome::TempHome()
{
    ensureApp();
    const QString home = m_dir.path();
    const std::map<QByteArray, QString> values = { { "HOME", home }, { "XDG_CONFIG_HOME", home + "/.config" },
        { "XDG_DATA_HOME", home + "/.local/share" }, { "XDG_CACHE_HOME", home + "/.cache" },
        { "XDG_STATE_HOME", home + "/.local/state" }, { "XDG_RUNTIME_DIR", home + "/.runtime" } };
    for (const auto& [key, value] : values) {
        // An unset variable is stored as nullopt, separate from an empty one, so the destructor
        // can unset it again.
        m_saved[key] = qEnvironmentVariableIsSet(key.constData())
            ? std::optional<QByteArray>(qgetenv(key.constData()))
            : std::nullopt;
        qputenv(key.constData(), value.toUtf8());
    }
}

TempHome::~TempHome()
{
    for (const auto& [key, value] : m_saved) {
        if (value)
            qputenv(key.constData(), *value);
        else
            qunsetenv(key.constData());
    }
}

bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    // Asks once more, so a condition met during the last round still counts after the time is up.
    return done();
}

Answer call(HostService& service, const std::string& command, const Json& args, int timeoutMs)
{
    // Shared with the callback, so an answer arriving after the timeout still writes to live
    // memory.
    auto answer = std::make_shared<Answer>();
    auto inside = std::make_shared<bool>(true);
    service.invoke(command, args, [answer, inside](HostReply reply) {
        answer->arrived = true;
        // Once any answer came from inside invoke(), a later asynchronous one does not clear the
        // mark.
        answer->synchronous = answer->synchronous || *inside;
        answer->count++;
        answer->reply = std::move(reply);
    });
    *inside = false;
    waitFor([&] { return answer->arrived; }, timeoutMs);
    // Give a second answer the chance to show itself.
    QCoreApplication::processEvents();
    return *answer;
}

} // namespace brivo::host::test
