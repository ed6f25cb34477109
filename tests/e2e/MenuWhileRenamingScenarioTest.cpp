// The canvas menu stays shut while the document's name is being typed in the header;
// the next right click, once the name is done, opens it.

#include "Program.h"
#include "app/ui/files/EditableLabel.h"
#include "engine/view/CanvasWidget.h"
#include "host/MainWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace brivo::e2e {
namespace {

TEST(MenuWhileRenamingScenario, ARightClickOnTheCanvasWhileRenamingOpensNoMenu)
{
    Home home;
    TestClock clock;
    Program p(home, clock);
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.openNewFile());
    auto* name = p.find<ui::EditableLabel>("editor-header-name");
    ASSERT_NE(name, nullptr);
    p.doubleClickOn(*name->label());
    ASSERT_TRUE(QTest::qWaitFor([&] { return name->isEditing() && name->field()->hasFocus(); }, 3000));
    p.type("Plan");

    p.clickOn(p.canvas(), Qt::RightButton, {}, QPoint(300, 300));
    Program::settle();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu opened over the name being typed";
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
        menu->close();

    // Done with the name, a right click opens the menu again.
    Program::settle();
    p.clickOn(p.canvas(), Qt::RightButton, {}, QPoint(320, 300));
    EXPECT_TRUE(
        QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, 3000));
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
        menu->close();
}

} // namespace
} // namespace brivo::e2e
