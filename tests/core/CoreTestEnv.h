#pragma once

#include "LogCapture.h"
#include "host/HostBridge.h"

#include <QString>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace brivo::app::coretest {

// The one QApplication of the test process, on the offscreen platform.
void ensureApp();

// A fresh home folder (HOME and XDG_* pointed at it) for one test.
class TempHome {
public:
    TempHome();
    QString path() const { return m_dir.path(); }
    QString appData() const;
    QString documents() const;

private:
    QTemporaryDir m_dir;
};

// Runs the event loop until `ready` holds (or a generous limit passes).
bool waitFor(const std::function<bool()>& ready, int limitMs = 5000);

// A bridge with the real host services and permission table behind it.
class TestHost {
public:
    TestHost();
    ~TestHost();
    host::HostBridge bridge;
    QWidget window;
    std::vector<int> exits;
    int restarts = 0;
    host::HostReply call(const std::string& name, const host::Json& args = host::Json::object());
};

} // namespace brivo::app::coretest
