// The settings as the program keeps them: "settings.json" in the application-data
// folder, written and read through the host's file service.

#include "CoreTestEnv.h"
#include "app/core/CoreStores.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace brivo::app;

namespace {
// A file that cannot be opened gives empty bytes, so the caller's comparison fails with a readable
// difference.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

TEST(SettingsFileTest, WritesAndReadsBackThroughTheHost)
{
    coretest::TempHome home;
    coretest::TestHost host;
    QDir().mkpath(home.appData());
    {
        CoreStores stores(host.bridge, home.appData());
        // The host answers later, through the event loop, so the settings are not known right
        // after construction.
        ASSERT_TRUE(coretest::waitFor([&] { return stores.settings.isRead(); }));
        // The read is finished but found no file: being read and being hydrated are separate
        // states.
        EXPECT_FALSE(stores.settings.hasHydrated());
        stores.settings.setDarkMode(true);
        stores.settings.toggleSnapToGrid();
        stores.settings.setWorkspaceDir("/tmp/ws");
        // Writes are also finished later. Waiting for the storage to be idle makes sure the last
        // one is on disk before the stores go away and the file is compared.
        ASSERT_TRUE(coretest::waitFor([&] { return stores.appDataStorage.isIdle(); }));
    }
    EXPECT_EQ(readFile(home.appData() + "/settings.json"),
        R"({"state":{"workspaceDir":"/tmp/ws","darkMode":true,"showGrid":true,"snapToGrid":true,)"
        R"("snapToObjects":false,"showSidebar":true,"exportImageOptions":{"scale":1,"dark":false,)"
        R"("fillBackground":true,"format":"image/png","margin":4}},"version":0})");

    CoreStores again(host.bridge, home.appData());
    ASSERT_TRUE(coretest::waitFor([&] { return again.settings.isRead(); }));
    EXPECT_TRUE(again.settings.hasHydrated());
    EXPECT_TRUE(again.settings.darkMode());
    EXPECT_EQ(*again.settings.workspaceDir(), "/tmp/ws");
    // The newest stores have taken the place of the destroyed ones as the current instance.
    EXPECT_EQ(&CoreStores::current(), &again);
}
