/*
 * Runs the image export through the command manager with JSON arguments, the way a caller outside
 * the workspace code would, and checks the request that reaches the session. The fixture builds
 * the stores and file commands over a fresh workspace, then registers the commands. The test
 * compares three sources of the same values: the defaults in the announced schema, a
 * default-constructed request, and the requests recorded in the session.
 */
#include "app/workspace/FileCommandTable.h"

#include "StoreSession.h"
#include "WorkspaceTestEnv.h"
#include "app/core/CommandManager.h"
#include "app/workspace/ExplorerStore.h"
#include "app/workspace/FileCommands.h"
#include "app/workspace/Notifier.h"
#include "app/workspace/PathListStore.h"
#include "app/workspace/WorkspaceApi.h"
#include "app/workspace/WorkspaceStateStorage.h"

#include <QDir>
#include <gtest/gtest.h>
#include <ostream>

using namespace brivo;
using namespace brivo::workspace;
using namespace brivo::workspace::test;

namespace {

// Members are built in the order written, and several take references to earlier ones, so that
// order matters. The command manager comes last and is therefore destroyed before the file
// commands registered in it.
class FileCommandTableTest : public ::testing::Test {
protected:
    Host host;
    WorkspaceApi api { host.bridge };
    QString ws = freshWorkspace();
    StoreSession session { ws };
    WorkspaceStateStorage storage { api, [this] { return session.workspaceDir(); } };
    FavoritesStore favorites { storage };
    RecentsStore recents { storage };
    ExplorerStore explorer { api, favorites, recents };
    LoggingNotifier notifier;
    FileCommands files { api, explorer, favorites, recents, session, notifier };
    app::CommandManager commands;

    void SetUp() override
    {
        await(api.ensureWorkspace(ws));
        QDir().mkpath(downloads());
        registerFileCommands(commands, files);
    }

    // Turns the callback into a return value by waiting until it has delivered an outcome. If the
    // wait gives up, the expectation fails and a rejected outcome is returned, so no empty
    // optional is read.
    app::Outcome execute(const std::string& id, const app::Json& args)
    {
        std::optional<app::Outcome> outcome;
        commands.execute(id, args, [&](app::Outcome o) { outcome = std::move(o); });
        EXPECT_TRUE(waitFor([&] { return outcome.has_value(); }));
        return outcome.value_or(app::Outcome::reject("not finished"));
    }
};

// A copy of the request's fields that can be compared as a whole and printed readably when a
// comparison fails.
struct Exported {
    std::vector<std::string> shapeIds;
    std::string format;
    double scale;
    std::optional<bool> dark;
    bool fillBackground;
    double margin;
    bool operator==(const Exported&) const = default;
    friend void PrintTo(const Exported& e, std::ostream* os)
    {
        *os << e.shapeIds.size() << " shapes, " << e.format << " x" << e.scale << " dark "
            << (e.dark ? (*e.dark ? "on" : "off") : "unset") << " background " << e.fillBackground
            << " margin " << e.margin;
    }
};

Exported exported(const ExportRequest& r)
{
    return { r.shapeIds, r.format, r.scale, r.dark, r.fillBackground, r.margin };
}

// What the command announces is what an export that leaves the argument out gets.
TEST_F(FileCommandTableTest, AnExportAsksForWhatItWasGivenAndTheAnnouncedDefaultsElse)
{
    const app::Json announced = app::argumentSchema(commands.entry("file:export-image")->paramsSchema);
    const app::Json& fields = announced["properties"];
    const Exported defaults { {}, fields["format"]["default"].get<std::string>(),
        fields["scale"]["default"].get<double>(), std::nullopt,
        fields["fillBackground"]["default"].get<bool>(), fields["margin"]["default"].get<double>() };
    // The schema and the request's own initial values are written down separately; changing one
    // without the other fails here.
    EXPECT_EQ(defaults, exported(ExportRequest {}));
    EXPECT_EQ(fields["shapeIdArray"]["default"], app::Json::array());
    // Leaving this argument out must stay distinct from passing false, so it has no default to
    // announce.
    EXPECT_FALSE(fields["dark"].contains("default"));

    struct Case {
        const char* name;
        app::Json args;
        Exported expected;
    };
    Exported svgAt2 = defaults;
    svgAt2.format = "image/svg+xml";
    svgAt2.scale = 2;
    // False and zero are given on purpose: they must arrive as given values and not be taken for
    // missing ones. Dark has to come out as off, not unset.
    const Exported everything { { "a", "b" }, "image/webp", 0.5, false, false, 0 };
    const Case cases[] = {
        { "nothing given", app::Json::object(), defaults },
        { "some given", { { "format", "image/svg+xml" }, { "scale", 2 } }, svgAt2 },
        { "all given",
            { { "shapeIdArray", { "a", "b" } }, { "format", "image/webp" }, { "scale", 0.5 },
                { "dark", false }, { "fillBackground", false }, { "margin", 0 } },
            everything },
    };
    for (const Case& c : cases) {
        // The session collects requests across cases, so without this the count of one and index 0
        // would not belong to the current case.
        session.exports.clear();
        const app::Outcome outcome = execute("file:export-image", c.args);
        EXPECT_TRUE(outcome.ok()) << c.name << ": " << outcome.errorText();
        ASSERT_EQ(session.exports.size(), 1u) << c.name;
        EXPECT_EQ(exported(session.exports[0]), c.expected) << c.name;
    }
}

} // namespace
