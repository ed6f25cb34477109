/*
 * Exercises the system information, process, shell, opener and application services without
 * touching the real system. Process exits and starts go to lambdas, and addresses go to a recorder
 * registered with QDesktopServices. The tests can therefore check both the reply and the effect it
 * would have had, including that refused requests had none.
 */
#include "ServiceTestSupport.h"
#include "host/services/AppService.h"
#include "host/services/OpenerService.h"
#include "host/services/OsService.h"
#include "host/services/ProcessService.h"
#include "host/services/ShellService.h"

#include <QDesktopServices>
#include <QUrl>
#include <gtest/gtest.h>

using namespace brivo::host;

namespace {

// QDesktopServices calls its handler by method name through Qt's meta-object system, hence
// Q_OBJECT and Q_INVOKABLE. As the class lives in a source file, the generated moc file is
// included at the end.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QStringList opened;
    Q_INVOKABLE void open(const QUrl& url) { opened << url.toString(); }
};

// Catches what would go to the system's handlers while it lives.
struct UrlCatcher {
    // The registered handlers point at this member. The destructor body unregisters them before
    // the member is destroyed, so no handler is left pointing at a dead object.
    UrlRecorder recorder;
    UrlCatcher()
    {
        // The file scheme is caught although the tests expect it to be refused: a file address let
        // through by mistake would show up in the recorded list. The destructor must name the same
        // schemes.
        for (const char* scheme : { "http", "https", "mailto", "tel", "file" })
            QDesktopServices::setUrlHandler(scheme, &recorder, "open");
    }
    ~UrlCatcher()
    {
        for (const char* scheme : { "http", "https", "mailto", "tel", "file" })
            QDesktopServices::unsetUrlHandler(scheme);
    }
};

TEST(SystemServices, OsInformation)
{
    test::ensureApp();
    OsService os;
    const Json platform = test::call(os, "platform").reply.value;
#ifdef Q_OS_LINUX
    EXPECT_EQ(platform, "linux");
    EXPECT_EQ(test::call(os, "family").reply.value, "unix");
    EXPECT_EQ(test::call(os, "exe_extension").reply.value, "");
#endif
    // os_type and platform have to agree on every system, so this check stands outside the Linux
    // block.
    EXPECT_EQ(test::call(os, "os_type").reply.value, platform);
    EXPECT_FALSE(test::call(os, "version").reply.value.get<std::string>().empty());
    EXPECT_FALSE(test::call(os, "arch").reply.value.get<std::string>().empty());
    EXPECT_EQ(hostOsInfo().toJson()["platform"], platform);
    // The host name is not handed out; the command must fail.
    EXPECT_FALSE(test::call(os, "hostname").reply.ok);
}

TEST(SystemServices, ProcessExitAndRestartThroughTheSeam)
{
    test::ensureApp();
    std::vector<int> exits;
    int starts = 0;
    bool startWorks = true;
    // The first function receives the exit code; the second reports whether a new instance could
    // be started. Both capture local variables, so the test can switch startWorks between calls.
    ProcessService process({ [&](int code) { exits.push_back(code); },
        [&] {
            ++starts;
            return startWorks;
        } });
    EXPECT_TRUE(test::call(process, "exit", { { "code", 3 } }).reply.ok);
    EXPECT_EQ(exits, std::vector<int> { 3 });
    EXPECT_TRUE(test::call(process, "exit", Json::object()).reply.ok);
    // Without a code the exit uses 0, which is added after the earlier 3.
    EXPECT_EQ(exits, (std::vector<int> { 3, 0 }));

    EXPECT_TRUE(test::call(process, "restart").reply.ok);
    EXPECT_EQ(starts, 1);
    // A successful restart starts the program once and then exits with code 0.
    EXPECT_EQ(exits, (std::vector<int> { 3, 0, 0 }));

    // A program that cannot start again is not ended.
    startWorks = false;
    EXPECT_FALSE(test::call(process, "restart").reply.ok);
    // The failed start added no exit, so the count stays at three.
    EXPECT_EQ(exits.size(), 3u);
}

TEST(SystemServices, ShellOpensOnlyAddressesOfItsRule)
{
    test::ensureApp();
    UrlCatcher catcher;
    ShellService shell;
    struct Case {
        const char* address;
        bool opens;
    } cases[] = {
        { "https://brivo.app/download", true },
        { "http://example.org", true },
        { "mailto:someone@example.org", true },
        { "tel:4912345", true },
        { "tel:+4912345", false }, // "+" is not a word character
        { "https://ab", true },
        { "https://a", false }, // ends right after the first character
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "https:///etc", false },
        { "ftp://example.org", false },
        { "/usr/bin/xterm", false },
        { "", false },
    };
    for (const Case& c : cases) {
        test::Answer answer = test::call(shell, "open", { { "path", c.address } });
        EXPECT_EQ(answer.reply.ok, c.opens) << c.address << ": " << answer.reply.errorText();
    }
    // Comparing the whole list also fixes the order and shows that none of the refused addresses
    // reached a handler, even if its reply was correct.
    EXPECT_EQ(catcher.recorder.opened,
        (QStringList { "https://brivo.app/download", "http://example.org", "mailto:someone@example.org",
            "tel:4912345", "https://ab" }));
    // The address alone would pass; choosing the program to open it with is what gets refused.
    EXPECT_FALSE(test::call(shell, "open", { { "path", "https://x.org" }, { "with", "firefox" } }).reply.ok);
    EXPECT_NE(
        test::call(shell, "execute", { { "program", "sh" } }).reply.errorText().find("plugin:shell|execute"),
        std::string::npos);
}

TEST(SystemServices, OpenerKeepsItsFourScopeEntries)
{
    test::ensureApp();
    UrlCatcher catcher;
    OpenerService opener;
    EXPECT_TRUE(test::call(opener, "open_url", { { "url", "https://example.org/page" } }).reply.ok);
    EXPECT_TRUE(test::call(opener, "open_url", { { "url", "mailto:a@b.c" } }).reply.ok);
    // "file:relative" has no slashes after the scheme, so the refusal must depend on the scheme
    // and not on the "://" form.
    for (const char* refused :
        { "file:///etc/passwd", "file:relative", "ftp://x.org", "smb://server/share" }) {
        test::Answer answer = test::call(opener, "open_url", { { "url", refused } });
        EXPECT_FALSE(answer.reply.ok) << refused;
        // The error repeats the refused address, so the caller can tell which one it was.
        EXPECT_NE(answer.reply.errorText().find(refused), std::string::npos) << answer.reply.errorText();
    }
    // Just the two accepted addresses arrive, in the order they were sent.
    EXPECT_EQ(catcher.recorder.opened, (QStringList { "https://example.org/page", "mailto:a@b.c" }));
    EXPECT_FALSE(test::call(opener, "open_path", { { "path", "/bin/sh" } }).reply.ok);
    EXPECT_FALSE(test::call(opener, "reveal_item_in_dir", { { "path", "/does/not/exist" } }).reply.ok);
}

TEST(SystemServices, ApplicationInformation)
{
    test::ensureApp();
    // Default-constructed, so the values below are the ones the service gives without further
    // setup.
    AppContext context;
    AppService app(context);
    EXPECT_EQ(test::call(app, "name").reply.value, "Brivo");
    EXPECT_EQ(test::call(app, "version").reply.value, "0.2.3");
    EXPECT_EQ(test::call(app, "identifier").reply.value, "app.brivo");
    EXPECT_TRUE(test::call(app, "shell_version").reply.ok);
    EXPECT_FALSE(test::call(app, "set_app_theme").reply.ok);
}

} // namespace

#include "SystemServicesTest.moc"
