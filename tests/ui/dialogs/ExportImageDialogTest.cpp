#include "app/ui/dialogs/ExportImageDialog.h"

#include "app/core/AppStateStore.h"
#include "app/core/CommandManager.h"
#include "app/core/SettingsStore.h"
#include "app/ui/kit/Button.h"
#include "app/ui/kit/Slider.h"
#include "app/ui/kit/Switch.h"
#include "app/ui/kit/Tabs.h"
#include "app/ui/theme/ThemeTokens.h"
#include "engine/model/JsonWriter.h"
#include "tests/ui/dialogs/DialogTestEnv.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

namespace brivo::ui {
namespace {

// Members are destroyed in reverse order, so the dialog goes before the stores, the commands and
// the parent window it was built with.
struct ExportFixture : ::testing::Test {
    testing::Profile profile;
    app::SettingsStore settings { &profile.storage };
    app::DialogStore store;
    app::CommandManager commands;
    std::vector<std::pair<std::string, Json>> runs;
    std::map<std::string, std::string> failures; // command id → error
    std::vector<std::string> selection;
    QStringList errors;
    qint64 now = 0;
    // Callbacks ordered by due time on the fake clock; those due at the same time run in the order
    // they were added.
    std::multimap<qint64, std::function<void()>> due;
    std::unique_ptr<ExportImageDialog> dialog;

    ExportFixture()
    {
        // The export commands' argument shape, so the manager passes what the dialog sends.
        const app::ArgShape shape = { { "shapeIdArray", app::ArgRule::optionalTextList() },
            { "format", app::ArgRule::optionalText() }, { "scale", app::ArgRule::optionalNumber() },
            { "dark", app::ArgRule::optionalBoolean() },
            { "fillBackground", app::ArgRule::optionalBoolean() },
            { "margin", app::ArgRule::optionalNumber() } };
        // The lambda copies `id`, as the loop variable changes before a command runs.
        for (const char* id : { "file:export-image", "edit:copy-image-to-clipboard" })
            commands.registerCommand(id, "", shape, [this, id](const Json& args, app::Done done) {
                // Recorded before the outcome is chosen, so failed attempts count in `runs` too.
                runs.emplace_back(id, args);
                if (failures.count(id))
                    done(app::Outcome::reject(failures[id]));
                else
                    done(app::Outcome::resolve());
            });
        dialog = std::make_unique<ExportImageDialog>(&profile.window, store, settings, deps());
        store.show(true);
    }
    ExportImageDialog::Deps deps()
    {
        ExportImageDialog::Deps d;
        d.execute = ExportImageDialog::commandRunner(commands);
        d.selectedShapeIds = [this] { return selection; };
        d.notifyError = [this](const QString& text) { errors << text; };
        // The owner object is ignored, so an entry stays in `due` even after its dialog is
        // replaced.
        d.schedule = [this](int ms, QObject*, std::function<void()> callback) {
            due.emplace(now + ms, std::move(callback));
        };
        return d;
    }
    // The clock jumps to its end before callbacks run, so one that schedules again counts from the
    // new time. With delay 0 it would run within the same call.
    void advance(qint64 ms)
    {
        now += ms;
        while (!due.empty() && due.begin()->first <= now) {
            // Moved out and erased before the call, because the callback may add entries to `due`
            // and must not be destroyed while running.
            auto callback = std::move(due.begin()->second);
            due.erase(due.begin());
            callback();
        }
    }
    // The new dialog is built before the assignment deletes the old one, so for a moment both are
    // attached to the same store and settings.
    void rebuild() { dialog = std::make_unique<ExportImageDialog>(&profile.window, store, settings, deps()); }
    void press(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
};

using ExportImageDialogTest = ExportFixture;

TEST_F(ExportImageDialogTest, AFreshProfileShowsTheDefaults)
{
    EXPECT_TRUE(dialog->isOpen());
    EXPECT_EQ(dialog->panel()->width(), 420);
    EXPECT_EQ(dialog->titleLabel()->text(), "Export Image");
    EXPECT_TRUE(dialog->formatTabs()->trigger("image/png")->isChecked());
    EXPECT_TRUE(dialog->scaleTabs()->trigger("1")->isChecked());
    EXPECT_TRUE(dialog->fillBackgroundSwitch()->isChecked());
    // A profile with nothing stored gets margin 4; stored options that lack a margin give 0, as a
    // later test expects.
    EXPECT_EQ(dialog->marginSlider()->values(), std::vector<double> { 4 });
    EXPECT_EQ(dialog->marginSlider()->thumbCount(), 1);
    EXPECT_EQ(dialog->exportButton()->text(), "Export");
    EXPECT_EQ(dialog->copyButton()->text(), "Copy to clipboard");
    EXPECT_EQ(dialog->exportButton()->iconName(), "download");
    EXPECT_TRUE(dialog->messages().isEmpty());
    EXPECT_TRUE(profile.window.grab().save(QStringLiteral(QT_TESTCASE_BUILDDIR "/export-image-dialog.png")));
}

TEST_F(ExportImageDialogTest, ControlsWriteTheSettingsAtOnce)
{
    press(dialog->fillBackgroundSwitch());
    EXPECT_TRUE(profile.storage.read("settings.json").contains(R"("fillBackground":false)"));
    press(dialog->formatTabs()->trigger("image/svg+xml"));
    EXPECT_TRUE(profile.storage.read("settings.json").contains(R"("format":"image/svg+xml")"));
    EXPECT_TRUE(dialog->formatTabs()->trigger("image/svg+xml")->isChecked());
    // Choosing SVG disables copying, while export stays available in that format.
    EXPECT_FALSE(dialog->copyButton()->isEnabled());
    press(dialog->scaleTabs()->trigger("2"));
    EXPECT_TRUE(profile.storage.read("settings.json").contains(R"("scale":2)"));
    dialog->marginSlider()->setFocus();
    // One key press moves the margin from 4 to 8, a step of 4.
    QTest::keyClick(dialog->marginSlider(), Qt::Key_Right);
    EXPECT_TRUE(profile.storage.read("settings.json").contains(R"("margin":8)"));

    // After a restart the dialog shows the last choices.
    app::SettingsStore reread(&profile.storage);
    // This store is never shown: the controls take their values from the settings without the
    // dialog being opened.
    app::DialogStore otherStore;
    ExportImageDialog again(&profile.window, otherStore, reread, deps());
    EXPECT_TRUE(again.formatTabs()->trigger("image/svg+xml")->isChecked());
    EXPECT_TRUE(again.scaleTabs()->trigger("2")->isChecked());
    EXPECT_FALSE(again.fillBackgroundSwitch()->isChecked());
    EXPECT_EQ(again.marginSlider()->values(), std::vector<double> { 8 });
}

TEST_F(ExportImageDialogTest, ExportSendsTheArgumentsAndBlocksForThreeSeconds)
{
    settings.setDarkMode(true);
    press(dialog->exportButton());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].first, "file:export-image");
    // The text comparison also fixes the order of the keys. `dark` follows the app's dark mode
    // setting and has no control in this test.
    EXPECT_EQ(toJsonText(runs[0].second),
        R"({"shapeIdArray":[],"format":"image/png","scale":1,"dark":true,"fillBackground":true,"margin":4})");
    EXPECT_EQ(dialog->messages(), QStringList { "Exported to the downloads folder!" });
    EXPECT_EQ(dialog->exportButton()->iconName(), "check");

    // While the message stands, a press runs no command. The block ends when 2999 + 1 = 3000 ms
    // have passed, and the message goes with it.
    press(dialog->exportButton());
    EXPECT_EQ(runs.size(), 1u);
    advance(2999);
    press(dialog->exportButton());
    EXPECT_EQ(runs.size(), 1u);
    advance(1);
    EXPECT_TRUE(dialog->messages().isEmpty());
    // The selection is read at the time of the press, and its order is kept: "b" stays before "a".
    selection = { "b", "a" };
    press(dialog->exportButton());
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].second["shapeIdArray"], Json::array({ "b", "a" }));
}

TEST_F(ExportImageDialogTest, CopyConfirmsOnlyAfterSuccess)
{
    failures["edit:copy-image-to-clipboard"] = "Clipboard unavailable";
    press(dialog->copyButton());
    EXPECT_TRUE(dialog->messages().isEmpty());
    // The copy error leaves out the command's reason, whereas the export error appends it.
    EXPECT_EQ(errors, QStringList { "Failed to copy image to clipboard." });
    failures.clear();
    press(dialog->copyButton()); // a failure blocks nothing
    EXPECT_EQ(runs.size(), 2u);
    EXPECT_EQ(dialog->messages(), QStringList { "Copied to clipboard!" });
    // Each button has its own block: export runs while copy is still held back. The last copy
    // press is ignored, so the count stays at three: a failed copy, a good copy and an export.
    press(dialog->exportButton());
    EXPECT_EQ(
        dialog->messages(), (QStringList { "Copied to clipboard!", "Exported to the downloads folder!" }));
    press(dialog->copyButton());
    EXPECT_EQ(runs.size(), 3u);
}

TEST_F(ExportImageDialogTest, AFailedExportShowsAnErrorAndAcceptsANewPress)
{
    failures["file:export-image"] = "No page found";
    press(dialog->exportButton());
    EXPECT_TRUE(dialog->messages().isEmpty());
    EXPECT_EQ(errors, QStringList { "Failed to export image. No page found" });
    press(dialog->exportButton());
    EXPECT_EQ(runs.size(), 2u);
}

TEST_F(ExportImageDialogTest, IncompleteStoredOptionsFallBack)
{
    // `fillBackground` is kept as stored, and only the absent fields are filled in.
    settings.set({ { "exportImageOptions", { { "fillBackground", false } } } });
    rebuild();
    EXPECT_TRUE(dialog->formatTabs()->trigger("image/png")->isChecked());
    EXPECT_EQ(dialog->marginSlider()->values(), std::vector<double> { 0 });
    EXPECT_EQ(toJsonText(dialog->commandArgs()),
        R"({"shapeIdArray":[],"format":"image/png","scale":1,"dark":false,"fillBackground":false,"margin":0})");

    // No rebuild this time: the existing dialog must follow a change in the settings by itself.
    settings.set({ { "exportImageOptions", { { "scale", 2.0 }, { "format", "image/webp" } } } });
    EXPECT_TRUE(dialog->scaleTabs()->trigger("2")->isChecked());
    EXPECT_EQ(dialog->commandArgs()["scale"], 2);
    EXPECT_EQ(dialog->commandArgs()["format"], "image/webp");
}

// Values no control offers, as a hand-edited or damaged settings file holds them: the
// dialog shows and sends the defaults, and runs the command.
TEST_F(ExportImageDialogTest, StoredOptionsNoControlOffersAreReplacedByTheDefaults)
{
    // The rows cover an unknown format, wrong letter case, numbers out of range or between the
    // offered steps, and wrong types. The text "4" is not converted to a number, so its margin
    // becomes 0.
    const char* stored[] = {
        R"({"format":"image/x-bogus","scale":1e300,"margin":1e300})",
        R"({"format":"IMAGE/PNG","scale":-1e300,"margin":-4})",
        R"({"format":"","scale":3,"margin":33})",
        R"({"format":null,"scale":0.5,"margin":"4","fillBackground":"no"})",
    };
    for (const char* options : stored) {
        SCOPED_TRACE(options);
        settings.set({ { "exportImageOptions", Json::parse(options) } });
        // Rebuilding makes the dialog meet the odd values at construction, as it would after a
        // restart.
        rebuild();
        EXPECT_TRUE(dialog->formatTabs()->trigger("image/png")->isChecked());
        EXPECT_TRUE(dialog->scaleTabs()->trigger("1")->isChecked());
        EXPECT_EQ(dialog->marginSlider()->values(), std::vector<double> { 0 });
        EXPECT_TRUE(dialog->fillBackgroundSwitch()->isChecked());
        runs.clear();
        errors.clear();
        press(dialog->exportButton());
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(toJsonText(runs[0].second),
            R"({"shapeIdArray":[],"format":"image/png","scale":1,"dark":false,"fillBackground":true,"margin":0})");
        EXPECT_TRUE(errors.isEmpty());
        // Runs the pending three-second callbacks now, before the next pass replaces the dialog
        // they belong to.
        advance(3000);
        // The file keeps what it held.
        EXPECT_EQ(settings.field("exportImageOptions"), Json::parse(options));
    }
}

// The actions fill the footer in two equal columns; each message opens the dialog up to
// its full height, shows its icon and text, and takes the theme's green.
TEST_F(ExportImageDialogTest, FooterColumnsAndMessagesAreLaidOutInBothThemes)
{
    QWidget* panel = dialog->panel();
    // The widgets may have different parents, so their boxes are mapped into panel coordinates
    // before being compared.
    const QRect exportBox(dialog->exportButton()->mapTo(panel, QPoint(0, 0)), dialog->exportButton()->size());
    const QRect copyBox(dialog->copyButton()->mapTo(panel, QPoint(0, 0)), dialog->copyButton()->size());
    EXPECT_EQ(exportBox.width(), copyBox.width());
    const int edge = dialog->titleLabel()->mapTo(panel, QPoint(0, 0)).x();
    EXPECT_EQ(exportBox.left(), edge);
    // QRect::right() is the last pixel inside, hence the - 1 here and in the gap below. A box
    // ending at 19 and one starting at 28 are 28 - 19 - 1 = 8 apart.
    EXPECT_EQ(copyBox.right(), panel->width() - 1 - edge);
    EXPECT_EQ(copyBox.left() - exportBox.right() - 1, 8);

    const int closedHeight = panel->height();
    press(dialog->exportButton());
    press(dialog->copyButton());
    // The panel grows in real time, so the event loop has to run. The messages cannot expire
    // meanwhile, because their timers are on the fake clock.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->height() > closedHeight; }, 3000));
    for (const char* name : { "export-image-copied", "export-image-exported" }) {
        SCOPED_TRACE(name);
        auto* box = panel->findChild<QWidget*>(name);
        auto* text = panel->findChild<QLabel*>(QString::fromLatin1(name) + "-text");
        auto* icon = panel->findChild<QLabel*>(QString::fromLatin1(name) + "-icon");
        ASSERT_TRUE(box && text && icon);
        EXPECT_TRUE(box->isVisible());
        EXPECT_GE(box->height(), box->sizeHint().height());
        EXPECT_GE(text->height(), text->fontMetrics().height());
        EXPECT_EQ(icon->size(), QSize(16, 16));
        EXPECT_TRUE(panel->rect().contains(QRect(box->mapTo(panel, QPoint(0, 0)), box->size())));
        for (bool dark : { false, true }) {
            Theme::instance().apply(dark);
            const QImage image = box->grab().toImage();
            // Four pixels in from the right edge at mid-height, the sample is meant to hit the
            // background and not the text. Comparing names compares red, green and blue without
            // alpha.
            const QColor ground = dark ? fixedColors().green900 : fixedColors().green100;
            EXPECT_EQ(QColor(image.pixel(image.width() - 4, image.height() / 2)).name(), ground.name())
                << (dark ? "dark" : "light");
            // Text and icon ink: pixels near the message green.
            int ink = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixel(x, y);
                    const QColor g = fixedColors().green500;
                    // The comparison adds 1 or 0 per pixel. Differences of 15, 20 and 20 sum to 55
                    // and count; three of 20 reach 60 and do not.
                    ink += std::abs(c.red() - g.red()) + std::abs(c.green() - g.green())
                            + std::abs(c.blue() - g.blue())
                        < 60;
                }
            EXPECT_GT(ink, 80) << (dark ? "dark" : "light");
        }
        // Puts the shared theme back to light for the next box and for later tests.
        Theme::instance().apply(false);
    }
    for (kit::Tabs* tabs : { dialog->formatTabs(), dialog->scaleTabs() })
        EXPECT_EQ(tabs->parentWidget()->height(), 36);
}

TEST_F(ExportImageDialogTest, ClosingKeepsTheFlags)
{
    press(dialog->exportButton());
    // Escape closes through the store, and the dialog object lives on. The fake clock has not
    // moved, so the message is still there when it opens again.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(store.isOpen());
    store.show(true);
    EXPECT_EQ(dialog->messages(), QStringList { "Exported to the downloads folder!" });
}

} // namespace
} // namespace brivo::ui
