/*
 * Tests the settings dialog: opening and closing with the application state, choosing a workspace
 * folder, and how the panel is painted. The fixture gives the dialog a fake folder picker and a
 * fake workspace set-up, both of which record their calls and answer before they return, so the
 * tests need no waiting. A chosen folder passes from the picker into the settings, then through
 * the set-up, and a failed set-up brings the earlier folder back.
 */
#include "app/ui/dialogs/SettingsDialog.h"

#include "app/core/AppStateStore.h"
#include "app/core/SettingsStore.h"
#include "app/ui/kit/Button.h"
#include "app/ui/theme/ThemeTokens.h"
#include "tests/ui/dialogs/DialogTestEnv.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace brivo::ui {
namespace {

// The dialog holds references to the other members through its callbacks, so it is declared last
// and destroyed first.
struct SettingsFixture : ::testing::Test {
    testing::Profile profile;
    app::SettingsStore settings { &profile.storage };
    app::AppStateStore appState;
    std::vector<Json> pickerOptions;
    // What the picker returns; null means that the user cancelled.
    Json answer = nullptr;
    std::vector<std::string> setups; // the folder each set-up saw
    std::optional<QString> setupError;
    std::unique_ptr<SettingsDialog> dialog;

    SettingsFixture()
    {
        dialog = std::make_unique<SettingsDialog>(
            &profile.window, appState, settings,
            [this](const Json& options, std::function<void(const Json&)> done) {
                pickerOptions.push_back(options);
                done(answer);
            },
            [this](std::function<void(std::optional<QString>)> done) {
                // The setting is read at the moment of the call, so the record proves that the
                // folder was stored before the set-up ran.
                setups.push_back(settings.workspaceDir().value_or(""));
                // The call has just been recorded, so a size of 1 means the first set-up. Only
                // that one can fail; the second, for the restored folder, succeeds.
                done(setups.size() == 1 ? setupError : std::nullopt);
            });
    }
    QString description() const { return dialog->folderDescription()->text(); }
};

using SettingsDialogTest = SettingsFixture;

TEST_F(SettingsDialogTest, OpensWithTheSettingAndClosesOnEscape)
{
    EXPECT_FALSE(dialog->isOpen());
    appState.setShowSettings(true);
    EXPECT_TRUE(dialog->isOpen());
    EXPECT_EQ(dialog->panel()->size(), QSize(768, 600));
    EXPECT_FALSE(dialog->closeButton()->isVisible());
    EXPECT_EQ(dialog->panel()->accessibleName(), "Settings");
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    // Closing also clears the flag in the application state, not just the visible dialog.
    EXPECT_FALSE(appState.showSettings());
    EXPECT_FALSE(dialog->isOpen());
}

TEST_F(SettingsDialogTest, ChoosingAFolderStoresItAndSetsTheWorkspaceUp)
{
    appState.setShowSettings(true);
    EXPECT_EQ(description(), "No workspace selected");
    answer = "/home/someone/Notes";
    QTest::mouseClick(dialog->selectFolderButton(), Qt::LeftButton);
    ASSERT_EQ(pickerOptions.size(), 1u);
    EXPECT_EQ(pickerOptions[0],
        (Json { { "directory", true }, { "multiple", false }, { "title", "Select Workspace Folder" } }));
    EXPECT_EQ(description(), "/home/someone/Notes");
    EXPECT_EQ(setups, std::vector<std::string> { "/home/someone/Notes" });
    // Reading the stored file shows that the folder was written out and not only kept in memory.
    EXPECT_TRUE(profile.storage.read("settings.json").contains(R"("workspaceDir":"/home/someone/Notes")"));
    EXPECT_TRUE(dialog->isOpen());
    EXPECT_TRUE(profile.window.grab().save(QStringLiteral(QT_TESTCASE_BUILDDIR "/settings-dialog.png")));
}

// The page list follows the panel's rounded left corners and the section header draws its
// bottom border, in both themes.
TEST_F(SettingsDialogTest, ThePageListStaysInsideTheRoundedPanelAndTheHeaderHasItsBorder)
{
    appState.setShowSettings(true);
    QWidget* panel = dialog->panel();
    auto* header = panel->findChild<QWidget*>("settings-section-header");
    ASSERT_TRUE(header);
    for (bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Theme::instance().apply(dark);
        const ThemeColors& colors = themeColors(dark);
        // The whole window is grabbed because the corner pixels show what lies behind the panel.
        // Widget points serve directly as image pixels, which needs a device pixel ratio of 1.
        const QImage shot = profile.window.grab().toImage();
        const QPoint origin = panel->mapTo(&profile.window, QPoint(0, 0));
        auto at
            = [&](int x, int y) { return QColor(shot.pixel(origin + QPoint(x, y))).name().toStdString(); };
        EXPECT_EQ(at(12, panel->height() / 2), colors.sidebar.name().toStdString());
        // Two pixels in from the corner is still outside the curve, so the list's colour there
        // would mean that it spills over.
        EXPECT_NE(at(2, 2), colors.sidebar.name().toStdString()) << "top-left corner";
        EXPECT_NE(at(2, panel->height() - 3), colors.sidebar.name().toStdString()) << "bottom-left corner";
        // The bottom border is in the header's last pixel row, hence height minus 1.
        const QPoint bottom
            = header->mapTo(&profile.window, QPoint(header->width() / 2, header->height() - 1));
        // The border colour may be translucent: it lies over the page background.
        const QColor b = colors.border;
        const QColor g = colors.background;
        // Blends one channel by the border's opacity: 0 over 200 at an opacity of 0.25 gives 150.
        const auto mix
            = [&](int over, int under) { return qRound(over * b.alphaF() + under * (1 - b.alphaF())); };
        const QColor line(mix(b.red(), g.red()), mix(b.green(), g.green()), mix(b.blue(), g.blue()));
        const QColor drawn = shot.pixel(bottom);
        // The painter may round differently from the blend above, so 2 steps of difference are
        // allowed.
        EXPECT_NEAR(drawn.red(), line.red(), 2)
            << drawn.name().toStdString() << " " << line.name().toStdString();
        EXPECT_NEAR(drawn.green(), line.green(), 2);
        EXPECT_NEAR(drawn.blue(), line.blue(), 2);
    }
    Theme::instance().apply(false);
}

TEST_F(SettingsDialogTest, CancellingChangesNothing)
{
    settings.setWorkspaceDir("/data/ws");
    const QByteArray before = profile.storage.read("settings.json");
    // The dialog is never opened here; chooseFolder works without it.
    answer = nullptr;
    dialog->chooseFolder();
    EXPECT_EQ(profile.storage.read("settings.json"), before);
    EXPECT_TRUE(setups.empty());
    EXPECT_EQ(description(), "/data/ws");
    answer = Json::array({ "/a", "/b" }); // only a text answer is acted upon
    dialog->chooseFolder();
    EXPECT_EQ(profile.storage.read("settings.json"), before);
}

TEST_F(SettingsDialogTest, AFolderThatCannotBeSetUpIsNotKept)
{
    settings.setWorkspaceDir("/data/ws");
    setupError = QStringLiteral("Permission denied");
    answer = "/root/forbidden";
    dialog->chooseFolder();
    EXPECT_EQ(*settings.workspaceDir(), "/data/ws");
    EXPECT_EQ(description(), "/data/ws");
    // The dialog is closed in this test, so isVisible would be false whatever the label's own
    // state; isVisibleTo asks only up to the panel.
    EXPECT_TRUE(dialog->errorLabel()->isVisibleTo(dialog->panel()));
    EXPECT_TRUE(dialog->errorLabel()->text().contains("Permission denied"));
    // The refused folder is tried first, then the earlier one is stored again and set up again.
    EXPECT_EQ(setups, (std::vector<std::string> { "/root/forbidden", "/data/ws" }));
}

} // namespace
} // namespace brivo::ui
