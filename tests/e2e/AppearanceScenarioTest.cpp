// The program's own settings as a person changes them: dark mode from the header and its
// keys, the keyboard shortcuts opened and closed with keys, and another workspace folder
// chosen in the settings dialog; "settings.json" and the folders follow, also after a restart.

#include "Program.h"
#include "app/core/CoreStores.h"
#include "app/core/SettingsStore.h"
#include "app/ui/dialogs/KeyboardShortcutsDialog.h"
#include "app/ui/dialogs/SettingsDialog.h"
#include "app/ui/headers/FolderHeader.h"
#include "app/ui/screen/AppRoot.h"
#include "engine/editor/Editor.h"
#include "engine/editor/tools/Handler.h"
#include "engine/model/shapes/Page.h"
#include "engine/view/CanvasWidget.h"
#include "host/MainWindow.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace brivo::e2e {
namespace {

// How light a picture is on the whole, 0…255.
int lightness(const QImage& image)
{
    qint64 sum = 0, count = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4, ++count)
            sum += qGray(image.pixel(x, y));
    return count ? int(sum / count) : 0;
}

struct AppearanceScenario : ::testing::Test {
    Home home;
    TestClock clock;

    static Json settingsOnDisk()
    {
        return readDocument(
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/settings.json");
    }

    // The one widget of that name a person can see now.
    template <typename T> static T* visible(Program& p, const QString& name)
    {
        for (auto* w : p.window().findChildren<T*>(name))
            if (w->isVisible())
                return w;
        ADD_FAILURE() << "nothing named " << name.toStdString() << " is shown";
        return nullptr;
    }

    static QImage windowImage(Program& p)
    {
        Program::settle();
        return p.window().grab().toImage();
    }

    // The shown file dialog, once it is open.
    static QFileDialog* fileDialog()
    {
        QFileDialog* found = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<QFileDialog*>(top); d && d->isVisible())
                        found = d;
                return found != nullptr;
            },
            5000);
        return found;
    }
};

TEST_F(AppearanceScenario, DarkModeShortcutsAndAnotherWorkspaceFolderLastAcrossARestart)
{
    const QString elsewhere = home.path() + "/Boards";
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    {
        Program p(home, clock);
        ASSERT_TRUE(p.start());
        ASSERT_TRUE(p.waitForFolderView());
        const int light = lightness(windowImage(p));
        EXPECT_GT(light, 160) << "a first start is light";

        // Dark from the header's button; the setting is written at once.
        auto* toggle = visible<QAbstractButton>(p, "Toggle Dark Mode");
        ASSERT_NE(toggle, nullptr);
        p.clickOn(*toggle);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return settingsOnDisk().value("state", Json::object()).value("darkMode", false); }, 5000))
            << settingsOnDisk().dump();
        EXPECT_LT(lightness(windowImage(p)), 80) << "the window turns dark";

        // The editor follows, and its keys turn it light and dark again.
        ASSERT_TRUE(p.openNewFile());
        EXPECT_TRUE(p.editor().getDarkMode());
        const int darkCanvas = lightness(p.canvasImage());
        EXPECT_LT(darkCanvas, 80) << "the canvas is dark";
        p.key(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_FALSE(p.app().stores().settings.darkMode());
        EXPECT_GT(lightness(p.canvasImage()), 160);
        p.key(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_TRUE(p.editor().getDarkMode());
        EXPECT_EQ(lightness(p.canvasImage()), darkCanvas);

        // The shortcuts: "?" opens them over the editor, Escape closes them.
        // The dialogs are built as they first open.
        EXPECT_EQ(p.window().findChild<ui::KeyboardShortcutsDialog*>(), nullptr);
        p.key(Qt::Key_Question, Qt::ShiftModifier);
        ui::KeyboardShortcutsDialog* shortcuts = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                shortcuts = p.window().findChild<ui::KeyboardShortcutsDialog*>("keyboard-shortcuts-dialog");
                return shortcuts && shortcuts->isOpen() && shortcuts->isVisible();
            },
            3000))
            << "Shift+/ shows the shortcuts";
        EXPECT_GE(shortcuts->findChildren<QWidget*>("shortcut-row").size(), 30);
        const size_t shapes = p.page().children.size();
        p.key(Qt::Key_R);
        p.key(Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shortcuts->isOpen(); }, 3000)) << "Escape closes them";
        EXPECT_EQ(p.editor().getActiveHandler()->id, "Select") << "keys under the dialog reach no tool";
        EXPECT_EQ(p.page().children.size(), shapes);

        // Settings from the sidebar's footer: another workspace folder.
        auto* open = p.find<QAbstractButton>("sidebar-settings");
        ASSERT_NE(open, nullptr);
        p.clickOn(*open);
        ui::SettingsDialog* settings = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                settings = p.window().findChild<ui::SettingsDialog*>("settings-dialog");
                return settings && settings->isOpen();
            },
            3000));
        auto* folder = settings->findChild<QLabel*>("settings-workspace-folder");
        ASSERT_NE(folder, nullptr);
        EXPECT_EQ(folder->text(), home.workspace());
        auto* select = settings->findChild<QAbstractButton*>("settings-select-folder");
        ASSERT_NE(select, nullptr);
        // Cancelled first: nothing changes. The dark-mode keys' writes land first.
        ASSERT_TRUE(QTest::qWaitFor([&] { return p.app().stores().appDataStorage.isIdle(); }, 5000));
        const Json settingsBefore = settingsOnDisk();
        p.clickOn(*select);
        QFileDialog* cancelled = fileDialog();
        ASSERT_NE(cancelled, nullptr) << "the folder chooser opens";
        QTest::keyClick(cancelled, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !cancelled->isVisible(); }, 3000));
        Program::settle();
        EXPECT_EQ(folder->text(), home.workspace());
        EXPECT_EQ(settingsOnDisk(), settingsBefore);
        EXPECT_TRUE(settings->isOpen()) << "the settings stay open";

        p.clickOn(*select);
        QFileDialog* chooser = fileDialog();
        ASSERT_NE(chooser, nullptr) << "the folder chooser opens";
        auto* name = chooser->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setFocus();
        QTest::keyClicks(name, elsewhere);
        QTest::keyClick(name, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return folder->text() == elsewhere; }, 5000))
            << "the dialog shows the choice";
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return QDir(elsewhere + "/Drafts").exists() && QDir(elsewhere + "/.brivo").exists()
                    && QDir(elsewhere + "/.trash").exists();
            },
            5000))
            << "the new workspace is set up";
        EXPECT_EQ(settingsOnDisk()["state"].value("workspaceDir", ""), elsewhere.toStdString());
        p.key(Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !settings->isOpen(); }, 3000))
            << "Escape closes the settings";

        // The open document stays where it is and keeps being saved there.
        const QString working = p.workingFile();
        EXPECT_TRUE(working.startsWith(home.drafts() + "/")) << working.toStdString();
        p.canvas().setFocus();
        p.key(Qt::Key_R);
        p.drag({ 300, 220 }, { 460, 340 });
        ASSERT_EQ(p.page().children.size(), shapes + 1);
        ASSERT_TRUE(p.waitForAutoSave());
        EXPECT_EQ(shapesOf(readDocument(working)).size(), shapes + 1)
            << "the edit made after the change is kept";
        ASSERT_TRUE(p.close());
    }

    // The next start is dark at once and shows the new workspace's Drafts.
    Program again(home, clock);
    ASSERT_TRUE(again.start());
    EXPECT_TRUE(again.app().stores().settings.darkMode());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto f = again.root().folderHeader()->folder();
            return again.root().view() == ui::AppRoot::View::Folder && f && f->tag == "drafts";
        },
        5000));
    EXPECT_EQ(again.root().folderHeader()->folder()->fullPath, elsewhere + "/Drafts");
    EXPECT_LT(lightness(windowImage(again)), 80) << "dark from the first frame";
}

} // namespace
} // namespace brivo::e2e
