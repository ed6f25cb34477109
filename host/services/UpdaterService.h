#pragma once

// "plugin:updater|…": asks the update server for a newer version and installs it once its
// signature has been checked against the configured public key.
//
// Commands (answers always arrive later, on the GUI thread):
//   check                -> null, or {rid, currentVersion, version, date, body, rawJson}
//   download             {rid, onEvent?} downloads and verifies; the verified bytes stay with rid
//   install              {rid} installs the bytes "download" verified
//   download_and_install {rid, onEvent?} both in one call
// Installing replaces the program file atomically and answers null, or, where the package is an
// installer (Windows), starts it and ends the process with exit code 0 without answering.

#include "host/HostBridge.h"

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>

namespace brivo::host {

struct AppContext;

class UpdaterService : public HostService {
public:
    // Seams for tests and platform differences; the defaults are those of the running program.
    struct Options {
        std::string target; // manifest platform key; empty = currentUpdateTarget()
        QString installTarget; // file an update replaces; empty = the running program
        bool runsInstaller; // package is an installer to start (Windows) rather than the program
        QString installerFolder; // where a verified installer is written; empty = a new temporary folder
        QList<QSslCertificate> extraCaCertificates; // roots trusted besides the system's
        std::function<bool(const QString& program, const QStringList& arguments)> startDetached;
        std::function<void(int code)> exitProcess;
        int transferTimeoutMs = 30000; // a transfer that stalls this long fails

        Options();
    };

    explicit UpdaterService(const AppContext& context);
    UpdaterService(const AppContext& context, Options options);
    ~UpdaterService() override;

    std::string name() const override { return "updater"; }
    void invoke(const std::string& command, const Json& args, Responder respond) override;

    // Delivers download progress to the channel a call named in `onEvent` (a channel id, or
    // the text "__CHANNEL__:<id>"), in order, on the GUI thread:
    //   {"event":"Started","data":{"contentLength":<bytes or null>}}
    //   {"event":"Progress","data":{"chunkLength":<bytes>}}   (repeated)
    //   {"event":"Finished"}
    // The owner of the bridge sets it to its channel registry; unset, events are dropped.
    using EventSink = std::function<void(int channel, const Json& event)>;
    void setEventSink(EventSink sink);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace brivo::host
