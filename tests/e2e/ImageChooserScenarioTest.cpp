// The Image tool's file chooser as a person meets it: in the screen's looks, in the
// Pictures folder, and out of the way of the keys once it is closed.

#include "Program.h"
#include "app/ui/screen/AppRoot.h"
#include "engine/editor/Editor.h"
#include "engine/editor/tools/Handler.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace brivo::e2e {
namespace {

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
    ASSERT_TRUE(QDir().mkpath(home.path() + "/Pictures"));
    TestClock clock;
    Program p(home, clock);
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.root().view() == ui::AppRoot::View::Folder; }, 5000));
    ASSERT_TRUE(p.openNewFile());

    ASSERT_TRUE(p.chooseTool("Image"));
    QFileDialog* dialog = openFileDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(QDir(dialog->directory()).absolutePath().toStdString(),
        QDir(home.path() + "/Pictures").absolutePath().toStdString());
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    for (QAbstractButton* button : buttons->buttons()) {
        EXPECT_EQ(button->property("slot").toString(), "button") << button->text().toStdString();
        EXPECT_EQ(button->property("variant").toString(),
            buttons->buttonRole(button) == QDialogButtonBox::AcceptRole ? "default" : "outline");
    }
    dialog->reject();
    Program::settle();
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

} // namespace
} // namespace brivo::e2e
