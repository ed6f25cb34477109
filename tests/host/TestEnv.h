#pragma once

#include "host/HostBridge.h"

#include <QString>
#include <string>

namespace brivo::host::hosttest {

// Points HOME and the XDG folders at `home` (created when missing).
void setHome(const QString& home);

// The one QApplication of a test process, created on first use after HOME and the
// XDG folders were pointed at a temporary folder; named like the real program.
void ensureApp();
QString testHome();

// Invokes through the bridge and runs the event loop until the answer arrives.
HostReply call(HostBridge& bridge, const std::string& name, const Json& args = Json::object(),
    const std::string& window = "main");

} // namespace brivo::host::hosttest
