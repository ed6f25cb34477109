#pragma once

// Widgets need one application for the whole test program, with HOME and
// the XDG folders in a temporary folder.

#include <QApplication>
#include <QTemporaryDir>

namespace brivo::viewtest {

inline void ensureApplication()
{
    if (QApplication::instance())
        return;
    static QTemporaryDir home;
    for (const char* name :
        { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR" })
        qputenv(name, home.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "test_view";
    static char* argv[] = { name, nullptr };
    // Never destroyed: Qt must not be torn down among the static destructors.
    static auto* app = new QApplication(argc, argv);
    (void)app;
}

} // namespace brivo::viewtest
