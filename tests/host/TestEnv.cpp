#include "TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

namespace brivo::host::hosttest {

namespace {

QTemporaryDir& homeDir()
{
    static QTemporaryDir dir;
    return dir;
}

} // namespace

void setHome(const QString& home)
{
    const QStringList folders = { "config", "data", "cache", "state", "runtime" };
    for (const QString& folder : folders)
        QDir().mkpath(home + u'/' + folder);
    QFile::setPermissions(home + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + "/config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + "/data").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home + "/cache").toLocal8Bit());
    qputenv("XDG_STATE_HOME", (home + "/state").toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (home + "/runtime").toLocal8Bit());
}

void ensureApp()
{
    // HOME is read on every lookup of a standard folder, so it is set even when
    // another helper created the application first.
    static const bool homeSet = (setHome(homeDir().path()), true);
    (void)homeSet;
    if (QApplication::instance())
        return;
    // Options of the offscreen platform (a layout of screens) are kept.
    if (!qEnvironmentVariable("QT_QPA_PLATFORM").startsWith("offscreen"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName("app.brivo");
    static int argc = 1;
    static char name[] = "test_host";
    static char* argv[] = { name, nullptr };
    // Left alive to the end: destroying it among static destructors crashes in Qt.
    new QApplication(argc, argv);
}

QString testHome()
{
    ensureApp();
    return homeDir().path();
}

HostReply call(HostBridge& bridge, const std::string& name, const Json& args, const std::string& window)
{
    std::optional<HostReply> reply;
    bridge.invoke(
        name, args, [&](HostReply r) { reply = std::move(r); }, window);
    if (!QTest::qWaitFor([&] { return reply.has_value(); }, 5000))
        return HostReply::reject("test: no answer");
    return *reply;
}

} // namespace brivo::host::hosttest
