#pragma once

// One QGuiApplication for the test program, made by whichever test needs
// it first, with HOME and the XDG folders in a temporary folder.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdlib>

namespace brivo::test {

inline void ensureGuiApp()
{
    if (QCoreApplication::instance())
        return;
    static QTemporaryDir home;
    QByteArray root = home.path().toLocal8Bit();
    for (const char* sub : { "config", "data", "cache", "runtime" })
        QDir(home.path()).mkpath(sub);
    QFile::setPermissions(home.path() + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv("HOME", root.constData(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "/runtime").constData(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "test_editor";
    static char* argv[] = { name, nullptr };
    static auto* app = new QGuiApplication(argc, argv);
    (void)app;
}

} // namespace brivo::test
