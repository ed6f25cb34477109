#include "app/ui/screen/AppRoot.h"

#include "ScreenTestEnv.h"
#include "app/ui/kit/Sidebar.h"
#include "app/ui/kit/SidebarProvider.h"
#include "app/ui/theme/Theme.h"

#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace brivo::ui {
namespace {

struct AppRootTest : ::testing::Test, testing::ScreenEnv {
    std::vector<std::pair<std::string, std::string>> cookies;
    int refits = 0;

    AppRoot::Parts parts()
    {
        AppRoot::Parts p;
        p.titleBar = context();
        p.editorStore = &editorStore;
        p.menus = &menus;
        p.refit = [this] { ++refits; };
        p.writeCookie = [this](const std::string& name, const std::string& value, int) {
            cookies.emplace_back(name, value);
        };
        return p;
    }
};

TEST_F(AppRootTest, ThemeHeaderAndViews)
{
    AppRoot root(parts());
    root.resize(1280, 800);
    root.show();
    settle();
    EXPECT_EQ(root.property("class").toString(), "light");
    settings.setDarkMode(true);
    EXPECT_EQ(root.property("class").toString(), "dark");
    settings.setDarkMode(false);
    EXPECT_EQ(root.property("class").toString(), "light") << "exactly one theme class";

    EXPECT_EQ(root.editorHeader()->height(), 48);
    EXPECT_EQ(root.content()->mapTo(&root, QPoint(0, 0)).y(), 48) << "the content starts below the header";
    EXPECT_TRUE(root.editorHeader()->isVisible());
    EXPECT_FALSE(root.folderHeader()->isVisible());

    const int before = refits;
    root.setView(AppRoot::View::Folder);
    settle();
    EXPECT_TRUE(root.folderHeader()->isVisible());
    root.setView(AppRoot::View::Editor);
    settle();
    EXPECT_GT(refits, before) << "showing the editor again refits it";
}

TEST_F(AppRootTest, SidebarFollowsTheSettingAndTheWindowWidth)
{
    AppRoot root(parts());
    root.resize(768, 600);
    root.show();
    root.sidebarProvider()->measure(768);
    settle();
    EXPECT_FALSE(root.sidebarProvider()->isMobile());
    EXPECT_TRUE(root.sidebarProvider()->isOpen());
    root.sidebarProvider()->measure(767);
    EXPECT_TRUE(root.sidebarProvider()->isMobile());

    settings.setShowSidebar(false);
    settle();
    EXPECT_FALSE(root.sidebarProvider()->isOpen());
    ASSERT_FALSE(cookies.empty());
    EXPECT_EQ(cookies.back(), (std::pair<std::string, std::string> { "sidebar_state", "false" }));
}

} // namespace
} // namespace brivo::ui
