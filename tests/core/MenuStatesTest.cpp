// Menu states after set-up and for selections, recomputed by updateMenu.

#include "AppFixture.h"
#include "app/core/CoreStores.h"
#include "app/core/menus/MenuStore.h"
#include "engine/editor/Editor.h"
#include "engine/model/shapes/Group.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Rectangle.h"

#include <gtest/gtest.h>

using namespace brivo;
using namespace brivo::app;
using namespace brivo::app::coretest;

namespace {

// A started application with an empty page. The home folder is declared first so that its paths
// are in place before the host and the application are built.
struct States {
    TempHome home;
    TestHost host;
    FakeWorkspace workspace { host };
    StartRun run;
    Editor editor;

    States()
    {
        run = start(host, workspace);
        app().workingStateDelayMs = 0;
        app().appReady(editor);
        waitFor([&] { return run.started->stores->appState.appReady(); });
    }
    App& app() { return *run.started->app; }
    // Searches the top level of one menu and throws with the missing label, so a renamed item
    // fails with a clear message.
    const MenuItem& item(const std::string& menu, const std::string& label)
    {
        for (const MenuItem& i : *run.started->stores->menus.menu(menu))
            if (i.label == label)
                return i;
        throw std::runtime_error("no item " + label);
    }
    // Puts the shape straight into the page and sets its parent by hand, without going through the
    // editor's actions. Tests therefore call updateMenu themselves before they read the states.
    ShapePtr addRectangle(bool enabled)
    {
        auto shape = std::make_shared<Rectangle>();
        shape->enable = enabled;
        Page* page = editor.getCurrentPage();
        shape->parent = page;
        page->children.push_back(shape);
        return shape;
    }
    // label → enabled, checked
    std::map<std::string, std::pair<bool, bool>> context()
    {
        std::map<std::string, std::pair<bool, bool>> out;
        // Separators are skipped because the map is keyed by label.
        for (const MenuItem& i : *run.started->stores->menus.menu("context"))
            if (!i.isSeparator())
                out[i.label] = { i.enabled, i.checked };
        return out;
    }
};

} // namespace

TEST(MenuStatesTest, NothingSelectedThenLockedAndMixedPairs)
{
    States s;
    auto states = s.context();
    for (const char* off : { "Copy", "Cut", "Duplicate", "Delete", "Group", "Ungroup", "Lock", "Container" })
        EXPECT_FALSE(states[off].first) << off;
    // These do not depend on a selection, so they stay enabled on an empty page.
    for (const char* on : { "Paste", "Select all", "Bring to front", "Send to back", "Snap to Grid" })
        EXPECT_TRUE(states[on].first) << on;
    EXPECT_TRUE(s.item("main", "About...").enabled);
    EXPECT_EQ(*s.item("view", "Zoom In").subtext, "Ctrl++");
    EXPECT_TRUE(s.item("sort", "Alphabetical: A-Z").checked);

    // Both shapes are locked, so Lock is enabled and also checked.
    auto a = s.addRectangle(false);
    auto b = s.addRectangle(false);
    s.editor.selection.select({ a, b });
    s.app().updateMenu();
    states = s.context();
    EXPECT_EQ(states["Lock"], (std::pair { true, true }));
    EXPECT_TRUE(states["Group"].first);
    EXPECT_FALSE(states["Ungroup"].first);
    EXPECT_TRUE(states["Copy"].first);

    // With one shape unlocked the item stays enabled but loses its check mark, which needs every
    // selected shape to be locked.
    b->enable = true;
    s.app().updateMenu();
    EXPECT_EQ(s.context()["Lock"], (std::pair { true, false }));

    // Grouping needs more than one shape, so a single one disables it.
    s.editor.selection.select({ a });
    s.app().updateMenu();
    EXPECT_FALSE(s.context()["Group"].first);

    auto group = std::make_shared<Group>();
    group->parent = s.editor.getCurrentPage();
    s.editor.getCurrentPage()->children.push_back(group);
    // One group in the selection is enough to enable Ungroup, even with a plain rectangle beside
    // it.
    s.editor.selection.select({ group, a });
    s.app().updateMenu();
    EXPECT_TRUE(s.context()["Ungroup"].first);
}
