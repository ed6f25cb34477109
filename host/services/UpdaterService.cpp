/*
 * Looks for updates, downloads them and installs them on command. "check" tries the endpoints in
 * order and files a newer release under a numeric handle; "download" fetches that package and has
 * its signature and signed comment checked; "install" accepts only a handle whose bytes passed.
 * The state lives in Private and is changed on the GUI thread, while signature checks and file
 * writes run on workers with copies or shared buffers. Network replies and worker results come
 * back through callbacks tied to the network object, which lets them be dropped once the service
 * is destroyed.
 */
#include "host/services/UpdaterService.h"

#include "host/config/HostConfig.h"
#include "host/services/ServiceSupport.h"
#include "host/services/UpdateManifest.h"
#include "host/services/UpdateSignature.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>

namespace brivo::host {

namespace {

// Marks a transfer that nobody watches; emitEvent drops events for it. Manifest fetches use it, as
// do downloads without a usable "onEvent".
constexpr int kNoChannel = -1;

// The outcome of one transfer. `body` is filled only when `error` is empty.
struct Fetched {
    QByteArray body;
    // The HTTP status, or 0 when no response arrived.
    int status = 0;
    std::string error; // empty on success
};

// A release that "check" has offered, kept under its handle for the later commands.
struct Update {
    std::string version;
    UpdatePlatform platform;
    std::optional<QByteArray> verified; // set once "download" checked the signature
};

// Accepts the channel as an integer or as text, so "__CHANNEL__:7" gives 7. Anything else gives
// nullopt, and the download then runs without events.
std::optional<int> channelOf(const Json& args)
{
    const auto it = args.find("onEvent");
    if (it == args.end())
        return std::nullopt;
    if (it->is_number_integer())
        return it->get<int>();
    if (it->is_string()) {
        // Nine digits at most keep the number within an int: 999999999 is below 2147483647.
        static const QRegularExpression pattern("^__CHANNEL__:(\\d{1,9})$");
        const auto match = pattern.match(QString::fromStdString(it->get<std::string>()));
        if (match.hasMatch())
            return match.captured(1).toInt();
    }
    return std::nullopt;
}

// Keeps an installer's file name harmless: no folders, no shell-significant characters.
QString installerFileName(const QUrl& url)
{
    QString name = url.fileName();
    name.replace(QRegularExpression("[^A-Za-z0-9._-]"), "_");
    // Covers an address without a file name and names that start with a dot: "" becomes "update"
    // and ".msi" becomes "update.msi".
    if (name.isEmpty() || name.startsWith('.'))
        name = "update" + name;
    // The ending later decides how the file is started, so a name with neither ending is treated
    // as a program: "update" becomes "update.exe".
    const QString lower = name.toLower();
    if (!lower.endsWith(".exe") && !lower.endsWith(".msi"))
        name += ".exe";
    return name;
}

// QSaveFile writes to a temporary file and puts it in place on commit. After any failure before
// that the old file is still there unchanged, which matters when `path` is the running program.
void writeAtomically(const QString& path, const QByteArray& data, QFileDevice::Permissions permissions)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(
            "cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
    // Set before the commit, so the file already has its permissions when it appears under its
    // final name.
    file.setPermissions(permissions);
    if (file.write(data) != data.size() || !file.commit())
        throw std::runtime_error(
            "cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
}

} // namespace

// Sets the defaults for the platform. Starting a program and ending the process are held as
// callables, so a caller that passes its own Options can replace them.
UpdaterService::Options::Options()
#ifdef Q_OS_WIN
    : runsInstaller(true)
#else
    : runsInstaller(false)
#endif
    , startDetached([](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    })
    , exitProcess([](int code) { QCoreApplication::exit(code); })
{ }

// The state and the steps of the updater. Member order matters, because members are destroyed in
// reverse order of declaration.
struct UpdaterService::Private {
    std::vector<std::string> endpoints;
    // Kept as text and parsed only when a package is verified, so a malformed key shows up as a
    // refused download and not at construction.
    std::string pubkey;
    std::string currentVersionText;
    // Empty when the running version is not a semantic version; answer() then reports an error
    // instead of comparing.
    std::optional<UpdateVersion> currentVersion;
    Options options;
    EventSink eventSink;
    // Also serves as the context object for queued calls and worker results, so its lifetime
    // decides whether they still run.
    std::unique_ptr<QNetworkAccessManager> network = std::make_unique<QNetworkAccessManager>();
    // Entries are added by answer() and not removed, so a handle stays valid until the service is
    // destroyed, even across a long download.
    std::map<int, Update> updates;
    int nextRid = 1;
    // After the network, so that it goes first: it waits for the work it runs, and the
    // answers it leaves find the network gone and are dropped.
    ServiceWorker workers { unsigned(std::max(1, QThread::idealThreadCount())) };

    ~Private()
    {
        // Late replies must not call back into a half-destroyed service.
        for (auto* reply : network->findChildren<QNetworkReply*>()) {
            // abort() makes a reply emit finished, so the handlers must be disconnected first.
            // Otherwise they would run `done` during destruction, and with it a respond or the
            // next endpoint.
            reply->disconnect();
            reply->abort();
        }
    }

    QObject* guiContext() const { return network.get(); }

    // Queued, so the work runs in a later turn of the event loop, after the caller has returned.
    // If the network object is gone by then, Qt drops the call.
    void later(std::function<void()> work) const
    {
        QMetaObject::invokeMethod(guiContext(), std::move(work), Qt::QueuedConnection);
    }

    void rejectLater(const Responder& respond, const std::string& error) const
    {
        later([respond, error] { respond(HostReply::reject(error)); });
    }

    // Blocking work off the GUI thread, on copies of what it needs; `done` runs back on it,
    // unless the service has gone.
    template <typename Work, typename Done> void inPool(Work work, Done done)
    {
        // `done` receives an empty text on success and the error text otherwise. The QPointer
        // turns null when the network object is destroyed, and the result is then discarded.
        workers.run(
            [context = QPointer<QObject>(guiContext()), done = std::move(done)](HostReply reply) {
                if (context)
                    done(reply.ok ? std::string() : reply.errorText());
            },
            [work = std::move(work)]() mutable {
                work();
                return Json();
            });
    }

    void emitEvent(int channel, Json event) const
    {
        if (channel != kNoChannel && eventSink)
            eventSink(channel, event);
    }

    // Fills the placeholders of an endpoint. For the target "linux-x86_64" and version 1.2.0,
    // "{{target}}/{{arch}}/{{current_version}}" becomes "linux/x86_64/1.2.0".
    std::string endpointAddress(const std::string& pattern) const
    {
        const std::string target = options.target;
        // Only the first dash separates the two parts. Without one the whole target stands for the
        // system and the architecture is empty.
        const auto dash = target.find('-');
        QString address = QString::fromStdString(pattern);
        address.replace("{{current_version}}", QString::fromStdString(currentVersionText));
        address.replace("{{target}}", QString::fromStdString(target.substr(0, dash)));
        address.replace(
            "{{arch}}", QString::fromStdString(dash == std::string::npos ? "" : target.substr(dash + 1)));
        return address.toStdString();
    }

    // Only HTTPS is fetched, redirects included; certificates are always verified.
    void fetch(const QUrl& url, const QByteArray& accept, int channel, std::function<void(Fetched)> done)
    {
        if (!QSslSocket::supportsSsl()) {
            // Reported through the event loop, so that `done` runs after fetch has returned, just
            // as it does for a real transfer.
            later([done, url] {
                done({ {}, 0,
                    url.toString().toStdString()
                        + ": no TLS support (Qt's OpenSSL backend or the OpenSSL library is missing)" });
            });
            return;
        }
        QNetworkRequest request(url);
        // This policy follows redirects but not from HTTPS to HTTP. It protects only requests that
        // start as HTTPS, so both callers check the scheme before they call.
        request.setAttribute(
            QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setTransferTimeout(options.transferTimeoutMs);
        request.setRawHeader("Accept", accept);
        request.setHeader(
            QNetworkRequest::UserAgentHeader, "Brivo/" + QByteArray::fromStdString(currentVersionText));
        // The extra certificates are added to the default configuration, so the usual authorities
        // stay in force.
        if (!options.extraCaCertificates.isEmpty()) {
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            tls.addCaCertificates(options.extraCaCertificates);
            request.setSslConfiguration(tls);
        }
        QNetworkReply* reply = network->get(request);
        // Shared by the two handlers below, which outlive this call; the last one to go frees the
        // buffer.
        auto body = std::make_shared<QByteArray>();
        auto started = std::make_shared<bool>(false);
        // Sends "Started" once at most, with a null contentLength when the server did not state
        // the length. It waits for the first data because the headers are known by then.
        auto start = [this, reply, channel, started] {
            if (*started)
                return;
            *started = true;
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            emitEvent(channel,
                { { "event", "Started" },
                    { "data",
                        { { "contentLength", length.isValid() ? Json(length.toLongLong()) : Json() } } } });
        };
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [this, reply, body, channel, start] {
            const QByteArray chunk = reply->readAll();
            if (chunk.isEmpty())
                return;
            start();
            body->append(chunk);
            emitEvent(channel, { { "event", "Progress" }, { "data", { { "chunkLength", chunk.size() } } } });
        });
        // This signal comes after failures as well as after success, so `done` is called from here
        // in both cases.
        QObject::connect(
            reply, &QNetworkReply::finished, reply, [this, reply, body, channel, start, done, url] {
                // The reply is the sender of the signal being handled, so it must not be deleted
                // directly here.
                reply->deleteLater();
                Fetched result;
                result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                // A failed transfer sends no "Finished", though "Started" and "Progress" may
                // already have gone out. The bytes received so far are dropped.
                if (reply->error() != QNetworkReply::NoError) {
                    result.error = url.toString().toStdString() + ": " + reply->errorString().toStdString();
                } else if (reply->url().scheme() != "https") {
                    result.error = url.toString().toStdString() + ": redirected to a non-HTTPS address";
                } else {
                    // An empty body triggers no data handling above, so this call makes sure that
                    // "Started" still comes before "Finished".
                    start();
                    body->append(reply->readAll());
                    result.body = std::move(*body);
                    // "Finished" only says that the bytes have arrived. The signature is checked
                    // after it, so the command can still fail.
                    emitEvent(channel, { { "event", "Finished" } });
                }
                done(std::move(result));
            });
    }

    // The text passed here is what the caller sees when the list of endpoints is empty, since no
    // attempt replaces it.
    void check(Responder respond)
    {
        checkEndpoint(0, "the updater has no endpoint configured", std::move(respond));
    }

    // Tries the endpoint at `index` and calls itself with the next index on failure. `lastError`
    // carries the latest reason, so after two failed endpoints the caller sees the second one's.
    void checkEndpoint(std::size_t index, std::string lastError, Responder respond)
    {
        if (index >= endpoints.size()) {
            rejectLater(respond, lastError);
            return;
        }
        const QUrl url(QString::fromStdString(endpointAddress(endpoints[index])), QUrl::StrictMode);
        if (!url.isValid() || url.scheme() != "https") {
            checkEndpoint(index + 1, "the update endpoint " + endpoints[index] + " is not an HTTPS address",
                std::move(respond));
            return;
        }
        fetch(url, "application/json", kNoChannel, [this, index, respond](Fetched fetched) {
            if (!fetched.error.empty()) {
                checkEndpoint(
                    index + 1, "could not fetch the update manifest from " + fetched.error, respond);
                return;
            }
            if (fetched.status == 204) { // the server's way of saying "nothing new"
                respond(HostReply::resolve(nullptr));
                return;
            }
            // Errors from parsing and from answer() move on to the next endpoint. A valid manifest
            // without anything newer is not an error: it answers null and ends the search.
            try {
                respond(HostReply::resolve(answer(UpdateManifest::parse(fetched.body.toStdString()))));
            } catch (const std::exception& e) {
                checkEndpoint(index + 1, e.what(), respond);
            }
        });
    }

    Json answer(const UpdateManifest& manifest)
    {
        if (!currentVersion)
            throw std::runtime_error(
                "the running version \"" + currentVersionText + "\" is not a semantic version");
        // Equal precedence counts as nothing new, so 1.2.0+7 is not offered to a running 1.2.0,
        // and neither is an older version.
        if (manifest.version.compare(*currentVersion) <= 0)
            return nullptr;
        // Looked up only after the version test, so a manifest without this platform is an error
        // only when its version is newer.
        const UpdatePlatform& platform = manifest.platform(options.target);
        // Each successful check takes a new handle, even for the same release, so a package
        // downloaded under an earlier handle keeps its own state.
        const int rid = nextRid++;
        updates[rid] = { manifest.versionText, platform, std::nullopt };
        return { { "rid", rid }, { "currentVersion", currentVersionText },
            { "version", manifest.versionText },
            { "date", manifest.pubDate ? Json(*manifest.pubDate) : Json() },
            { "body", manifest.notes ? Json(*manifest.notes) : Json() }, { "rawJson", manifest.raw } };
    }

    // On a null result the rejection is already queued, so the caller must return without
    // answering again. The pointer stays valid when more updates are added, because std::map does
    // not move its elements.
    Update* updateOf(const Json& args, const Responder& respond)
    {
        const auto rid = args.find("rid");
        if (rid == args.end() || !rid->is_number_integer()) {
            rejectLater(respond, "invalid args `rid`: expected the handle of an update");
            return nullptr;
        }
        const auto it = updates.find(rid->get<int>());
        if (it == updates.end()) {
            rejectLater(respond, "no update has the handle " + rid->dump());
            return nullptr;
        }
        return &it->second;
    }

    // Downloads the package and checks its signature; `done` gets the verified bytes or an error.
    void download(int rid, int channel, std::function<void(std::string error, QByteArray verified)> done)
    {
        const Update& update = updates.at(rid);
        const QUrl url(QString::fromStdString(update.platform.url), QUrl::StrictMode);
        if (!url.isValid() || url.scheme() != "https") {
            // Queued like the other early refusals, so that `done` does not run before download
            // has returned.
            later([done, address = update.platform.url] {
                done("the update package address " + address + " is not an HTTPS address", {});
            });
            return;
        }
        // The stored version is text, so it is parsed again for the comparison with the version in
        // the signed comment.
        const std::optional<UpdateVersion> offered = UpdateVersion::parse(update.version);
        if (!offered) {
            later([done, version = update.version] {
                done("the update was refused: version " + version + " cannot be compared", {});
            });
            return;
        }
        // The handler takes copies of the signature and version and looks the update up again by
        // its handle, so it does not depend on the reference above.
        fetch(url, "application/octet-stream", channel,
            [this, rid, done, signature = update.platform.signature, offered = *offered](Fetched fetched) {
                if (!fetched.error.empty()) {
                    done("could not download the update from " + fetched.error, {});
                    return;
                }
                // Held by a shared pointer so that the worker and the completion step use the same
                // buffer without copying the package between them.
                auto data = std::make_shared<QByteArray>(std::move(fetched.body));
                inPool(
                    [data, signature, key = pubkey, offered, platform = options.target] {
                        // The signature comes first because the comment means nothing until it is
                        // verified. The second step then refuses a correctly signed package of
                        // another version or platform.
                        const std::string comment
                            = verifyUpdateSignature(*data, signature, parseUpdatePublicKey(key));
                        checkSignedRelease(comment, offered, platform);
                    },
                    [this, rid, data, done](const std::string& error) {
                        if (!error.empty()) {
                            done("the update was refused: " + error, {});
                            return;
                        }
                        // Set only after both checks have passed. This is the mark that "install"
                        // looks for.
                        updates.at(rid).verified = *data;
                        done({}, *data);
                    });
            });
    }

    // Only ever called with bytes whose signature has been checked.
    void install(const QByteArray& verified, const std::string& packageUrl, Responder respond)
    {
        if (options.runsInstaller) {
            installByInstaller(verified, QUrl(QString::fromStdString(packageUrl)), std::move(respond));
            return;
        }
        // Without a configured target the running program's own file is replaced.
        const QString target = options.installTarget.isEmpty() ? QCoreApplication::applicationFilePath()
                                                               : options.installTarget;
        inPool(
            [target, verified] {
                const QFileInfo info(target);
                if (!info.isFile())
                    throw std::runtime_error("the program file " + target.toStdString() + " was not found");
                // The new file takes over the old one's permissions; without that the program
                // could lose its right to execute.
                writeAtomically(info.absoluteFilePath(), verified, info.permissions());
            },
            [respond](const std::string& error) {
                respond(error.empty() ? HostReply::resolve(nullptr)
                                      : HostReply::reject("could not install the update: " + error));
            });
    }

    void installByInstaller(const QByteArray& verified, const QUrl& url, Responder respond)
    {
        // Written by the worker and read by the completion step, which runs only after the work is
        // done.
        auto path = std::make_shared<QString>();
        inPool(
            [folder = options.installerFolder, name = installerFileName(url), verified, path] {
                QString dir = folder;
                if (dir.isEmpty()) {
                    QTemporaryDir temporary(QDir::tempPath() + "/brivo-update-XXXXXX");
                    if (!temporary.isValid())
                        throw std::runtime_error("cannot create a folder for the installer");
                    // The folder has to outlive this object and the process, since the installer
                    // runs from it after both are gone.
                    temporary.setAutoRemove(false);
                    dir = temporary.path();
                }
                *path = QDir(dir).filePath(name);
                writeAtomically(*path, verified,
                    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            },
            [this, path, respond](const std::string& error) {
                if (!error.empty()) {
                    respond(HostReply::reject("could not install the update: " + error));
                    return;
                }
                // Both the installer and msiexec are handed the path in the platform's own
                // notation.
                const QString native = QDir::toNativeSeparators(*path);
                // An .msi package is not a program, so it is opened through msiexec with "/i";
                // anything else is started directly.
                const bool started = path->endsWith(".msi", Qt::CaseInsensitive)
                    ? options.startDetached("msiexec", { "/i", native })
                    : options.startDetached(native, {});
                if (!started) {
                    respond(HostReply::reject("could not start the installer " + native.toStdString()));
                    return;
                }
                // The installer restarts the program; this process ends and the call never answers.
                options.exitProcess(0);
            });
    }
};

UpdaterService::UpdaterService(const AppContext& context)
    : UpdaterService(context, Options())
{ }

// Endpoints and public key are taken from the updater settings first. Each one falls back to the
// "updater" plugin section on its own when it is empty, so one may come from either place.
UpdaterService::UpdaterService(const AppContext& context, Options options)
    : d(std::make_unique<Private>())
{
    const auto& settings = context.config.updater;
    const Json plugin = context.config.plugins.is_object()
        ? context.config.plugins.value("updater", Json::object())
        : Json::object();
    d->endpoints = settings.endpoints;
    if (d->endpoints.empty() && plugin.contains("endpoints") && plugin["endpoints"].is_array()) {
        // Entries that are not text are skipped, so a faulty one does not disable the others.
        for (const auto& endpoint : plugin["endpoints"])
            if (endpoint.is_string())
                d->endpoints.push_back(endpoint.get<std::string>());
    }
    d->pubkey = settings.pubkey;
    if (d->pubkey.empty() && plugin.contains("pubkey") && plugin["pubkey"].is_string())
        d->pubkey = plugin["pubkey"].get<std::string>();
    d->currentVersionText = context.package.version;
    // A version that cannot be parsed does not stop construction; the error appears when a check
    // compares versions.
    d->currentVersion = UpdateVersion::parse(d->currentVersionText);
    // Filled in before the options are stored, because endpoint placeholders, manifest lookup and
    // the signed platform check all use this one value.
    if (options.target.empty())
        options.target = currentUpdateTarget();
    d->options = std::move(options);
}

// Defined here because destroying the unique_ptr needs the complete Private type.
UpdaterService::~UpdaterService() = default;

// Without a sink, downloads still work and their events are dropped.
void UpdaterService::setEventSink(EventSink sink)
{
    d->eventSink = std::move(sink);
}

// "check" needs no handle and is dealt with first. Unknown commands are refused before the
// arguments are looked at.
void UpdaterService::invoke(const std::string& command, const Json& args, Responder respond)
{
    if (command == "check") {
        d->check(std::move(respond));
        return;
    }
    if (command != "download" && command != "install" && command != "download_and_install") {
        d->rejectLater(respond, "Command " + command + " not found");
        return;
    }
    Update* update = d->updateOf(args, respond);
    if (!update)
        return;
    // updateOf has confirmed that "rid" exists and is an integer. The lookup depends on that,
    // since operator[] on const JSON must not be used with a missing key.
    const int rid = args["rid"].get<int>();
    const int channel = channelOf(args).value_or(kNoChannel);
    if (command == "install") {
        // Only bytes that passed the checks in an earlier download under this handle are
        // installed.
        if (!update->verified) {
            d->rejectLater(respond, "the update " + update->version + " has not been downloaded");
            return;
        }
        d->install(*update->verified, update->platform.url, std::move(respond));
        return;
    }
    // "download" and "download_and_install" share this path and differ only in the last step. The
    // address is copied into the callback, because the installer's file name is derived from it
    // after the transfer.
    d->download(rid, channel,
        [this, command, respond, url = update->platform.url](std::string error, QByteArray verified) {
            if (!error.empty())
                respond(HostReply::reject(error));
            else if (command == "download")
                respond(HostReply::resolve(nullptr));
            else
                d->install(verified, url, respond);
        });
}

} // namespace brivo::host
