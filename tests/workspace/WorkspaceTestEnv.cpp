/*
 * Redirects a test process into a throwaway home directory and builds the host services on top of
 * it, without a visible screen. Every path helper and waitFor go through ensureApp, so the
 * environment is set before Qt or a service reads it. A test then makes a Host, starts tasks over
 * its bridge and runs the event loop in waitFor until they finish, since nothing here starts a
 * second thread.
 */
#include "WorkspaceTestEnv.h"

#include "host/config/HostConfig.h"
#include "host/config/PageCapability.h"
#include "host/services/Services.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace brivo::workspace::test {

namespace {
QTemporaryDir& homeDir()
{
    // Made on first use, so a child process with BRIVO_TEST_HOME set creates no folder of its own.
    // The destructor deletes the folder at exit.
    static QTemporaryDir dir;
    return dir;
}
} // namespace

void ensureApp()
{
    if (QApplication::instance())
        return;
    // A child process of a test shares its parent's home.
    const QString root = qEnvironmentVariableIsSet("BRIVO_TEST_HOME")
        ? qEnvironmentVariable("BRIVO_TEST_HOME")
        : homeDir().path();
    for (const char* folder : { "config", "data", "cache", "state", "runtime", "Documents", "Downloads" })
        QDir().mkpath(root + "/" + folder);
    // The XDG base directory specification requires the runtime folder to be accessible by its
    // owner alone (mode 0700).
    QFile::setPermissions(root + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", root.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (root + "/config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (root + "/data").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (root + "/cache").toLocal8Bit());
    qputenv("XDG_STATE_HOME", (root + "/state").toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (root + "/runtime").toLocal8Bit());
    qputenv("XDG_DOCUMENTS_DIR", (root + "/Documents").toLocal8Bit());
    qputenv("XDG_DOWNLOAD_DIR", (root + "/Downloads").toLocal8Bit());
    // Must precede the QApplication constructor, which picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Name order is the user's locale's; the tests expect an English one.
    qputenv("LC_ALL", "en_US.UTF-8");
    qputenv("LANG", "en_US.UTF-8");
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName("app.brivo");
    // QApplication keeps references to argc and argv for its whole life, so they can't be locals.
    static int argc = 1;
    static char name[] = "test_workspace";
    static char* argv[] = { name, nullptr };
    // Left alive to the end: destroying it among static destructors crashes in Qt.
    new QApplication(argc, argv);
}

QString home()
{
    ensureApp();
    return qEnvironmentVariableIsSet("BRIVO_TEST_HOME") ? qEnvironmentVariable("BRIVO_TEST_HOME")
                                                        : homeDir().path();
}

QString documents()
{
    return home() + "/Documents";
}

QString downloads()
{
    return home() + "/Downloads";
}

bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    ensureApp();
    // Blocks until the next event instead of polling, so a chain of host calls
    // costs what the calls cost; the timer only bounds each wait.
    QElapsedTimer clock;
    clock.start();
    QTimer wake;
    // With no events pending, processEvents would block indefinitely and the deadline would go
    // unchecked; this wakes it about every 50 ms.
    wake.start(50);
    // The condition is tested before the deadline, so one that comes true during the last pass
    // still counts as success.
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    }
    return true;
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    // The marker lets a test tell an absent file from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

Host::Host()
{
    ensureApp();
    m_window.setObjectName("main");
    auto capability = std::make_shared<host::PageCapability>();
    // The check and the context share one PageCapability object.
    bridge.setPermissionCheck([capability](const std::string& window, const std::string& fullName) {
        return capability->checkCommand(window, fullName);
    });
    host::AppContext context;
    context.capability = capability;
    host::ServiceOptions options;
    // Keeps an exit request from ending the test process.
    options.exit = [](int) {};
    options.startAgain = [] { return true; };
    // The bridge is declared after m_window, so it is destroyed first, while the window still
    // exists.
    host::registerHostServices(bridge, context, &m_window, std::move(options));
}

Host::~Host() = default;

LogCapture::LogCapture()
{
    log::setSink([this](log::Level level, const std::string& text) { lines.emplace_back(level, text); });
}

LogCapture::~LogCapture()
{
    // The sink set in the constructor captures this, so it must be replaced before lines goes
    // away.
    log::setSink([](log::Level, const std::string& text) { fprintf(stderr, "%s\n", text.c_str()); });
}

bool LogCapture::contains(const std::string& text) const
{
    for (const auto& line : lines)
        if (line.second.find(text) != std::string::npos)
            return true;
    return false;
}

QString freshWorkspace()
{
    const QString ws = documents() + "/Brivo";
    // Only deletes: the returned path doesn't exist until something creates it, such as
    // writeBytes.
    QDir(ws).removeRecursively();
    return ws;
}

} // namespace brivo::workspace::test
