// Tool, view and help commands run through the command manager on a started
// application with a headless editor.

#include "AppFixture.h"
#include "app/core/CoreStores.h"
#include "app/core/commands/Zoom.h"
#include "app/core/menus/MenuStore.h"
#include "engine/editor/Editor.h"
#include "engine/editor/tools/Handler.h"
#include "engine/model/shapes/Page.h"

#include <gtest/gtest.h>

using namespace brivo;
using namespace brivo::app;
using namespace brivo::app::coretest;

namespace {

// An application that is started and has its editor, ready for commands. Members are built from
// top to bottom, so the host has to stand before the workspace that takes it, and the editor
// exists before the constructor's body hands it over.
struct ReadyApp {
    TempHome home;
    TestHost host;
    FakeWorkspace workspace { host };
    StartRun run;
    Editor editor;

    explicit ReadyApp(EditorOptions options = {})
        : editor(nullptr, std::move(options))
    {
        run = start(host, workspace);
        EXPECT_TRUE(run.outcome.ok()) << run.outcome.errorText();
        app().workingStateDelayMs = 0;
        app().appReady(editor);
        // Becoming ready may finish later, and commands are refused until the application has its
        // editor, so the constructor waits for the flag in the store.
        waitFor([&] { return stores().appState.appReady(); });
    }
    App& app() { return *run.started->app; }
    CoreStores& stores() { return *run.started->stores; }
    // Runs one command to its end. The outcome may come during the call or from the event loop, so
    // it is waited for; no answer at all becomes a rejection that the caller's check reports.
    Outcome exec(const std::string& id, const Json& args = Json::object())
    {
        std::optional<Outcome> result;
        app().commands.execute(id, args, [&](Outcome o) { result = o; });
        waitFor([&] { return result.has_value(); });
        return result.value_or(Outcome::reject("no answer"));
    }
    // The first item with that label, or null. The pointer leads into the store's menu, so the
    // tests ask again after each command instead of keeping it.
    const MenuItem* item(const std::string& menu, const std::string& label)
    {
        for (const MenuItem& i : *stores().menus.menu(menu))
            if (i.label == label)
                return &i;
        return nullptr;
    }
};

} // namespace

TEST(ZoomStepTest, StepsFollowTheLevels)
{
    struct Case {
        double scale;
        // Empty when there is no further level in that direction.
        std::optional<double> in, out;
    };
    // A scale between levels goes to the nearest one on each side: 0.3 gives 0.5 and 0.25. From 3
    // there is no step in, and from 10 the step out lands on 3. Below the lowest level, 0.1 can
    // only go in to 0.25. A scale of 0 is treated like 1.
    const Case cases[] = {
        { 1, 1.5, 0.75 },
        { 0.3, 0.5, 0.25 },
        { 3, std::nullopt, 2.5 },
        { 10, std::nullopt, 3 },
        { 0.1, 0.25, std::nullopt },
        { 0, 1.5, 0.75 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zoomInStep(c.scale), c.in) << c.scale;
        EXPECT_EQ(zoomOutStep(c.scale), c.out) << c.scale;
    }
}

TEST(ViewCommandsTest, ZoomScrollAndFitChangeTheEditorAndTheStore)
{
    ReadyApp a;
    a.editor.setSize(800, 600);
    a.editor.zoom(1);
    ASSERT_TRUE(a.exec("view:zoom-in").ok());
    EXPECT_EQ(a.editor.getScale(), 1.5);
    EXPECT_EQ(a.stores().editor.scale(), 1.5);
    // Set on the editor directly, so the command has to start from the editor's scale and not from
    // the 1.5 left in the store.
    a.editor.zoom(0.3);
    ASSERT_TRUE(a.exec("view:zoom-out").ok());
    EXPECT_EQ(a.editor.getScale(), 0.25);
    // Above the last level the command still succeeds but leaves the scale alone.
    a.editor.zoom(10);
    ASSERT_TRUE(a.exec("view:zoom-in").ok());
    EXPECT_EQ(a.editor.getScale(), 10);
    ASSERT_TRUE(a.exec("view:actual-size").ok());
    EXPECT_EQ(a.editor.getScale(), 1);
    EXPECT_EQ(a.stores().editor.scale(), 1);

    // Different steps for the two axes, so a mix-up of width and height would show.
    a.editor.setGridSize({ 20, 5 });
    const Point origin = a.editor.getOrigin();
    ASSERT_TRUE(a.exec("view:scroll-left").ok());
    // Scrolling left moves the origin by one grid width in the positive direction, as the content
    // shifts to the right. Up does the same with the grid height.
    EXPECT_EQ(a.editor.getOrigin(), (Point { origin[0] + 20, origin[1] }));
    ASSERT_TRUE(a.exec("view:scroll-up").ok());
    EXPECT_EQ(a.editor.getOrigin(), (Point { origin[0] + 20, origin[1] + 5 }));
    ASSERT_TRUE(a.exec("view:scroll-down").ok());
    ASSERT_TRUE(a.exec("view:scroll-right").ok());
    // Down and right undo the two steps exactly, which brings back the first origin.
    EXPECT_EQ(a.editor.getOrigin(), origin);

    // A small page in an 800 by 600 view would fit at a scale well above 2, so the limits decide
    // the results below. Without arguments the scale does not go past 1.
    a.editor.getCurrentPage()->size = Point { 100, 100 };
    ASSERT_TRUE(a.exec("view:fit-to-screen").ok());
    EXPECT_LE(a.editor.getScale(), 1);
    ASSERT_TRUE(a.exec("view:fit-to-screen", { { "maxScale", 2 }, { "scaleAdjust", 0.9 } }).ok());
    // The limit comes first and the adjustment after it: 2 times 0.9 is 1.8. In the other order
    // the result would have been 2.
    EXPECT_DOUBLE_EQ(a.editor.getScale(), 1.8);
    EXPECT_DOUBLE_EQ(a.stores().editor.scale(), 1.8);
    ASSERT_TRUE(a.exec("view:scroll-to-center").ok());
}

TEST(ViewCommandsTest, SwitchesDialogsAndDarkMode)
{
    ReadyApp a;
    SettingsStore& settings = a.stores().settings;
    ASSERT_TRUE(a.exec("view:snap-to-grid").ok());
    EXPECT_TRUE(settings.snapToGrid());
    EXPECT_TRUE(settings.showGrid());
    // The menu's check mark has to follow the setting without the menu being asked to refresh.
    EXPECT_TRUE(a.item("context", "Snap to Grid")->checked);
    ASSERT_TRUE(a.exec("view:snap-to-grid").ok());
    EXPECT_FALSE(settings.snapToGrid());
    EXPECT_FALSE(a.item("context", "Snap to Grid")->checked);
    ASSERT_TRUE(a.exec("view:snap-to-objects").ok());
    EXPECT_TRUE(a.item("context", "Snap to Objects")->checked);

    // Compared with the value at the start, so the test does not depend on the default.
    const bool sidebar = settings.showSidebar();
    ASSERT_TRUE(a.exec("view:toggle-sidebar").ok());
    EXPECT_EQ(settings.showSidebar(), !sidebar);

    ASSERT_TRUE(a.exec("view:show-settings").ok());
    EXPECT_TRUE(a.stores().appState.showSettings());
    // Without arguments the dialog opens; the same command with "show" set to false closes it.
    ASSERT_TRUE(a.exec("view:show-export-image-dialog").ok());
    EXPECT_TRUE(a.stores().exportImageDialog.isOpen());
    ASSERT_TRUE(a.exec("view:show-export-image-dialog", { { "show", false } }).ok());
    EXPECT_FALSE(a.stores().exportImageDialog.isOpen());
    ASSERT_TRUE(a.exec("help:about").ok());
    EXPECT_TRUE(a.stores().aboutDialog.isOpen());
    ASSERT_TRUE(a.exec("help:keyboard-shortcuts").ok());
    EXPECT_TRUE(a.stores().shortcutsDialog.isOpen());

    EXPECT_FALSE(settings.darkMode());
    ASSERT_TRUE(a.exec("view:dark-mode").ok());
    EXPECT_TRUE(settings.darkMode());
    // The setting also reaches the host's window, which carries the theme as a property.
    EXPECT_EQ(a.host.window.property("theme").toString(), "dark");
    ASSERT_TRUE(a.exec("view:dark-mode").ok());
    EXPECT_FALSE(settings.darkMode());
    EXPECT_EQ(a.host.window.property("theme").toString(), "light");
}

TEST(ViewCommandsTest, FileSortValidatesAndChecksOneMenuItem)
{
    ReadyApp a;
    // "size" is refused while the arguments are checked, and the message names the nested field.
    EXPECT_EQ(a.exec("view:file-sort", { { "sortBy", { { "field", "size" }, { "direction", "asc" } } } })
                  .errorText(),
        "Invalid arguments for command: \"view:file-sort\" - Field \"sortBy.field\": Invalid input");
    // The refused command has not reached the workspace, which still sorts by name.
    EXPECT_EQ(a.workspace.sortBy["field"], "name");
    ASSERT_TRUE(
        a.exec("view:file-sort", { { "sortBy", { { "field", "name" }, { "direction", "desc" } } } }).ok());
    // Collects every checked item and not just the expected one, so a mark left on the former
    // order would be noticed.
    std::vector<std::string> checked;
    for (const MenuItem& item : *a.stores().menus.menu("sort"))
        if (item.checked)
            checked.push_back(item.label);
    EXPECT_EQ(checked, std::vector<std::string> { "Alphabetical: Z-A" });
}

TEST(ViewCommandsTest, ToolsActivateTheirHandlers)
{
    EditorOptions options;
    // Plain handlers that carry only an id are enough here: the commands find a tool by its id.
    for (const char* id : { "Select", "Hand", "Rectangle", "Frame" })
        options.handlers.push_back(std::make_unique<Handler>(id));
    ReadyApp a(std::move(options));
    // Each tool differs from the one before it, so each command is a real change of handler.
    const std::pair<const char*, const char*> tools[] = { { "tool:hand", "Hand" },
        { "tool:rectangle", "Rectangle" }, { "tool:frame", "Frame" }, { "tool:select", "Select" } };
    std::vector<std::string> changes;
    // Added once the application is ready, so an activation during the start is not counted.
    a.editor.onActiveHandlerChange.addListener([&](const std::string& id) { changes.push_back(id); });
    for (const auto& [command, handler] : tools) {
        Outcome outcome = a.exec(command);
        EXPECT_TRUE(outcome.ok()) << command << outcome.errorText();
    }
    EXPECT_EQ(changes, (std::vector<std::string> { "Hand", "Rectangle", "Frame", "Select" }));
}

TEST(ViewCommandsTest, CommandsThatNeedTheEditorFailCleanlyBeforeIt)
{
    TempHome home;
    TestHost host;
    FakeWorkspace workspace(host);
    // Started but never given an editor, unlike ReadyApp.
    StartRun run = start(host, workspace);
    ASSERT_TRUE(run.outcome.ok());
    App& app = *run.started->app;
    const bool sidebar = run.started->stores->settings.showSidebar();
    // Toggling the sidebar touches only a setting, yet it is refused like the commands that act on
    // the editor.
    for (const char* id : { "view:zoom-in", "view:toggle-sidebar", "tool:hand", "view:scroll-up" }) {
        std::optional<Outcome> result;
        app.commands.execute(id, Json::object(), [&](Outcome o) { result = o; });
        // There is no waiting here: the refusal has to arrive before execute returns.
        ASSERT_TRUE(result);
        EXPECT_EQ(result->errorText(), "Editor not found") << id;
    }
    // The toggle was refused before it could take effect, not reported as failed afterwards.
    EXPECT_EQ(run.started->stores->settings.showSidebar(), sidebar);
}
