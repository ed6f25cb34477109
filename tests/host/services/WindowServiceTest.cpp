/*
 * Runs window and event commands against a real offscreen widget. The window service and the event
 * service share one hub, so a listener registered through one is notified of what happens to the
 * window held by the other. Messages come back through callbacks registered with Channels, and
 * waitFor lets the event loop deliver them before the checks.
 */
#include "host/services/WindowService.h"

#include "ServiceTestSupport.h"
#include "host/services/Channels.h"
#include "host/services/EventHub.h"
#include "host/services/EventService.h"

#include <QCloseEvent>
#include <QWidget>
#include <gtest/gtest.h>

using namespace brivo::host;

namespace {

class WindowServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::ensureApp();
        window = std::make_unique<QWidget>();
        // The object name is the label by which commands address the window; run passes the same
        // "main".
        window->setObjectName("main");
        window->resize(800, 600);
        window->show();
        hub = std::make_shared<EventHub>();
        service = std::make_unique<WindowService>(window.get(), hub);
        events = std::make_unique<EventService>(hub);
    }

    // Adds the label to the arguments, replacing one given by the caller, and checks for exactly
    // one asynchronous answer. Success is left to the caller, because some commands are meant to
    // fail.
    HostReply run(const std::string& command, Json args = Json::object())
    {
        args["label"] = "main";
        test::Answer answer = test::call(*service, command, args);
        EXPECT_TRUE(answer.arrived && !answer.synchronous && answer.count == 1) << command;
        return answer.reply;
    }

    // Declared before the service, which gets a plain pointer to it, so the service is destroyed
    // first.
    std::unique_ptr<QWidget> window;
    std::shared_ptr<EventHub> hub;
    std::unique_ptr<WindowService> service;
    std::unique_ptr<EventService> events;
};

TEST_F(WindowServiceTest, PageCommandsChangeTheWindow)
{
    ASSERT_TRUE(run("toggle_maximize").ok);
    // The answer may come before the window has changed state, so the test waits for the state
    // instead of checking at once.
    EXPECT_TRUE(test::waitFor([&] { return window->isMaximized(); }));
    EXPECT_EQ(run("is_maximized").value, true);
    ASSERT_TRUE(run("toggle_maximize").ok);
    EXPECT_TRUE(test::waitFor([&] { return !window->isMaximized(); }));

    ASSERT_TRUE(run("minimize").ok);
    EXPECT_TRUE(test::waitFor([&] { return window->isMinimized(); }));
    // Brings the window back from the minimized state before the theme checks.
    window->showNormal();

    ASSERT_TRUE(run("set_theme", { { "value", "dark" } }).ok);
    EXPECT_EQ(run("theme").value, "dark");
    // Lightness runs from 0 to 255, so 128 divides a dark background from a light one.
    EXPECT_LT(window->palette().color(QPalette::Window).lightness(), 128);
    ASSERT_TRUE(run("set_theme", { { "value", "light" } }).ok);
    EXPECT_EQ(run("theme").value, "light");
    EXPECT_GT(window->palette().color(QPalette::Window).lightness(), 128);
    EXPECT_FALSE(run("set_theme", { { "value", "purple" } }).ok);

    // Offscreen windows cannot be moved by the system; the call still answers once.
    run("start_dragging");
}

TEST_F(WindowServiceTest, Queries)
{
    const qreal ratio = window->devicePixelRatioF();
    // Sizes are reported in device pixels: at a ratio of 1.5, a width of 800 would give 1200.
    EXPECT_EQ(run("inner_size").value,
        (Json { { "width", qRound(800 * ratio) }, { "height", qRound(600 * ratio) } }));
    EXPECT_EQ(run("is_visible").value, true);
    EXPECT_EQ(run("scale_factor").value, ratio);
    EXPECT_TRUE(run("outer_position").value.contains("x"));
    Json monitor = run("current_monitor").value;
    EXPECT_TRUE(monitor["size"]["width"].is_number()) << monitor;
    EXPECT_TRUE(run("available_monitors").value.is_array());
    EXPECT_EQ(run("get_all_windows").value, Json::array({ "main" }));
    // Goes through call directly because run would overwrite the label with "main".
    EXPECT_EQ(test::call(*service, "is_visible", { { "label", "other" } }).reply.errorText(),
        "window not found: other");
    EXPECT_NE(run("set_title", { { "value", "x" } }).errorText().find("plugin:window|set_title"),
        std::string::npos);
}

TEST_F(WindowServiceTest, CloseRequestGoesToListenersUntilDestroy)
{
    int requests = 0;
    int channel = Channels::add([&](const Json& message) {
        EXPECT_EQ(message["event"], EventHub::closeRequested);
        ++requests;
    });
    test::Answer listened = test::call(*events, "listen",
        { { "event", EventHub::closeRequested }, { "target", { { "kind", "Window" }, { "label", "main" } } },
            { "handler", channel } });
    ASSERT_TRUE(listened.reply.ok) << listened.reply.errorText();

    window->close();
    // With a listener registered, closing sends a request and leaves the window open; the page
    // decides what follows.
    EXPECT_TRUE(test::waitFor([&] { return requests == 1; }));
    EXPECT_TRUE(window->isVisible());

    ASSERT_TRUE(run("destroy").ok);
    EXPECT_FALSE(window->isVisible());
    // destroy closes without asking again, so the listener is not called a second time.
    EXPECT_EQ(requests, 1);

    // Without listeners a close goes through at once.
    window->show();
    // The number returned by listen identifies the listener to remove. With it gone, the next
    // close has nobody to ask.
    ASSERT_TRUE(test::call(
        *events, "unlisten", { { "event", EventHub::closeRequested }, { "eventId", listened.reply.value } })
                    .reply.ok);
    window->close();
    EXPECT_FALSE(window->isVisible());
    // The callback refers to local variables of the test, so it is removed before they go out of
    // scope.
    Channels::remove(channel);
}

TEST_F(WindowServiceTest, EventsReachTheirListeners)
{
    std::vector<Json> received;
    int channel = Channels::add([&](const Json& message) { received.push_back(message); });
    ASSERT_TRUE(test::call(*events, "listen", { { "event", "ping" }, { "handler", channel } }).reply.ok);
    ASSERT_TRUE(test::call(*events, "emit", { { "event", "ping" }, { "payload", { { "n", 1 } } } }).reply.ok);
    // Nobody listens for "other", so it must not appear among the received messages.
    ASSERT_TRUE(test::call(*events, "emit", { { "event", "other" } }).reply.ok);
    EXPECT_TRUE(test::waitFor([&] { return received.size() == 1; }));
    EXPECT_EQ(received.at(0)["payload"], (Json { { "n", 1 } }));
    // Without a handler channel there is nowhere to deliver events, so listen must fail.
    EXPECT_FALSE(test::call(*events, "listen", { { "event", "ping" } }).reply.ok);
    Channels::remove(channel);
}

} // namespace
