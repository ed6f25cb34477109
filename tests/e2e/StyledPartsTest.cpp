// The style sheet names, for each kit part, the Qt class its widgets are instances of, and the
// style engine applies a part's rules only to widgets of that class. A part put on a widget of
// another class would silently lose its looks: every part on screen, in every dialog, the
// panel, the menus and the narrow window's sheet, must be of the class the sheet names.

#include "Program.h"
#include "app/core/CoreStores.h"
#include "app/ui/theme/StyleSheet.h"
#include "host/MainWindow.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace brivo::e2e {
namespace {

TEST(StyledParts, EveryPartOnScreenIsOfTheClassItsRulesName)
{
    Home home;
    TestClock clock;
    Program p(home, clock);
    ASSERT_TRUE(p.start());
    p.window().resize(1280, 800);
    ASSERT_TRUE(p.waitForFolderView());
    ASSERT_TRUE(p.openNewFile());
    ASSERT_TRUE(p.chooseTool("Rectangle"));
    p.drag(QPoint(300, 200), QPoint(500, 350));

    std::set<QString> seen;
    std::map<QString, QString> wrong;
    auto look = [&] {
        Program::settle();
        for (QWidget* widget : QApplication::allWidgets()) {
            const QString part = widget->property("slot").toString();
            const QString widgetClass = ui::partWidgetClass(part);
            if (widgetClass.isEmpty())
                continue;
            seen.insert(part);
            if (!widget->inherits(widgetClass.toLatin1().constData()))
                wrong[part] = QString::fromLatin1(widget->metaObject()->className());
        }
    };
    look();
    for (const char* command :
        { "help:about", "help:keyboard-shortcuts", "view:show-settings", "view:show-export-image-dialog" }) {
        bool done = false;
        p.app().commands.execute(command, Json::object(), [&](app::Outcome) { done = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 3000)) << command;
        look();
        p.key(Qt::Key_Escape);
    }
    p.window().resize(700, 600);
    look();

    for (const auto& [part, widgetClass] : wrong)
        ADD_FAILURE() << "the part " << part.toStdString() << " is on a " << widgetClass.toStdString()
                      << ", not a " << ui::partWidgetClass(part).toStdString();
    // The walk reached the parts it is meant to check.
    for (const char* part : { "button", "toggle", "label", "dialog-description", "sidebar-menu-button",
             "number-field", "tabs-trigger", "select-trigger", "sheet-content", "file-card" })
        EXPECT_TRUE(seen.count(part)) << part;
}

} // namespace
} // namespace brivo::e2e
