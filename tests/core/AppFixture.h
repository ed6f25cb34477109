/*
 * Starts the application on a test host without the real workspace layer. FakeWorkspace hands
 * startApp a set of steps that make folders through the host, record what is shown, opened or
 * prepared, and count saves; start() runs startApp with them and waits until it ends.
 */
#pragma once

#include "CoreTestEnv.h"
#include "app/core/App.h"
#include "app/core/StartApp.h"

namespace brivo::app::coretest {

// What the workspace layer does at start-up, done here with plain host calls.
struct FakeWorkspace {
    explicit FakeWorkspace(TestHost& h)
        : host(h)
    { }
    TestHost& host;
    std::vector<Json> shown;
    std::vector<std::string> opened;
    // The working files read ahead of their opening.
    std::vector<std::string> prepared;
    int saves = 0;
    bool saveFails = false;
    Json sortBy = { { "field", "name" }, { "direction", "asc" } };

    // The steps capture this, and the workspace holds the host by reference, so both must stay
    // alive and in place as long as a step can be called.
    AppSteps steps()
    {
        AppSteps s;
        s.ensureWorkspace = [this](const std::string& dir, Done done) {
            for (const char* sub : { "", "/Drafts", "/.brivo", "/.trash" })
                host.call(
                    "plugin:fs|mkdir", { { "path", dir + sub }, { "options", { { "recursive", true } } } });
            done(Outcome::resolve());
        };
        s.reloadWorkspaceLists = [](Done done) { done(Outcome::resolve()); };
        s.showFolder = [this](const Json& folder) { shown.push_back(folder); };
        s.prepareOpen = [this](const std::string& path) { prepared.push_back(path); };
        s.fileSort = [this] { return sortBy; };
        s.setFileSort = [this](const Json& order) { sortBy = order; };
        s.registerFileCommands = [this](CommandManager& commands) {
            commands.registerSync("file:save", "Save", {}, [this](const Json&) -> Json {
                // Counted before the failure, so saves includes attempts that throw.
                ++saves;
                if (saveFails)
                    throw std::runtime_error("disk full");
                return nullptr;
            });
            commands.registerSync(
                "file:open", "Open", { { "filePath", ArgRule::text() } }, [this](const Json& args) {
                    opened.push_back(args["filePath"].get<std::string>());
                    return Json();
                });
        };
        return s;
    }
};

struct StartRun {
    std::shared_ptr<app::Started> started;
    // Starts as a rejection, so a run that never reports its end is not taken for a success.
    Outcome outcome = Outcome::reject("not started");
    bool ended = false;
};

inline StartRun start(TestHost& host, FakeWorkspace& workspace, QWidget* window = nullptr)
{
    StartRun s;
    StartOptions options;
    options.steps = workspace.steps();
    options.checkForUpdates = false;
    s.started = startApp(host.bridge, window, options, [&s](Outcome o) {
        s.outcome = o;
        s.ended = true;
    });
    // Must come before the return: the callback above writes to the local s by reference.
    waitFor([&] { return s.ended; });
    return s;
}

} // namespace brivo::app::coretest
