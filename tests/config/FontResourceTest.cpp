/*
 * Loads each embedded font into Qt's font database and checks the family it registers under. The
 * test walks the resource table, keeps the keys below "/fonts/", and compares what Qt reports with
 * a table of key prefixes.
 */
#include "host/config/ResourceTable.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using brivo::host::ResourceTable;

TEST(FontResources, EveryFontRegistersUnderItsFamily)
{
    // An offscreen application for this test, with HOME and XDG_* in a temporary folder.
    QTemporaryDir home;
    for (const char* name :
        { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR" })
        qputenv(name, home.path().toUtf8());
    // Must be set before the application is constructed, since the constructor picks the platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps referring to argc and argv, so they are declared before it and outlive
    // it.
    int argc = 1;
    char name[] = "test_config";
    char* argv[] = { name, nullptr };
    QGuiApplication app(argc, argv);
    const std::pair<const char*, const char*> families[] = {
        { "/fonts/Archivo-", "Archivo" },
        { "/fonts/Inter-", "Inter" },
        { "/fonts/JetBrainsMono-", "JetBrains Mono" },
        { "/fonts/Newsreader-", "Newsreader" },
        { "/fonts/Tessaline-", "Tessaline" },
        { "/fonts/STIXGeneral-", "STIXGeneral" },
    };
    int registered = 0;
    for (const auto& entry : ResourceTable::embedded().entries()) {
        if (!entry.key.starts_with("/fonts/"))
            continue;
        const auto bytes = ResourceTable::embedded().get(entry.key);
        ASSERT_TRUE(bytes) << entry.key;
        const int id = QFontDatabase::addApplicationFontFromData(
            QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size())));
        ASSERT_NE(id, -1) << entry.key;
        const QStringList loaded = QFontDatabase::applicationFontFamilies(id);
        // A font that matches no prefix is still loaded and counted, but its family goes
        // unchecked.
        for (const auto& [prefix, family] : families)
            if (entry.key.starts_with(prefix)) {
                EXPECT_TRUE(loaded.contains(family)) << entry.key << ": " << loaded.join(", ").toStdString();
            }
        ++registered;
    }
    // Without the count the loop would also pass on a table with no fonts.
    EXPECT_EQ(registered, 71);
}
