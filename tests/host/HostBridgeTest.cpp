/*
 * Drives HostBridge with scripted services and checks how calls are routed, refused, ordered and
 * answered. A name of the form "plugin:service|command" goes through the permission check and on
 * to that service without its prefix, while a plain name goes to the command handler unchecked.
 * Answers are delivered from the event loop, so the tests wait with hosttest::call or qWaitFor
 * before they look at results. BridgeTest registers a recording service "fs" and a check that
 * refuses just its "watch" command; both leave traces the tests compare.
 */
#include "host/HostBridge.h"

#include "TestEnv.h"

#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <optional>

using namespace brivo::host;
using brivo::host::hosttest::call;

namespace {

// Records what reaches it; answers "<command>:<args>" or runs a custom behaviour.
class RecordingService : public HostService {
public:
    // With an empty `behaviour` the service echoes its input; otherwise the behaviour alone
    // decides whether, when and how often to answer.
    explicit RecordingService(
        std::string name, std::function<void(const std::string&, Responder)> behaviour = {})
        : m_name(std::move(name))
        , m_behaviour(std::move(behaviour))
    { }

    std::string name() const override { return m_name; }
    void invoke(const std::string& command, const Json& args, Responder respond) override
    {
        // Noted before anything can throw or drop the responder, so an empty list proves that no
        // command reached the service.
        calls.push_back(command);
        if (m_behaviour)
            m_behaviour(command, std::move(respond));
        else
            respond(HostReply::resolve(command + ":" + args.dump()));
    }

    std::vector<std::string> calls;

private:
    std::string m_name;
    std::function<void(const std::string&, Responder)> m_behaviour;
};

struct BridgeTest : ::testing::Test {
    void SetUp() override
    {
        hosttest::ensureApp();
        auto service = std::make_unique<RecordingService>("fs");
        // The pointer is taken before ownership moves to the bridge and stays valid for as long as
        // the bridge keeps the service.
        fs = service.get();
        bridge.registerService(std::move(service));
        // An empty string permits the call; any other text refuses it and becomes the error the
        // caller sees.
        bridge.setPermissionCheck([this](const std::string& window, const std::string& fullName) {
            checked.push_back(window + " " + fullName);
            return fullName == "plugin:fs|watch" ? "Command " + fullName + " not allowed by ACL"
                                                 : std::string();
        });
    }

    HostBridge bridge;
    RecordingService* fs = nullptr;
    std::vector<std::string> checked;
};

} // namespace

TEST_F(BridgeTest, ServiceCommandReachesItsServiceWithoutPrefix)
{
    const HostReply reply = call(bridge, "plugin:fs|read_text_file", { { "path", "/tmp/a" } });
    ASSERT_TRUE(reply.ok) << reply.errorText();
    // The service sees the bare command, while the permission check below sees the full name with
    // the calling window.
    EXPECT_EQ(reply.value, "read_text_file:{\"path\":\"/tmp/a\"}");
    EXPECT_EQ(checked, std::vector<std::string>({ "main plugin:fs|read_text_file" }));
}

TEST_F(BridgeTest, AnswerNeverArrivesInsideTheCall)
{
    bool answered = false;
    // This handler answers while invoke is still running, which is the case where a direct
    // callback would break the promise.
    bridge.setCommandHandler([](const std::string&, const Json&, Responder respond) {
        respond(HostReply::resolve(1));
        return true;
    });
    bridge.invoke("plugin:fs|exists", Json::object(), [&](HostReply) { answered = true; });
    EXPECT_FALSE(answered);
    EXPECT_TRUE(fs->calls.empty()) << "the service runs from the event loop, not inside invoke";
    bridge.invoke("greet", Json::object(), [&](HostReply) { answered = true; });
    bridge.invoke("nothing", Json::object(), [&](HostReply) { answered = true; });
    EXPECT_FALSE(answered);
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }));
}

TEST_F(BridgeTest, CallsAreAnsweredInTheOrderMade)
{
    bridge.setCommandHandler([](const std::string& name, const Json&, Responder respond) {
        // Returning false without answering leaves it to the bridge to report the command as not
        // found.
        if (name != "plain")
            return false;
        respond(HostReply::resolve("plain"));
        return true;
    });
    std::vector<std::string> order;
    // The list mixes the routes: service commands, handled and unknown plain names, a refused
    // command and an unknown service. If failures were answered by a shorter path than successes,
    // index 2 could overtake index 0.
    const std::vector<std::string> names = { "plugin:fs|a", "plain", "missing", "plugin:fs|b",
        "plugin:fs|watch", "plugin:nope|x", "plain", "plugin:fs|c" };
    for (std::size_t i = 0; i < names.size(); ++i)
        bridge.invoke(
            names[i], Json::object(), [&order, i](HostReply) { order.push_back(std::to_string(i)); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return order.size() == names.size(); }));
    EXPECT_EQ(order, std::vector<std::string>({ "0", "1", "2", "3", "4", "5", "6", "7" }));
}

TEST_F(BridgeTest, PlainNamesGoToTheHandlerUncheckedAndUnknownOnesAreNotFound)
{
    std::vector<std::string> seen;
    bridge.setCommandHandler([&](const std::string& name, const Json& args, Responder respond) {
        seen.push_back(name);
        if (name != "greet")
            return false;
        respond(HostReply::resolve(args));
        return true;
    });
    const HostReply greet = call(bridge, "greet", { { "name", "x" } });
    ASSERT_TRUE(greet.ok);
    EXPECT_EQ(greet.value, Json({ { "name", "x" } }));

    // Wrong case, a near miss, a service command without "plugin:" and the empty name are all
    // plain names, so each reaches the handler and is declined there.
    for (std::string name : { "Greet", "get_system_font", "fs|read_text_file", "" }) {
        const HostReply reply = call(bridge, name);
        EXPECT_FALSE(reply.ok) << name;
        EXPECT_EQ(reply.errorText(), "Command " + name + " not found");
    }
    EXPECT_TRUE(checked.empty()) << "plain names pass no permission check";
    // One call for "greet" and four for the names in the loop.
    EXPECT_EQ(seen.size(), 5u);

    // A bridge without a handler gives the same error as a handler that declines.
    HostBridge noHandler;
    EXPECT_EQ(call(noHandler, "greet").errorText(), "Command greet not found");
}

TEST_F(BridgeTest, RefusedServiceCommandDoesNotRun)
{
    const HostReply reply = call(bridge, "plugin:fs|watch", { { "path", "/" } });
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.errorText(), "Command plugin:fs|watch not allowed by ACL");
    // A refusal that came after the service had run would give the same error text, so the list of
    // calls has to be looked at too.
    EXPECT_TRUE(fs->calls.empty());
}

TEST_F(BridgeTest, PermissionCheckSeesTheCallingWindow)
{
    bridge.setPermissionCheck([](const std::string& window, const std::string& fullName) {
        return window == "main" ? std::string() : "Command " + fullName + " not allowed by ACL";
    });
    EXPECT_TRUE(call(bridge, "plugin:fs|exists", Json::object(), "main").ok);
    EXPECT_EQ(call(bridge, "plugin:fs|exists", Json::object(), "other").errorText(),
        "Command plugin:fs|exists not allowed by ACL");
    // Two calls were made, but just the one from "main" got through.
    EXPECT_EQ(fs->calls, std::vector<std::string>({ "exists" }));
}

// A bridge refuses service commands by default: forgetting setPermissionCheck closes the services
// and does not open them.
TEST_F(BridgeTest, WithoutAPermissionCheckEveryServiceCommandIsRefused)
{
    HostBridge unchecked;
    auto service = std::make_unique<RecordingService>("fs");
    RecordingService* raw = service.get();
    unchecked.registerService(std::move(service));
    EXPECT_EQ(call(unchecked, "plugin:fs|exists").errorText(), "Command plugin:fs|exists not allowed by ACL");
    EXPECT_TRUE(raw->calls.empty());
}

TEST_F(BridgeTest, UnknownServiceAndMalformedNamesFailClearly)
{
    const HostReply unknown = call(bridge, "plugin:tray|new");
    EXPECT_FALSE(unknown.ok);
    EXPECT_EQ(unknown.errorText(), "Service tray not found (command plugin:tray|new)");

    // In turn: no separator, no service name, no command, and neither of the two. The error must
    // quote the full name as it was given.
    for (std::string name : { "plugin:fs", "plugin:|exists", "plugin:fs|", "plugin:" }) {
        const HostReply reply = call(bridge, name);
        EXPECT_FALSE(reply.ok) << name;
        EXPECT_NE(reply.errorText().find(name), std::string::npos) << reply.errorText();
    }
    EXPECT_TRUE(fs->calls.empty());
}

TEST_F(BridgeTest, EachCallGetsExactlyOneAnswer)
{
    bridge.registerService(
        std::make_unique<RecordingService>("odd", [](const std::string& command, Responder respond) {
            // "twice" answers twice, "throws" leaves by an exception, and "silent" returns with
            // its responder unused. The bridge has to make one answer out of each.
            if (command == "twice") {
                respond(HostReply::resolve(1));
                respond(HostReply::resolve(2));
            } else if (command == "throws") {
                throw std::runtime_error("disk on fire");
            }
            // "silent" drops its responder without answering
        }));

    int answers = 0;
    Json last;
    bridge.invoke("plugin:odd|twice", Json::object(), [&](HostReply r) {
        ++answers;
        last = r.value;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers > 0; }));
    // A second answer would be queued behind the first one.
    QCoreApplication::sendPostedEvents();
    // Lets a second answer, if one was queued, arrive before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(last, 1);

    // The text of the exception becomes the error of the call.
    EXPECT_EQ(call(bridge, "plugin:odd|throws").errorText(), "disk on fire");
    // When the responder goes away unused, the bridge answers in its place, so a caller is not
    // left waiting.
    EXPECT_EQ(call(bridge, "plugin:odd|silent").errorText(), "Command plugin:odd|silent gave no answer");
    // Answers arrive in order: the later calls' answers came after any second one.
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(last, 1);
}

TEST_F(BridgeTest, AnswerFromAWorkerThreadArrivesOnTheGuiThread)
{
    bridge.registerService(
        std::make_unique<RecordingService>("pool", [](const std::string&, Responder respond) {
            // The responder is captured by value because the service's invoke returns before the
            // pool thread runs.
            QThreadPool::globalInstance()->start([respond] { respond(HostReply::resolve("done")); });
        }));
    QThread* answeredOn = nullptr;
    std::optional<HostReply> reply;
    bridge.invoke("plugin:pool|work", Json::object(), [&](HostReply r) {
        answeredOn = QThread::currentThread();
        reply = r;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply.has_value(); }));
    // The bridge was created on the GUI thread, so its thread is where the callback must run, even
    // though the answer was given on a pool thread.
    EXPECT_EQ(answeredOn, bridge.thread());
    EXPECT_EQ(reply->value, "done");
}

TEST(BridgeRegistry, KeepsRegistrationOrderAndRefusesDuplicates)
{
    HostBridge bridge;
    for (std::string name : { "b", "a", "c" })
        bridge.registerService(std::make_unique<RecordingService>(name));
    // The order is that of registration; a sorted container would give "a", "b", "c".
    EXPECT_EQ(bridge.serviceNames(), std::vector<std::string>({ "b", "a", "c" }));
    EXPECT_EQ(bridge.service("a")->name(), "a");
    EXPECT_EQ(bridge.service("d"), nullptr);
    // The duplicate is refused by an exception, and the list keeps its three names.
    EXPECT_THROW(bridge.registerService(std::make_unique<RecordingService>("a")), std::logic_error);
    EXPECT_EQ(bridge.serviceNames().size(), 3u);
}

TEST(BridgeTeardown, PendingCallsAreNotAnsweredByADyingBridge)
{
    hosttest::ensureApp();
    // Declared outside the block so that the responder outlives the bridge it came from.
    Responder kept;
    bool answered = false;
    {
        HostBridge bridge;
        bridge.registerService(std::make_unique<RecordingService>(
            "slow", [&](const std::string&, Responder respond) { kept = std::move(respond); }));
        // Needed for the call to get through: without a check it would be refused and `kept` would
        // stay empty.
        bridge.setPermissionCheck([](const std::string&, const std::string&) { return std::string(); });
        bridge.invoke("plugin:slow|wait", Json::object(), [&](HostReply) { answered = true; });
        // Waits until the service holds the responder, so the bridge is destroyed with the call
        // still open.
        ASSERT_TRUE(QTest::qWaitFor([&] { return bool(kept); }));
    }
    // Both ways of finishing a call are tried after the bridge is gone: an explicit answer, then
    // dropping the responder, which on a living bridge would produce the "gave no answer" error.
    kept(HostReply::resolve(1));
    kept = nullptr;
    // Gives an answer queued by mistake time to arrive before the check.
    QTest::qWait(10);
    EXPECT_FALSE(answered);
}
