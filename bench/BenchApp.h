#pragma once

// The Qt application of a benchmark program, on the offscreen platform. It is
// never destroyed: the exit handlers run after the platform's own statics are
// gone, and destroying the application there crashes inside Qt.

#include <QApplication>
#include <cstdlib>

namespace brivo::bench {

template <typename Application = QApplication> Application& application(const char* name = "bench")
{
    static Application* app = [name] {
        if (auto* existing = qobject_cast<Application*>(QCoreApplication::instance()))
            return existing;
        static int argc = 1;
        static char* argv[] = { const_cast<char*>(name), nullptr };
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new Application(argc, argv);
    }();
    return *app;
}

} // namespace brivo::bench
