#pragma once

// Shared by the service tests: one offscreen QApplication, a temporary home
// folder for the user's standard folders, and a synchronous way to wait for an
// asynchronous answer.

#include "host/HostBridge.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <map>
#include <optional>

namespace brivo::host::test {

// The application (offscreen, named "app.brivo" without an organisation).
void ensureApp();

// Points HOME and the XDG folders at a fresh temporary folder while it lives.
class TempHome {
public:
    TempHome();
    ~TempHome();
    QString path() const { return m_dir.path(); }
    QString documents() const { return path() + "/Documents"; }
    QString downloads() const { return path() + "/Downloads"; }
    QString appData() const { return path() + "/.local/share/app.brivo"; }
    QString workspace() const { return documents() + "/Brivo"; }

private:
    QTemporaryDir m_dir;
    std::map<QByteArray, std::optional<QByteArray>> m_saved;
};

struct Answer {
    bool arrived = false;
    bool synchronous = false; // answered inside invoke(): a contract breach
    int count = 0;
    HostReply reply;
};

// Invokes and runs the event loop until the answer comes (or the time is up).
Answer call(HostService& service, const std::string& command, const Json& args = Json::object(),
    int timeoutMs = 5000);

// Runs the event loop until `done` holds or the time is up.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 5000);

} // namespace brivo::host::test
