/*
 * Checks that binding a widget to the settings store applies the theme at once, and that later
 * dark mode changes reach the widget's class property, the Theme singleton and the application
 * palette.
 */
#include "app/ui/theme/ThemeBinding.h"

#include "app/core/SettingsStore.h"
#include "app/ui/theme/Theme.h"
#include "tests/ui/dialogs/DialogTestEnv.h"

#include <gtest/gtest.h>

namespace brivo::ui {
namespace {

TEST(ThemeBinding, FollowsDarkModeOfTheSettings)
{
    testing::Profile profile;
    app::SettingsStore settings(&profile.storage);
    QWidget root;
    bindThemeToSettings(settings, &root);
    EXPECT_EQ(root.property("class").toString(), "light");
    settings.setDarkMode(true);
    EXPECT_EQ(root.property("class").toString(), "dark");
    EXPECT_TRUE(Theme::instance().isDark());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), themeColors(true).background);
    settings.setDarkMode(false);
    EXPECT_EQ(root.property("class").toString(), "light");
    // The singleton outlives the local root, so it has to let go of the widget before this scope
    // ends.
    Theme::instance().setRoot(nullptr);
}

} // namespace
} // namespace brivo::ui
