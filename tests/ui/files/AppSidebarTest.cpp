/*
 * Runs the whole application on a temporary home folder and drives it through its sidebar: the
 * four entries, the search page, new folders and the button that closes the sidebar. The fixture
 * redirects the home, serves the host, starts the application and waits until the Drafts row is in
 * the folder tree, so a test can click at once. Clicks take effect through the event loop, so most
 * results are polled with a time limit, on screen as well as on disk.
 */
#include "app/ui/files/AppSidebar.h"

#include "app/core/App.h"
#include "app/core/CoreStores.h"
#include "app/core/StartApp.h"
#include "app/ui/files/FileEntryTree.h"
#include "app/ui/files/FileGrid.h"
#include "app/ui/files/FolderTree.h"
#include "app/ui/kit/Button.h"
#include "app/ui/kit/SidebarParts.h"
#include "app/ui/screen/Screen.h"
#include "engine/editor/Editor.h"
#include "host/HostBridge.h"
#include "host/config/HostConfig.h"
#include "host/config/PageCapability.h"
#include "host/services/Services.h"
#include "tests/HostTestEnv.h"
#include "tests/ui/UiTestApp.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace brivo::ui {
namespace {

// The whole program on a temporary home, driven through its sidebar.
struct AppSidebarTest : ::testing::Test, testing::AppReady {
    QTemporaryDir home;
    QWidget window;
    host::HostBridge bridge;
    std::shared_ptr<app::Started> started;
    QString ws;

    AppSidebarTest()
    {
        // This comes before the host and the application start, so that both find their files
        // under the temporary folder.
        brivo::testing::useTemporaryHome(home.path());
        ws = home.path() + "/Documents/Brivo";
        window.setObjectName("main");
        window.resize(1280, 800);
        brivo::testing::serveHost(bridge, &window, brivo::testing::stayingOptions());
        app::StartOptions start = screenStartOptions(bridge, window);
        start.checkForUpdates = false;
        started = app::startApp(bridge, &window, std::move(start));
        window.show();
        QApplication::setActiveWindow(&window);
        // Waits up to 10 seconds. The order of the conditions matters: each pointer is checked
        // before the next condition uses it.
        const bool ready = QTest::qWaitFor(
            [this] {
                return app::App::instance() && app::App::instance()->editor && tree()
                    && tree()->node(drafts());
            },
            10000);
        // A constructor cannot use the ASSERT macros, so a failed start is reported here but the
        // test body still runs.
        EXPECT_TRUE(ready);
    }
    // Ends the application while the window and the bridge, which it was started with, still
    // exist.
    ~AppSidebarTest() override { started.reset(); }

    QString drafts() const { return ws + "/Drafts"; }
    AppSidebar* sidebar() const { return window.findChild<AppSidebar*>(); }
    // Gives null while there is no sidebar, which lets the start-up wait call it early.
    FileEntryTree* tree() const { return sidebar() ? sidebar()->folderTree()->tree() : nullptr; }
    FileGrid* grid() const { return window.findChild<FileGrid*>(); }
    app::App& application() const { return *app::App::instance(); }
    // Finds an entry by its object name, so "Trash" looks for "sidebar-Trash"; the result is null
    // if there is none.
    kit::SidebarMenuButton* entry(const char* label) const
    {
        return window.findChild<kit::SidebarMenuButton*>(QStringLiteral("sidebar-") + label);
    }
    // Searches the home folder at any depth and reads the first settings file found. A missing or
    // unreadable file gives empty bytes, so callers can poll before it is written.
    QByteArray settingsText() const
    {
        QDirIterator it(home.path(), { "settings.json" }, QDir::Files, QDirIterator::Subdirectories);
        if (!it.hasNext())
            return {};
        QFile file(it.next());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(AppSidebarTest, EntriesInOrderWithTheShownOneActive)
{
    ASSERT_NE(sidebar(), nullptr);
    QStringList labels, tags;
    for (kit::SidebarMenuButton* button : sidebar()->entries()) {
        labels << button->text();
        tags << button->property("tag").toString();
    }
    EXPECT_EQ(labels, (QStringList { "Search", "Recents", "Favorites", "Trash" }));
    EXPECT_EQ(tags, (QStringList { "search", "recents", "favorites", "trash" }));
    EXPECT_NE(sidebar()->header()->findChild<QLabel*>("sidebar-logo"), nullptr);
    EXPECT_EQ(sidebar()->header()->height(), 48);

    QTest::mouseClick(entry("Trash"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return entry("Trash")->isActive(); }, 5000));
    for (const char* other : { "Search", "Recents", "Favorites" })
        EXPECT_FALSE(entry(other)->isActive()) << other;
    EXPECT_TRUE(grid()->isTrashMode());

    // A folder of the tree leaves none of the four active.
    QTest::mouseClick(tree()->node(drafts())->nameLabel(), Qt::LeftButton);
    // Only Trash was active before, so its going inactive shows that the click on the folder was
    // handled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !entry("Trash")->isActive(); }, 5000));
    EXPECT_EQ(tree()->node(drafts())->property("data-selected").toString(), "on");
}

TEST_F(AppSidebarTest, SearchShowsAnEmptyListUntilASearchRuns)
{
    // With a document in Drafts, an empty list cannot be explained by an empty workspace.
    QFile doc(drafts() + "/Plan.brivo");
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.write(R"({"type":"Doc","id":"d","children":[{"type":"Page","id":"p","name":"Page"}]})");
    doc.close();
    QTest::mouseClick(entry("Search"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return entry("Search")->isActive(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid()->emptyLabel()->isVisible(); }, 5000));
    EXPECT_TRUE(grid()->cards().empty());
}

TEST_F(AppSidebarTest, NewFolderIsMadeAtTheTopAndShown)
{
    auto* newFolder = sidebar()->findChild<QToolButton*>("New Folder");
    ASSERT_NE(newFolder, nullptr);
    QTest::mouseClick(newFolder, Qt::LeftButton);
    // The tree row and the folder on disk are checked separately, as either could exist without
    // the other.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree()->node(ws + "/New Folder") != nullptr; }, 5000));
    EXPECT_TRUE(QDir(ws + "/New Folder").exists());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return tree()->node(ws + "/New Folder")->property("data-selected").toString() == "on"; }, 5000))
        << "the new folder is shown";
    // The name is now taken, so the second folder gets a counter: "New Folder (1)".
    QTest::mouseClick(newFolder, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree()->node(ws + "/New Folder (1)") != nullptr; }, 5000));
}

TEST_F(AppSidebarTest, CloseSidebarTurnsTheSettingOffOnDisk)
{
    auto* close = sidebar()->findChild<kit::Button*>("Close Sidebar");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->toolTip(), "Close Sidebar");
    // The setting must start as on, or the check after the click would prove nothing.
    ASSERT_TRUE(application().stores().settings.showSidebar());
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(application().stores().settings.showSidebar());
    // The value in memory changes with the click, while the file may be written later, so the file
    // is polled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return settingsText().contains("\"showSidebar\":false"); }, 5000))
        << settingsText().toStdString();
}

} // namespace
} // namespace brivo::ui
