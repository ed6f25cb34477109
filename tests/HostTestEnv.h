#pragma once

// A temporary home folder and a host bridge serving every host service, for tests and
// benchmarks that go through the host as the program does.

#include "host/HostBridge.h"
#include "host/config/HostConfig.h"
#include "host/config/PageCapability.h"
#include "host/services/Services.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <memory>
#include <utility>

namespace brivo::testing {

// HOME and the XDG folders point into `home`, which gets its Documents folder.
inline void useTemporaryHome(const QString& home)
{
    const QByteArray h = home.toUtf8();
    qputenv("HOME", h);
    qputenv("XDG_CONFIG_HOME", h + "/config");
    qputenv("XDG_DATA_HOME", h + "/data");
    qputenv("XDG_CACHE_HOME", h + "/cache");
    qputenv("XDG_DOCUMENTS_DIR", h + "/Documents");
    QDir(home).mkpath("Documents");
}

// Every host service on `bridge`, with the page's own permission check.
inline void serveHost(host::HostBridge& bridge, QWidget* window, host::ServiceOptions options = {})
{
    auto capability = std::make_shared<host::PageCapability>();
    bridge.setPermissionCheck([capability](const std::string& label, const std::string& fullName) {
        return capability->checkCommand(label, fullName);
    });
    host::AppContext context;
    context.capability = capability;
    host::registerHostServices(bridge, context, window, std::move(options));
}

// Options for a test: quitting or restarting never ends the test process.
inline host::ServiceOptions stayingOptions()
{
    host::ServiceOptions options;
    options.exit = [](int) {};
    options.startAgain = [] { return false; };
    return options;
}

} // namespace brivo::testing
