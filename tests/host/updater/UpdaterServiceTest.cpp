/*
 * Drives the updater service through its commands against a local HTTPS server, with a temporary
 * folder standing for the installed program. A test sets the served manifest and package, calls
 * "check" to obtain an update's handle, then passes that handle to the download and install
 * commands. Starting an installer and ending the process are replaced by recorders, so a test can
 * inspect both. Answers arrive through the Qt event loop, which is why the helper that invokes a
 * command also runs that loop until something happens.
 */
#include "host/services/UpdaterService.h"

#include "TestHttpsServer.h"
#include "TestUpdateKey.h"
#include "host/config/HostConfig.h"
#include "host/services/UpdateManifest.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QNetworkProxy>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

using namespace brivo::host;
using brivo::test::TestHttpsServer;
using brivo::test::TestUpdateKey;

namespace {

// QApplication keeps a reference to argc and uses argv for as long as it lives, so all three
// variables are static rather than local to the call.
void ensureApplication()
{
    // Qt allows one application object per process, and another test may have made it already.
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "test_host";
    static char* argv[] = { name, nullptr };
    new QApplication(argc, argv); // lives until the process ends
}

const QString kManifestPath = "/releases/latest.json";
const QByteArray kOldProgram = "the program as installed\n";

// A file that cannot be opened reads as "<missing>", so a comparison can tell a vanished program
// from an empty one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// GoogleTest builds a new fixture object for each test, so the folder, key and recorded events
// start fresh, while the static server is shared by the suite. Services are made inside the test
// bodies and go before the fixture does, which the callbacks capturing `this` depend on.
class UpdaterServiceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ensureApplication();
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        server = new TestHttpsServer;
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    // Runs what is still queued and counts again, because call() looks only until shortly after
    // the first answer. A duplicate from a later step would otherwise go unnoticed.
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        for (const auto& replies : allReplies)
            EXPECT_LE(replies->size(), 1u) << "answered more than once";
    }
    // Shared with the reply callbacks, so a vector stays alive after the call() that made it has
    // returned.
    std::vector<std::shared_ptr<std::vector<HostReply>>> allReplies;

    // Stops the test at once if the server did not start or the folder could not be made. The
    // routes are cleared because the server outlives each test, and the program file is written
    // anew with known content.
    void SetUp() override
    {
        ASSERT_TRUE(server->error().isEmpty()) << server->error().toStdString();
        server->clearRoutes();
        ASSERT_TRUE(folder.isValid());
        QFile file(programPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kOldProgram);
        file.close();
        // Sets explicit permissions, including the executable bits, so the replacement test has
        // something definite to find preserved on the new file.
        file.setPermissions(
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
        ASSERT_TRUE(QDir(folder.path()).mkdir("installer"));
    }

    QString programPath() const { return folder.filePath("brivo"); }
    QString installerFolder() const { return folder.filePath("installer"); }

    // The configured public key comes from the same `key` that signs the packages, so a signature
    // by `key` is accepted and one by another key is not.
    AppContext context() const
    {
        AppContext context;
        context.config.updater.endpoints = { server->url(kManifestPath).toStdString() };
        context.config.updater.pubkey = key.pubkeySetting();
        return context;
    }

    // Gives the service a test platform, the temporary paths and the test authority's certificate.
    // The defaults here replace the program file in place; a test sets runsInstaller to take the
    // other path, where the package is written to the installer folder and started.
    UpdaterService::Options options()
    {
        UpdaterService::Options options;
        options.target = "test-x86_64";
        options.installTarget = programPath();
        options.runsInstaller = false;
        options.installerFolder = installerFolder();
        options.extraCaCertificates = { server->caCertificate() };
        // Records the start instead of running anything and reports success. The file is read at
        // this very moment, so startedContent shows what an installer would have contained when
        // launched, even if the file is removed later.
        options.startDetached = [this](const QString& program, const QStringList& arguments) {
            started.push_back(program);
            startedArguments = arguments;
            startedContent = readFile(program);
            return true;
        };
        // Returns to the service, unlike a real exit, so the test goes on and can check the code.
        options.exitProcess = [this](int code) { exitCodes.push_back(code); };
        return options;
    }

    std::unique_ptr<UpdaterService> makeService(UpdaterService::Options opts)
    {
        auto service = std::make_unique<UpdaterService>(context(), std::move(opts));
        // Keeps the events in order of arrival together with their channel, so tests can check
        // both the sequence and the addressee.
        service->setEventSink(
            [this](int channel, const Json& event) { events.emplace_back(channel, event); });
        return service;
    }
    std::unique_ptr<UpdaterService> makeService() { return makeService(options()); }

    // Invokes and waits for the answer, checking it comes once, later and on the GUI thread.
    std::optional<HostReply> call(
        UpdaterService& service, const std::string& command, const Json& args, int timeoutMs = 15000)
    {
        auto replies = std::make_shared<std::vector<HostReply>>();
        // Stays false while invoke() is still on the stack. An answer given from inside it
        // therefore fails the first expectation in the callback, which requires answers to come
        // later through the event loop.
        bool returned = false;
        service.invoke(command, args, [&returned, replies](HostReply reply) {
            EXPECT_TRUE(returned) << "answered inside invoke";
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            replies->push_back(std::move(reply));
        });
        returned = true;
        (void)QTest::qWaitFor([&] { return !replies->empty() || !exitCodes.empty(); }, timeoutMs);
        // Gives a second answer that is already queued the chance to arrive before the count is
        // checked.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_LE(replies->size(), 1u) << "answered more than once";
        // A second answer may still come from a later step; TearDown looks again.
        allReplies.push_back(replies);
        // No answer means that the wait timed out or that the exit recorder ran first. Callers
        // that expect an answer test the optional before using it.
        if (replies->empty())
            return std::nullopt;
        return replies->front();
    }

    void serveManifest(const Json& manifest)
    {
        server->setRoute(kManifestPath, { 200, QByteArray::fromStdString(manifest.dump()) });
    }

    // The "other-arm" entry carries an unusable address and signature, so a service choosing the
    // wrong platform would fail in the tests that go on to install.
    Json manifest(const std::string& version, const std::string& url, const std::string& signature) const
    {
        return { { "version", version }, { "notes", "Faster and friendlier." },
            { "pub_date", "2024-05-01T12:00:00Z" },
            { "platforms",
                { { "other-arm", { { "url", "https://example.invalid/x" }, { "signature", "x" } } },
                    { "test-x86_64", { { "url", url }, { "signature", signature } } } } } };
    }

    // Offers version 0.3.0 whose package is `served`, signed as `signature`; returns the rid.
    int offer(UpdaterService& service, const QByteArray& served, const std::string& signature)
    {
        // Serves the package and a manifest pointing to it, then runs "check". `served` and
        // `signature` are independent, which lets a test offer bytes that the signature does not
        // cover.
        server->setRoute("/download/brivo-0.3.0.exe", { 200, served });
        serveManifest(manifest("0.3.0", server->url("/download/brivo-0.3.0.exe").toStdString(), signature));
        const auto reply = call(service, "check", Json::object());
        EXPECT_TRUE(reply && reply->ok) << (reply ? reply->errorText() : "no answer");
        // Returns -1 without an offer, a value that callers can tell from a real handle with `rid
        // > 0`.
        if (!reply || !reply->ok || !reply->value.is_object())
            return -1;
        return reply->value["rid"].get<int>();
    }

    // Every file in the test folder, the installer folder's prefixed, as "a, installer/b".
    std::string folderEntries() const
    {
        // Hidden files are listed too, so a leftover temporary file with a leading dot would show.
        // Folders are not, so an untouched setup gives exactly "brivo" even though the installer
        // folder exists.
        QStringList all = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        for (const QString& name : QDir(installerFolder()).entryList(QDir::Files | QDir::Hidden))
            all << "installer/" + name;
        return all.join(", ").toStdString();
    }

    static inline TestHttpsServer* server = nullptr;
    QTemporaryDir folder;
    TestUpdateKey key = TestUpdateKey::generate();
    std::vector<std::pair<int, Json>> events;
    std::vector<QString> started;
    QStringList startedArguments;
    QByteArray startedContent;
    std::vector<int> exitCodes;
};

// The running version is 0.2.3. "v0.2.10" is newer because 10 > 3 as numbers, though it sorts
// earlier as text. "0.2.4-beta.1" is newer since its core is already higher, "0.2.3-rc.1" precedes
// the release 0.2.3, and "+build.7" makes no difference.
TEST_F(UpdaterServiceTest, OffersOnlyVersionsNewerThanTheRunningOne)
{
    const struct {
        const char* version;
        bool offered;
    } cases[] = {
        { "0.2.4", true },
        { "0.3.0", true },
        { "1.0.0", true },
        { "v0.2.10", true },
        { "0.2.4-beta.1", true },
        { "0.2.3", false },
        { "0.2.3+build.7", false },
        { "0.2.3-rc.1", false },
        { "0.2.2", false },
        { "0.1.99", false },
        { "0.0.9", false },
    };
    auto service = makeService();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        const Json served = manifest(c.version, "https://updates.example/brivo.bin", "sig");
        serveManifest(served);
        const auto reply = call(*service, "check", Json::object());
        ASSERT_TRUE(reply && reply->ok) << (reply ? reply->errorText() : "no answer");
        // Having nothing newer is a success with a null value, not an error.
        if (!c.offered) {
            EXPECT_TRUE(reply->value.is_null()) << reply->value.dump();
            continue;
        }
        const Json& record = reply->value;
        ASSERT_TRUE(record.is_object()) << record.dump();
        EXPECT_TRUE(record["rid"].is_number_integer());
        EXPECT_EQ(record["currentVersion"], "0.2.3");
        // The version is reported as the manifest wrote it, so "v0.2.10" keeps its "v" although
        // parsing drops it.
        EXPECT_EQ(record["version"], c.version);
        EXPECT_EQ(record["date"], "2024-05-01T12:00:00Z");
        EXPECT_EQ(record["body"], "Faster and friendlier.");
        EXPECT_EQ(record["rawJson"], served);
    }
    // One service ran all the cases, so the 11 hits for 11 cases show that each check fetches the
    // manifest again rather than reusing an earlier one.
    EXPECT_EQ(server->hits(kManifestPath), int(std::size(cases)));
}

// Each case breaks one thing in an otherwise good manifest, so the error text can be tied to that
// fault. The dates include well-formed ones that cannot exist, such as 30 February and hour 25,
// and one that lacks its time.
TEST_F(UpdaterServiceTest, RefusesMalformedManifestsWithTheirErrorTexts)
{
    const Json good = manifest("0.3.0", "https://updates.example/brivo.bin", "sig");
    // Works on a copy, so `good` stays intact for the next case.
    auto without = [&](const std::string& key) {
        Json m = good;
        m["platforms"]["test-x86_64"].erase(key);
        return m.dump();
    };
    auto withDate = [&](const std::string& date) {
        Json m = good;
        m["pub_date"] = date;
        return m.dump();
    };
    Json otherPlatformOnly = good;
    otherPlatformOnly["platforms"].erase("test-x86_64");
    Json noVersion = good;
    noVersion.erase("version");

    const struct {
        std::string body;
        std::string error; // exact, or the beginning when it ends in "…"
    } cases[] = {
        { without("url"), "the `url` field was not set on the updater response" },
        { without("signature"), "the `signature` field was not set on the updater response" },
        { withDate("yesterday"), "invalid value for `pub_date`: …" },
        { withDate("2024-02-30T12:00:00Z"), "invalid value for `pub_date`: …" },
        { withDate("2024-05-01T25:00:00Z"), "invalid value for `pub_date`: …" },
        { withDate("2024-05-01"), "invalid value for `pub_date`: …" },
        { "{\"version\": \"0.3.0\", \"platforms\": ", "the updater response is not a JSON object" },
        { "[1, 2]", "the updater response is not a JSON object" },
        { noVersion.dump(), "the `version` field was not set on the updater response" },
        { otherPlatformOnly.dump(), "the platform `test-x86_64` was not found on the updater response" },
    };
    auto service = makeService();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        server->setRoute(kManifestPath, { 200, QByteArray::fromStdString(c.body) });
        const auto reply = call(*service, "check", Json::object());
        ASSERT_TRUE(reply.has_value());
        ASSERT_FALSE(reply->ok) << reply->value.dump();
        const std::string prefix = "…";
        // For "invalid value for `pub_date`: …" the ellipsis is cut off by its size in bytes, and
        // the rest must begin the error. The length check then demands that a reason follows,
        // without fixing its wording.
        if (c.error.ends_with(prefix)) {
            const std::string start = c.error.substr(0, c.error.size() - prefix.size());
            EXPECT_TRUE(reply->errorText().starts_with(start)) << reply->errorText();
            EXPECT_GT(reply->errorText().size(), start.size()) << "no reason given";
        } else {
            EXPECT_EQ(reply->errorText(), c.error);
        }
    }
    // Valid dates of other forms are read.
    for (const char* date : { "2024-05-01T12:00:00.123+02:00", "2024-02-29 23:59:60z" })
        EXPECT_EQ(rfc3339Problem(date), "") << date;
}

// Separates a failed fetch from an empty one: status 404 gives an error naming the endpoint, while
// 204 means that no update is on offer and answers null like an old version does.
TEST_F(UpdaterServiceTest, ServerErrorsAndNoContent)
{
    auto service = makeService();
    server->setRoute(kManifestPath, { 404, "gone" });
    auto reply = call(*service, "check", Json::object());
    ASSERT_TRUE(reply && !reply->ok);
    EXPECT_TRUE(reply->errorText().starts_with("could not fetch the update manifest from https://127.0.0.1:"))
        << reply->errorText();

    server->setRoute(kManifestPath, { 204, {} });
    reply = call(*service, "check", Json::object());
    ASSERT_TRUE(reply && reply->ok);
    EXPECT_TRUE(reply->value.is_null());
}

// The target "test-x86_64" is split for the placeholders into "test" and "x86_64", so the second
// endpoint becomes "/test/x86_64/0.2.3/latest.json". The first has no route, and its single hit
// shows that it was tried before the fallback.
TEST_F(UpdaterServiceTest, FillsEndpointPlaceholdersAndFallsBackToTheNextEndpoint)
{
    AppContext twoEndpoints = context();
    twoEndpoints.config.updater.endpoints = { server->url("/missing.json").toStdString(),
        server->url("/{{target}}/{{arch}}/{{current_version}}/latest.json").toStdString() };
    // Built directly because makeService() would use the fixture's single-endpoint context.
    UpdaterService service(twoEndpoints, options());
    server->setRoute("/test/x86_64/0.2.3/latest.json",
        { 200, QByteArray::fromStdString(manifest("0.2.9", "https://u.example/p", "s").dump()) });
    const auto reply = call(service, "check", Json::object());
    ASSERT_TRUE(reply && reply->ok) << reply->errorText();
    EXPECT_EQ(reply->value["version"], "0.2.9");
    EXPECT_EQ(server->hits("/missing.json"), 1);
}

TEST_F(UpdaterServiceTest, CorrectlySignedPackageReplacesTheProgramAtomically)
{
    // 16 bytes repeated 20000 times make 320000 bytes, the total that the progress events must add
    // up to.
    const QByteArray package = QByteArray("the new program\n").repeated(20000);
    auto service = makeService();
    const int rid = offer(*service, package, key.signatureSetting(package));
    ASSERT_GT(rid, 0);
    // Read before the install, so the comparison is with what the old file really had on this
    // platform.
    const auto permissions = QFile::permissions(programPath());

    // The channel is given in its string form here, "__CHANNEL__:7"; the installer test passes a
    // plain number.
    const auto reply
        = call(*service, "download_and_install", { { "rid", rid }, { "onEvent", "__CHANNEL__:7" } });
    ASSERT_TRUE(reply && reply->ok) << (reply ? reply->errorText() : "no answer");
    EXPECT_TRUE(reply->value.is_null());
    EXPECT_EQ(readFile(programPath()), package);
    EXPECT_EQ(QFile::permissions(programPath()), permissions);
    EXPECT_EQ(folderEntries(), "brivo") << "no temporary file left beside the program";
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(exitCodes.empty());

    // Progress: Started with the length, chunks adding up to it, Finished last; all on channel 7.
    ASSERT_GE(events.size(), 3u);
    // Adds up the chunk lengths between the first and last event. With at least three events there
    // is at least one Progress between Started and Finished.
    qint64 received = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const auto& [channel, event] = events[i];
        EXPECT_EQ(channel, 7);
        const std::string kind = event["event"];
        if (i == 0) {
            EXPECT_EQ(kind, "Started");
            EXPECT_EQ(event["data"]["contentLength"], package.size());
        } else if (i + 1 == events.size()) {
            EXPECT_EQ(kind, "Finished");
        } else {
            EXPECT_EQ(kind, "Progress");
            received += event["data"]["chunkLength"].get<qint64>();
        }
    }
    EXPECT_EQ(received, package.size());
}

// Covers signing the BLAKE2b digest or the raw bytes, each with the signature text given plainly
// or wrapped in Base64. All four combinations must install.
TEST_F(UpdaterServiceTest, AcceptsBothSignatureAlgorithmsAndTextForms)
{
    const QByteArray package = "program bytes";
    const struct {
        bool prehashed;
        bool base64;
    } cases[] = { { true, true }, { false, true }, { true, false }, { false, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "prehashed " << c.prehashed << " base64 " << c.base64);
        auto service = makeService();
        const std::string text = key.signatureText(package, c.prehashed);
        const int rid = offer(
            *service, package, c.base64 ? QByteArray::fromStdString(text).toBase64().toStdString() : text);
        const auto reply = call(*service, "download_and_install", { { "rid", rid } });
        ASSERT_TRUE(reply && reply->ok) << (reply ? reply->errorText() : "no answer");
        EXPECT_EQ(readFile(programPath()), package);
        // Puts the old program back after each case. Otherwise the next one would find the package
        // already in place and pass even if it installed nothing.
        ASSERT_TRUE(QFile::remove(programPath()));
        QFile file(programPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kOldProgram);
    }
}

// Each case spoils one link between package, signature and key. Every refusal must leave the
// program, the folder and both recorders untouched, whether the update replaces the file or runs
// an installer.
TEST_F(UpdaterServiceTest, RefusesTamperedOrForeignPackagesBeforeWritingOrRunningAnything)
{
    const QByteArray package = QByteArray("the new program\n").repeated(500);
    QByteArray changed = package;
    // Flipping one bit keeps the length at 8000 bytes, so the signature check has to notice it,
    // not a size check.
    changed[1234] = char(changed[1234] ^ 0x01);
    const TestUpdateKey stranger = TestUpdateKey::generate();
    TestUpdateKey sameIdOtherKey = TestUpdateKey::generate();
    // With the id copied the signature passes the comparison of key ids, so the refusal has to
    // come from the signature check itself.
    sameIdOtherKey.keyId = key.keyId;

    QByteArray forgedComment = QByteArray::fromStdString(key.signatureText(package));
    // The package signature still holds after this edit. Only the second signature, which covers
    // the trusted comment, can reveal it.
    forgedComment.replace("timestamp:1700000000", "timestamp:1800000000");
    QList<QByteArray> lines = QByteArray::fromStdString(key.signatureText(package)).split('\n');
    QByteArray keyIdLine = QByteArray::fromBase64(lines[1]);
    // Bytes 0 and 1 are the algorithm letters, so index 2 is the first byte of the key id. The
    // signature bytes stay as they were, and the refusal must name a different key.
    keyIdLine[2] = char(keyIdLine[2] ^ 0x01);
    lines[1] = keyIdLine.toBase64();
    const QByteArray otherKeyId = lines.join('\n');

    const struct {
        const char* name;
        QByteArray served;
        std::string signature;
        std::string reason;
    } cases[] = {
        { "one byte changed", changed, key.signatureSetting(package), "does not match its signature" },
        { "signed by another key", package, stranger.signatureSetting(package), "different key" },
        { "another key under the same id", package, sameIdOtherKey.signatureSetting(package),
            "does not match its signature" },
        { "trusted comment changed", package, forgedComment.toStdString(), "trusted comment" },
        { "key id changed", package, otherKeyId.toStdString(), "different key" },
        { "not a signature", package, "c2lnbmF0dXJl", "signature" },
        { "empty signature", package, "", "signature" },
    };
    // The checks come before the two ways of installing part, so every case is expected to end the
    // same in both.
    for (bool runsInstaller : { false, true }) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (runsInstaller ? " (installer)" : " (program file)"));
            auto opts = options();
            opts.runsInstaller = runsInstaller;
            auto service = makeService(std::move(opts));
            const int rid = offer(*service, c.served, c.signature);
            const auto reply = call(*service, "download_and_install", { { "rid", rid } });
            ASSERT_TRUE(reply.has_value());
            ASSERT_FALSE(reply->ok);
            EXPECT_TRUE(reply->errorText().starts_with("the update was refused: ")) << reply->errorText();
            EXPECT_NE(reply->errorText().find(c.reason), std::string::npos) << reply->errorText();
            EXPECT_EQ(readFile(programPath()), kOldProgram);
            EXPECT_EQ(folderEntries(), "brivo");
            EXPECT_TRUE(started.empty());
            EXPECT_TRUE(exitCodes.empty());
            // A refused download cannot be installed afterwards either.
            const auto install = call(*service, "install", { { "rid", rid } });
            ASSERT_TRUE(install && !install->ok);
            EXPECT_EQ(readFile(programPath()), kOldProgram);
        }
    }
}

// The right key signs the right bytes in every case here, so the signatures hold. What decides is
// whether the version and platform in the signed comment agree with the offer, which stops an old
// release from being passed off as 9.9.9.
TEST_F(UpdaterServiceTest, APackageIsInstalledOnlyAsTheReleaseItsSignatureNames)
{
    // An earlier release, correctly signed, offered as a later version.
    const QByteArray earlier = "the program 0.1.0";
    const struct {
        const char* name;
        std::string comment;
        std::string message;
    } cases[] = {
        { "no version signed", "timestamp:1600000000\tfile:brivo-0.1.0",
            "the package's signed comment does not name its version and platform" },
        { "an older version signed",
            "timestamp:1600000000\tfile:brivo-0.1.0\tversion:0.1.0\tplatform:test-x86_64",
            "the package is signed as version 0.1.0, not the offered 9.9.9" },
        { "another platform signed", "timestamp:1600000000\tversion:9.9.9\tplatform:other-arm",
            "the package is signed for other-arm, not for test-x86_64" },
    };
    for (bool runsInstaller : { false, true }) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (runsInstaller ? " (installer)" : " (program file)"));
            auto opts = options();
            opts.runsInstaller = runsInstaller;
            auto service = makeService(std::move(opts));
            server->setRoute("/download/brivo-9.9.9.exe", { 200, earlier });
            serveManifest(manifest("9.9.9", server->url("/download/brivo-9.9.9.exe").toStdString(),
                key.signatureSetting(earlier, true, c.comment)));
            const auto offered = call(*service, "check", Json::object());
            ASSERT_TRUE(offered && offered->ok && offered->value.is_object());
            const auto reply
                = call(*service, "download_and_install", { { "rid", offered->value["rid"].get<int>() } });
            ASSERT_TRUE(reply && !reply->ok);
            EXPECT_EQ(reply->errorText(), "the update was refused: " + c.message);
            EXPECT_EQ(readFile(programPath()), kOldProgram);
            EXPECT_EQ(folderEntries(), "brivo");
            EXPECT_TRUE(started.empty());
            EXPECT_TRUE(exitCodes.empty());
        }
    }
    // Signed as what is offered, it installs.
    auto service = makeService();
    // The package route set in the loop still stands, so only the manifest has to change: same
    // bytes, now with a comment that matches the offer.
    const std::string comment
        = "timestamp:1600000000\tfile:brivo-9.9.9.exe\tversion:9.9.9\tplatform:test-x86_64";
    serveManifest(manifest("9.9.9", server->url("/download/brivo-9.9.9.exe").toStdString(),
        key.signatureSetting(earlier, true, comment)));
    const auto offered = call(*service, "check", Json::object());
    ASSERT_TRUE(offered && offered->ok && offered->value.is_object());
    const auto reply
        = call(*service, "download_and_install", { { "rid", offered->value["rid"].get<int>() } });
    ASSERT_TRUE(reply && reply->ok) << reply->errorText();
    EXPECT_EQ(readFile(programPath()), earlier);
}

// In installer mode the package goes to the installer folder under the file name from its address
// and is then started. The program file itself is left alone, since replacing it is the
// installer's work.
TEST_F(UpdaterServiceTest, InstallerIsStartedOnlyAfterVerificationThenTheProcessExits)
{
    const QByteArray package = "MZ installer bytes";
    auto opts = options();
    opts.runsInstaller = true;
    auto service = makeService(std::move(opts));
    const int rid = offer(*service, package, key.signatureSetting(package));

    const auto reply = call(*service, "download_and_install", { { "rid", rid }, { "onEvent", 3 } });
    // call() stops waiting because the exit recorder ran, not because an answer came.
    EXPECT_FALSE(reply.has_value()) << "the process ends instead of answering";
    ASSERT_EQ(started.size(), 1u);
    // The service may pass the path with native separators, so they are made uniform before
    // comparing.
    EXPECT_EQ(QDir::fromNativeSeparators(started[0]), installerFolder() + "/brivo-0.3.0.exe");
    EXPECT_TRUE(startedArguments.isEmpty());
    EXPECT_EQ(startedContent, package);
    EXPECT_EQ(exitCodes, std::vector<int> { 0 });
    EXPECT_EQ(readFile(programPath()), kOldProgram);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().second["event"], "Finished");
}

// Splits the combined command into its two steps: "install" must fail before "download" has run,
// and afterwards must use the bytes the download verified instead of fetching again.
TEST_F(UpdaterServiceTest, DownloadThenInstallUsesTheVerifiedBytes)
{
    const QByteArray package = "verified program";
    auto service = makeService();
    const int rid = offer(*service, package, key.signatureSetting(package));

    auto reply = call(*service, "install", { { "rid", rid } });
    ASSERT_TRUE(reply && !reply->ok);
    EXPECT_EQ(reply->errorText(), "the update 0.3.0 has not been downloaded");

    reply = call(*service, "download", { { "rid", rid } });
    ASSERT_TRUE(reply && reply->ok) << reply->errorText();
    EXPECT_EQ(readFile(programPath()), kOldProgram) << "download alone installs nothing";

    // What the server serves now no longer matters.
    server->setRoute("/download/brivo-0.3.0.exe", { 200, "something else" });
    reply = call(*service, "install", { { "rid", rid } });
    ASSERT_TRUE(reply && reply->ok) << reply->errorText();
    EXPECT_EQ(readFile(programPath()), package);
}

// The install runs on a worker and answers through the service: a service that goes first
// must neither answer nor be called back, and leaves the program whole, old or new.
TEST_F(UpdaterServiceTest, AServiceGoneBeforeItsInstallAnswersGivesNoAnswer)
{
    const QByteArray package = QByteArray("installed as the service went\n").repeated(20000);
    auto service = makeService();
    const int rid = offer(*service, package, key.signatureSetting(package));
    const auto downloaded = call(*service, "download", { { "rid", rid } });
    ASSERT_TRUE(downloaded && downloaded->ok) << (downloaded ? downloaded->errorText() : "no answer");

    int answers = 0;
    // Invoked directly, since call() would run the event loop until the answer came and the
    // service could not be destroyed in between.
    service->invoke("install", { { "rid", rid } }, [&answers](HostReply) { ++answers; });
    // Destroys the service while the install may be at any stage: not begun, writing or finished.
    service.reset();
    // Delivers whatever was queued before the service went, so an answer that slipped through
    // would be counted.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, 0);
    const QByteArray program = readFile(programPath());
    // Timing decides which of the two contents is found, so both are right. A partly written file
    // would match neither.
    EXPECT_TRUE(program == kOldProgram || program == package) << program.left(40).toStdString();
}

// The rule holds for both addresses. A plain endpoint is refused by "check"; a plain package
// address in a properly served manifest is still offered and is refused when the download is asked
// for.
TEST_F(UpdaterServiceTest, FetchesNothingButHttps)
{
    {
        AppContext plain = context();
        plain.config.updater.endpoints = { "http://127.0.0.1:1" + kManifestPath.toStdString() };
        UpdaterService service(plain, options());
        const auto reply = call(service, "check", Json::object());
        ASSERT_TRUE(reply && !reply->ok);
        EXPECT_EQ(reply->errorText(),
            "the update endpoint http://127.0.0.1:1/releases/latest.json is not an HTTPS address");
    }
    {
        const QByteArray package = "program";
        auto service = makeService();
        serveManifest(manifest("0.3.0", "http://127.0.0.1/brivo.bin", key.signatureSetting(package)));
        const auto offered = call(*service, "check", Json::object());
        ASSERT_TRUE(offered && offered->ok);
        const auto reply = call(*service, "download_and_install", { { "rid", offered->value["rid"] } });
        ASSERT_TRUE(reply && !reply->ok);
        EXPECT_EQ(reply->errorText(),
            "the update package address http://127.0.0.1/brivo.bin is not an HTTPS address");
        // The hit count shows that the refusal came without a package request to this server.
        EXPECT_EQ(server->totalHits(), 1) << "only the manifest was fetched";
        EXPECT_EQ(readFile(programPath()), kOldProgram);
    }
}

// Without the test authority's certificate the server's own certificate leads to no known
// authority, so the connection fails. The manifest is served as usual, which leaves the missing
// trust as the only reason for the error.
TEST_F(UpdaterServiceTest, RefusesAServerItCannotVerify)
{
    auto opts = options();
    opts.extraCaCertificates.clear();
    auto service = makeService(std::move(opts));
    serveManifest(manifest("0.3.0", "https://127.0.0.1/x", "sig"));
    const auto reply = call(*service, "check", Json::object());
    ASSERT_TRUE(reply && !reply->ok);
    EXPECT_TRUE(reply->errorText().starts_with("could not fetch the update manifest")) << reply->errorText();
}

// Bad input must come back as an error reply, not as silence. A missing handle and one given as
// the string "1" get the same text, so strings are not converted to numbers, while 99 has the
// right type but was never handed out.
TEST_F(UpdaterServiceTest, RejectsUnknownHandlesAndCommands)
{
    auto service = makeService();
    const struct {
        std::string command;
        Json args;
        std::string error;
    } cases[] = {
        { "download_and_install", { { "rid", 99 } }, "no update has the handle 99" },
        { "download_and_install", Json::object(), "invalid args `rid`: expected the handle of an update" },
        { "install", { { "rid", "1" } }, "invalid args `rid`: expected the handle of an update" },
        { "uninstall", Json::object(), "Command uninstall not found" },
    };
    for (const auto& c : cases) {
        const auto reply = call(*service, c.command, c.args);
        ASSERT_TRUE(reply && !reply->ok);
        EXPECT_EQ(reply->errorText(), c.error);
    }
    EXPECT_EQ(readFile(programPath()), kOldProgram);
}

} // namespace
