// The services as the application reaches them: through HostBridge::invoke with
// the permission table in front.

#include "ServiceTestSupport.h"
#include "host/config/PageCapability.h"
#include "host/services/FsScope.h"
#include "host/services/Services.h"

#include <QDir>
#include <QWidget>
#include <gtest/gtest.h>

using namespace brivo::host;

namespace {

// Builds a bridge wired with the registered services and a real top-level widget as the main
// window. home is the first member, so it is constructed before the window and the bridge and
// destroyed after them. exits and restarts record what the process service asks for, so the test
// program itself keeps running.
class BridgeServicesTest : public ::testing::Test {
protected:
    test::TempHome home;
    QWidget window;
    HostBridge bridge;
    std::vector<int> exits;
    int restarts = 0;
    std::string ws;

    void SetUp() override
    {
        window.setObjectName("main");
        window.resize(800, 600);
        window.show();
        // One PageCapability is shared: the permission lambda holds it by value and the service
        // context gets the same pointer, so both consult the same object.
        auto capability = std::make_shared<PageCapability>();
        bridge.setPermissionCheck([capability](const std::string& label, const std::string& fullName) {
            return capability->checkCommand(label, fullName);
        });
        AppContext context;
        context.capability = capability;
        ServiceOptions options;
        options.exit = [this](int code) { exits.push_back(code); };
        // The comma expression counts the request and then returns true, which tells the service
        // that the new start succeeded.
        options.startAgain = [this] { return ++restarts, true; };
        registerHostServices(bridge, context, &window, std::move(options));
        ws = home.workspace().toStdString();
    }

    // Sends one command through the bridge and waits for its reply. It also checks that the
    // callback did not run before invoke returned, so each command tested this way must answer
    // asynchronously, refusals included. A command that never answers fails the test and yields a
    // "no answer" rejection.
    HostReply call(const std::string& name, const Json& args = Json::object())
    {
        std::optional<HostReply> reply;
        bool inside = true;
        bool synchronous = false;
        bridge.invoke(name, args, [&](HostReply r) {
            synchronous = inside;
            reply = std::move(r);
        });
        // From here on a callback sees inside as false; one that ran during invoke has already
        // copied true into synchronous.
        inside = false;
        test::waitFor([&] { return reply.has_value(); });
        EXPECT_TRUE(reply.has_value()) << name;
        EXPECT_FALSE(synchronous) << name;
        return reply.value_or(HostReply::reject("no answer"));
    }
};

TEST_F(BridgeServicesTest, RegistersTheServicesInOrder)
{
    std::vector<std::string> names = bridge.serviceNames();
    const std::vector<std::string> first = { "clipboard-manager", "shell", "updater", "dialog", "fs",
        "window-state", "os", "opener", "process" };
    // Stops the test on a short list, because the next line steps nine names past begin(). The
    // position of those nine is checked; the names after them need only be registered.
    ASSERT_GE(names.size(), first.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 9), first);
    for (const char* other :
        { "path", "window", "event", "image", "app", "resources", "menu", "tray", "webview" })
        EXPECT_NE(bridge.service(other), nullptr) << other;
}

TEST_F(BridgeServicesTest, ThePagesOwnCommandsWork)
{
    // Start-up: the default workspace under Documents, created with its folders.
    HostReply documents = call("plugin:path|resolve_directory", { { "directory", 6 } });
    ASSERT_TRUE(documents.ok) << documents.errorText();
    // Joining the resolved folder with "Brivo" must give exactly ws, which also shows that
    // directory number 6 resolved to the expected place.
    HostReply joined = call("plugin:path|join", { { "paths", { documents.value, "Brivo" } } });
    EXPECT_EQ(joined.value, ws);
    // The empty suffix comes first, so the workspace itself is created before its subfolders. Each
    // path must be missing before its mkdir, so creating the workspace may not create the
    // subfolders too.
    for (const char* sub : { "", "/Drafts", "/.brivo", "/.trash" }) {
        EXPECT_EQ(call("plugin:fs|exists", { { "path", ws + sub } }).value, false);
        EXPECT_TRUE(
            call("plugin:fs|mkdir", { { "path", ws + sub }, { "options", { { "recursive", true } } } }).ok);
    }
    const std::string doc = ws + "/Drafts/2026-12-15.brivo";
    EXPECT_TRUE(call("plugin:fs|write_text_file", { { "path", doc }, { "data", "{}" } }).ok);
    EXPECT_EQ(call("plugin:fs|read_text_file", { { "path", doc } }).value, "{}");
    // The size is 2 because "{}" was written as two bytes, with nothing added. The rename and
    // remove below depend on this file.
    EXPECT_EQ(call("plugin:fs|stat", { { "path", doc } }).value["size"], 2);
    EXPECT_EQ(call("plugin:fs|read_dir", { { "path", ws + "/Drafts" } }).value.size(), 1u);
    EXPECT_EQ(call("plugin:path|dirname", { { "path", doc } }).value, ws + "/Drafts");
    EXPECT_EQ(call("plugin:path|basename", { { "path", doc } }).value, "2026-12-15.brivo");
    EXPECT_EQ(call("plugin:path|extname", { { "path", doc } }).value, "brivo");
    EXPECT_TRUE(call("plugin:fs|rename", { { "oldPath", doc }, { "newPath", ws + "/.trash/x.brivo" } }).ok);
    EXPECT_TRUE(call("plugin:fs|remove", { { "path", ws + "/.trash/x.brivo" } }).ok);
    QDir().mkpath(home.downloads());
    HostReply downloads = call("plugin:path|resolve_directory", { { "directory", 7 } });
    EXPECT_TRUE(call("plugin:fs|write_file",
        { { "path", downloads.value.get<std::string>() + "/Brivo.png" }, { "data", Json::binary({ 1, 2 }) } })
                    .ok);

    // Theme, window buttons, process.
    EXPECT_TRUE(call("plugin:window|set_theme", { { "label", "main" }, { "value", "dark" } }).ok);
    EXPECT_EQ(call("plugin:window|theme", { { "label", "main" } }).value, "dark");
    EXPECT_TRUE(call("plugin:window|toggle_maximize", { { "label", "main" } }).ok);
    EXPECT_TRUE(call("plugin:window|minimize", { { "label", "main" } }).ok);
    EXPECT_TRUE(call("plugin:process|exit", { { "code", 0 } }).ok);
    EXPECT_TRUE(call("plugin:process|restart").ok);
    // Two exit codes are expected from two commands: exit pushes 0, and restart calls startAgain
    // and then exits with 0 as well.
    EXPECT_EQ(exits, (std::vector<int> { 0, 0 }));
    EXPECT_EQ(restarts, 1);
}

TEST_F(BridgeServicesTest, RefusalsOfTheTableAndOfTheScopes)
{
    // A known title is set first, so the check after the loop can tell that the refused set_title
    // left the window untouched.
    window.setWindowTitle("kept");
    const std::pair<const char*, Json> refused[] = {
        { "plugin:fs|watch", { { "paths", { ws } } } },
        { "plugin:shell|execute", { { "program", "sh" }, { "args", { "-c", "touch /tmp/brivo-ran" } } } },
        { "plugin:window|set_title", { { "label", "main" }, { "value", "changed" } } },
    };
    // The full command name is part of the expected text, for example "Command plugin:fs|watch not
    // allowed by ACL". This wording comes from the permission check, unlike the scope's message
    // below.
    for (const auto& [name, args] : refused)
        EXPECT_EQ(call(name, args).errorText(), std::string("Command ") + name + " not allowed by ACL");
    EXPECT_EQ(window.windowTitle(), "kept");

    EXPECT_FALSE(call("plugin:opener|open_url", { { "url", "file:///etc/passwd" } }).ok);
    QDir().mkpath(home.workspace());
    // These reads pass the table and are refused by path. From Documents/Brivo, "/../../elsewhere"
    // climbs to the home folder and so leaves the workspace. The message must quote the path as it
    // was sent, not its resolved form.
    for (const std::string& path : { ws + "/../../elsewhere/a.txt", std::string("/etc/passwd") }) {
        HostReply reply = call("plugin:fs|read_text_file", { { "path", path } });
        EXPECT_NE(reply.errorText().find("Path not allowed: \"" + path + "\""), std::string::npos)
            << reply.errorText();
    }
}

} // namespace
