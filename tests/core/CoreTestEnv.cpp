/*
 * Sets up the surroundings the core tests run in: an offscreen application, a temporary home
 * folder, a bridge with host services, and a capture of the engine log. The environment variables
 * belong to the process, so TempHome redirects them before it creates the application. TestHost
 * sends commands through its bridge and relies on waitFor to run the event loop until the reply
 * callback has fired. LogCapture works apart from these by taking over the log sink for as long as
 * it lives.
 */
#include "CoreTestEnv.h"

#include "engine/model/log.h"
#include "host/config/HostConfig.h"
#include "host/config/PageCapability.h"
#include "host/services/Services.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTest>
#include <cstdio>
#include <optional>

namespace brivo::app::coretest {

void ensureApp()
{
    // Later calls stop here, so the settings below are applied once, by the call that creates the
    // application.
    if (QApplication::instance())
        return;
    // Qt reads the platform name while QApplication is constructed, so it has to be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName("app.brivo");
    // QApplication keeps using argc and argv after its constructor returns, so they must outlive
    // this function.
    static int argc = 1;
    static char name[] = "test_core";
    static char* argv[] = { name, nullptr };
    // Left alive to the end: destroying it among static destructors crashes in Qt.
    new QApplication(argc, argv);
}

TempHome::TempHome()
{
    const QString home = m_dir.path();
    for (const char* folder : { "config", "data", "cache", "state", "runtime" })
        QDir().mkpath(home + "/" + folder);
    // The XDG rules ask for a runtime folder that its owner alone can enter.
    QFile::setPermissions(home + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + "/config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + "/data").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home + "/cache").toLocal8Bit());
    qputenv("XDG_STATE_HOME", (home + "/state").toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (home + "/runtime").toLocal8Bit());
    qputenv("XDG_DOCUMENTS_DIR", (home + "/Documents").toLocal8Bit());
    ensureApp();
}

QString TempHome::appData() const
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}
QString TempHome::documents() const
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

bool waitFor(const std::function<bool()>& ready, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!ready()) {
        // Checked after ready(), so a condition that already holds succeeds without running the
        // event loop.
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents();
    }
    return true;
}

TestHost::TestHost()
{
    ensureApp();
    window.setObjectName("main");
    auto capability = std::make_shared<host::PageCapability>();
    // The lambda and the context share one capability object, so both see the same permissions.
    bridge.setPermissionCheck([capability](const std::string& label, const std::string& fullName) {
        return capability->checkCommand(label, fullName);
    });
    host::AppContext context;
    context.capability = capability;
    host::ServiceOptions options;
    // Exit and restart requests are recorded for the test to inspect instead of ending the test
    // process.
    options.exit = [this](int code) { exits.push_back(code); };
    options.startAgain = [this] { return ++restarts, true; };
    host::registerHostServices(bridge, context, &window, std::move(options));
}

TestHost::~TestHost() = default;

host::HostReply TestHost::call(const std::string& name, const host::Json& args)
{
    std::optional<host::HostReply> reply;
    bridge.invoke(name, args, [&](host::HostReply r) { reply = std::move(r); });
    waitFor([&] { return reply.has_value(); });
    // When waitFor gives up, the caller gets a rejected reply rather than an empty optional.
    return reply.value_or(host::HostReply::reject("no answer"));
}

LogCapture::LogCapture()
{
    log::setSink([this](log::Level, const std::string& line) { lines.push_back(line); });
}

LogCapture::~LogCapture()
{
    // The constructor's sink writes to this object, so it must be replaced before lines is
    // destroyed.
    log::setSink([](log::Level, const std::string& line) { fprintf(stderr, "%s\n", line.c_str()); });
}

bool LogCapture::contains(const std::string& text) const
{
    for (const auto& line : lines) {
        if (line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace brivo::app::coretest
