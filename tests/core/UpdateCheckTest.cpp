/*
 * Runs checkForUpdates against a host bridge with scripted services and compares the order of the
 * steps: check, install, ask, save and restart. UpdateHost owns the list of calls and the table of
 * answers, and its services refer to both, so a test fills in answers under "service|command" and
 * then calls run, which waits for the outcome. Saving is a callback rather than a service, but it
 * is noted in the same list, so its place among the host calls can be checked.
 */
#include "app/core/UpdateCheck.h"

#include "CoreTestEnv.h"
#include "host/services/Channels.h"

#include <QTimer>
#include <gtest/gtest.h>

using namespace brivo::app;
using brivo::host::HostReply;
using brivo::host::HostService;
using brivo::host::Responder;

namespace {

// Host services that answer as told and record what they were asked.
class ScriptedService : public HostService {
public:
    ScriptedService(
        std::string name, std::vector<std::string>& calls, std::map<std::string, HostReply>& answers)
        : m_name(std::move(name))
        , m_calls(calls)
        , m_answers(answers)
    { }
    std::string name() const override { return m_name; }
    void invoke(const std::string& command, const Json& args, Responder respond) override
    {
        const std::string full = m_name + "|" + command;
        m_calls.push_back(full);
        lastArgs[full] = args;
        auto it = m_answers.find(full);
        // A command without a scripted answer succeeds with null. For "updater|check" that means
        // there is no update, for the install it is plain success.
        HostReply reply = it == m_answers.end() ? HostReply::resolve(nullptr) : it->second;
        // The answer leaves from the event loop after invoke has returned, so the code under test
        // cannot count on getting it within the call.
        QTimer::singleShot(0, [respond, reply] { respond(reply); });
    }
    // Static because the bridge owns the services and the tests hold no pointer to them. It is
    // shared by all hosts and is not cleared between tests, so an entry is only meaningful after
    // the command has been called in the current case.
    static inline std::map<std::string, Json> lastArgs;

private:
    std::string m_name;
    std::vector<std::string>& m_calls;
    std::map<std::string, HostReply>& m_answers;
};

struct UpdateHost {
    brivo::host::HostBridge bridge;
    std::vector<std::string> calls;
    std::map<std::string, HostReply> answers;
    int saves = 0;
    bool saveFails = false;

    UpdateHost()
    {
        coretest::ensureApp();
        for (const char* name : { "updater", "dialog", "process" })
            bridge.registerService(std::make_unique<ScriptedService>(name, calls, answers));
        // An empty text raises no objection, so every command reaches its service.
        bridge.setPermissionCheck([](const std::string&, const std::string&) { return std::string(); });
    }

    Outcome run(const std::string& platform)
    {
        std::optional<Outcome> result;
        checkForUpdates(
            bridge, platform,
            [this](Done done) {
                ++saves;
                // Noted before the answer is given, so a failed save appears in the list as well.
                calls.push_back("save");
                done(saveFails ? Outcome::reject("disk full") : Outcome::resolve());
            },
            [&](Outcome o) { result = o; });
        coretest::waitFor([&] { return result.has_value(); });
        // If the wait ends without an outcome, the test gets a rejection instead of reading an
        // empty optional.
        return result.value_or(Outcome::reject("no end"));
    }
};

// The rid of 7 is what the install command must be given back later.
const Json update = { { "rid", 7 }, { "currentVersion", "0.2.3" }, { "version", "0.3.0" },
    { "date", "2026-12-01" }, { "body", "notes" }, { "rawJson", Json::object() } };

} // namespace

TEST(UpdateCheckTest, NoUpdateShowsNothing)
{
    UpdateHost host;
    coretest::LogCapture log;
    // No answers are scripted, so the check yields null. The outcome says whether a restart
    // follows, hence false.
    EXPECT_EQ(host.run("linux").get(), false);
    EXPECT_EQ(host.calls, std::vector<std::string> { "updater|check" });
    EXPECT_TRUE(log.lines.empty());
}

TEST(UpdateCheckTest, AnUpdateAsksAndRestartsAfterSaving)
{
    struct Case {
        const char* platform;
        bool restart;
        std::vector<std::string> calls;
    };
    // Choosing "Later" on linux ends without a save, since nothing is about to close. In the win32
    // case the scripted install returns, so the question is still asked after it.
    const Case cases[] = {
        { "linux", false, { "updater|check", "updater|download_and_install", "dialog|confirm" } },
        { "linux", true,
            { "updater|check", "updater|download_and_install", "dialog|confirm", "save",
                "process|restart" } },
        // The installer ends the process inside the call there, so the save comes first.
        { "win32", false, { "updater|check", "save", "updater|download_and_install", "dialog|confirm" } },
    };
    for (const Case& c : cases) {
        // A new host for each case, so the list of calls starts empty.
        UpdateHost host;
        host.answers["updater|check"] = HostReply::resolve(update);
        host.answers["dialog|confirm"] = HostReply::resolve(c.restart);
        EXPECT_EQ(host.run(c.platform).get(), c.restart);
        EXPECT_EQ(host.calls, c.calls) << c.platform << c.restart;
        const Json& dialog = ScriptedService::lastArgs["dialog|confirm"];
        EXPECT_EQ(dialog["title"], "0.3.0");
        EXPECT_EQ(dialog["message"], "A new version has been downloaded. Restart to apply the update?");
        EXPECT_EQ(dialog["okButtonLabel"], "Restart");
        EXPECT_EQ(dialog["cancelButtonLabel"], "Later");
        EXPECT_EQ(ScriptedService::lastArgs["updater|download_and_install"]["rid"], 7);
    }
}

TEST(UpdateCheckTest, FailuresAreLoggedAndNothingRestartsWithoutASave)
{
    {
        UpdateHost host;
        host.answers["updater|check"] = HostReply::reject("signature does not match");
        coretest::LogCapture log;
        // A failed step ends in a normal outcome of false, not in a rejection. The reason is found
        // only in the log.
        EXPECT_EQ(host.run("linux").get(), false);
        EXPECT_TRUE(log.contains("signature does not match"));
    }
    {
        UpdateHost host;
        host.answers["updater|check"] = HostReply::resolve(update);
        host.answers["updater|download_and_install"] = HostReply::reject("download failed");
        coretest::LogCapture log;
        EXPECT_EQ(host.run("linux").get(), false);
        // The user is not asked about a restart when there is nothing installed to restart into.
        EXPECT_EQ(host.calls, (std::vector<std::string> { "updater|check", "updater|download_and_install" }));
        EXPECT_TRUE(log.contains("download failed"));
    }
    {
        UpdateHost host;
        host.answers["updater|check"] = HostReply::resolve(update);
        host.answers["dialog|confirm"] = HostReply::resolve(true);
        host.saveFails = true;
        coretest::LogCapture log;
        EXPECT_EQ(host.run("linux").get(), false);
        // The save is the last call, which proves that "process|restart" was not reached although
        // the user agreed.
        EXPECT_EQ(host.calls.back(), "save");
        EXPECT_TRUE(log.contains("disk full"));
    }
}
