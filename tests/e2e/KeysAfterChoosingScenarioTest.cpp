// Where the keys go as a person meets the screen: into the search field once Search is
// chosen, and to the canvas after the Image tool's chooser, which opens in the screen's
// looks in the Pictures folder.

#include "Program.h"
#include "app/ui/headers/FolderHeader.h"
#include "app/ui/kit/Input.h"
#include "app/ui/kit/SidebarParts.h"
#include "app/ui/screen/AppRoot.h"
#include "engine/editor/Editor.h"
#include "engine/editor/tools/Handler.h"
#include "host/MainWindow.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace brivo::e2e {
namespace {

// Drives the real window and checks which widget or tool receives the keys that follow a choice.
// The file dialog is found by polling the visible top-level widgets for up to three seconds, with
// null as the answer if none appears. Both tests wait for the folder view first, and wait again
// for the tool or the focus to change before they press a key, since a key sent earlier could
// reach the wrong receiver.
QFileDialog* openFileDialog()
{
    QFileDialog* dialog = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QFileDialog*>(top); d && d->isVisible())
                    dialog = d;
            return dialog != nullptr;
        },
        3000);
    return shown ? dialog : nullptr;
}

TEST(ImageChooserScenario, OpensInPicturesDressedAndTheNextKeyGoesToTheCanvas)
{
    Home home;
    // Made before the program starts, so the chooser has a folder to open in.
    ASSERT_TRUE(QDir().mkpath(home.path() + "/Pictures"));
    TestClock clock;
    Program p(home, clock);
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.root().view() == ui::AppRoot::View::Folder; }, 5000));
    ASSERT_TRUE(p.openNewFile());

    ASSERT_TRUE(p.chooseTool("Image"));
    QFileDialog* dialog = openFileDialog();
    ASSERT_NE(dialog, nullptr);
    // Both sides go through QDir, so differences in how the path is written do not count.
    EXPECT_EQ(QDir(dialog->directory()).absolutePath().toStdString(),
        QDir(home.path() + "/Pictures").absolutePath().toStdString());
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    for (QAbstractButton* button : buttons->buttons()) {
        EXPECT_EQ(button->property("slot").toString(), "button") << button->text().toStdString();
        // The accepting button is to be "default" and the others, such as one that cancels,
        // "outline".
        EXPECT_EQ(button->property("variant").toString(),
            buttons->buttonRole(button) == QDialogButtonBox::AcceptRole ? "default" : "outline");
    }
    // Closes the dialog as a cancel does, with no picture chosen.
    dialog->reject();
    Program::settle();
    // The R below tests the canvas only once the Image tool has given way to Select. The handler
    // may be null during the change, so it is checked before its id is read.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            Handler* h = p.editor().getActiveHandler();
            return h && h->id == "Select";
        },
        3000))
        << "a cancelled chooser completes the tool";

    // The first key after the chooser is the canvas's: R chooses the rectangle.
    p.key(Qt::Key_R);
    Program::settle();
    Handler* active = p.editor().getActiveHandler();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->id, "Rectangle");
}

TEST(SearchScenario, ChoosingSearchInTheSidebarTakesTheTypingAtOnce)
{
    Home home;
    TestClock clock;
    Program p(home, clock);
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.root().view() == ui::AppRoot::View::Folder; }, 5000));
    ui::kit::SidebarMenuButton* search = nullptr;
    // Matched by part of its text, and hidden buttons are passed over.
    for (auto* button : p.window().findChildren<ui::kit::SidebarMenuButton*>())
        if (button->text().contains("Search") && button->isVisible())
            search = button;
    ASSERT_NE(search, nullptr);
    p.clickOn(*search);
    ui::SearchBox* box = p.root().folderHeader()->searchBox();
    // Visible is not enough: the typing below names no widget, so the field must hold the focus
    // first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->isVisible() && box->input()->hasFocus(); }, 3000));
    p.type("plan");
    EXPECT_EQ(box->input()->text().toStdString(), "plan");
}

} // namespace
} // namespace brivo::e2e
