/*
 * Drives small hand-made menus through the context-menu host and the drop-down, and checks how
 * model items become actions and what choosing them does. The fixture registers a few commands and
 * one menu called "context"; a chosen item then shows up in `ran` as a command with its arguments,
 * or in a click handler where one is set. Changes to the menu store are expected to reach the
 * actions of an open menu. The last test replaces the menu set and compares how the two renderers
 * treat the same kinds of item.
 */
#include "ScreenTestEnv.h"
#include "app/ui/kit/ContextMenu.h"
#include "app/ui/kit/DropdownMenu.h"
#include "app/ui/menus/MenuContextHost.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace brivo::ui {
namespace {

using app::Json;
using app::MenuItem;

// Each test gets a fresh menu store and an empty `ran` list, so the counts in the tests start from
// zero.
struct MenuRendererTest : ::testing::Test, testing::ScreenEnv {
    MenuRendererTest()
    {
        record("edit:copy");
        record("view:snap-to-grid");
        record("edit:paste");
        // The rule has the same shape as the arguments of the sort item below: an object `sortBy`
        // with the two texts `field` and `direction`.
        record("view:file-sort",
            { { "sortBy",
                app::ArgRule::object(
                    { { "field", app::ArgRule::text() }, { "direction", app::ArgRule::text() } }) } });
        auto item = [](const char* label, const char* id, const char* command, const char* type = "") {
            MenuItem m;
            m.label = label;
            m.id = id;
            m.command = command;
            m.type = type;
            return m;
        };
        MenuItem copy = item("Copy", "edit.copy", "edit:copy");
        copy.subtext = "Ctrl+C";
        MenuItem snap = item("Snap to Grid", "view.snap-to-grid", "view:snap-to-grid", "checkbox");
        MenuItem paste = item("Paste", "edit.paste", "edit:paste");
        // Its command is registered like the others, so a click that runs nothing is due to the
        // disabled item and not to an unknown command.
        paste.enabled = false;
        MenuItem sortDesc = item("Alphabetical: Z-A", "view.sort-name-desc", "view:file-sort");
        sortDesc.commandArgs = Json { { "sortBy", { { "field", "name" }, { "direction", "desc" } } } };
        // It has no command of its own and serves only to hold the nested sort item.
        MenuItem more = item("More", "more", "");
        more.submenu = { sortDesc };
        MenuItem separator = item("", "", "", "separator");
        menus.setMenus({ { "context", { copy, separator, snap, paste, more } } });
    }

    // Searches depth first, testing an action before its submenu, and returns the first match or
    // null. Several callers use the result without a check, so they must pass an id that is in the
    // menu.
    QAction* actionOf(QMenu& menu, const std::string& id)
    {
        for (QAction* action : menu.actions()) {
            if (MenuRenderer::actionId(action) == id)
                return action;
            if (action->menu())
                if (QAction* inner = actionOf(*action->menu(), id))
                    return inner;
        }
        return nullptr;
    }

    // Clicks the centre of the item's rectangle, as a person would, so the menu's own handling of
    // disabled, checkable and plain items takes part. The menu must be visible, and settle() lets
    // the effects arrive before the caller looks at them.
    void clickItem(QMenu& menu, QAction* action)
    {
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(action).center());
        settle();
    }
};

// The steps build on one another: the check item leaves the menu open for the disabled one, and
// the plain item closes it. `ran` therefore grows from 1 to 2 to 3 entries, staying at 1 after the
// disabled click.
TEST_F(MenuRendererTest, ContextMenuRunsCommandsAndFollowsTheStore)
{
    QWidget area;
    area.resize(300, 300);
    MenuContextHost host(&area, &menus, "context", &commands);
    area.show();
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(20, 20), area.mapToGlobal(QPoint(20, 20)));
    QCoreApplication::sendEvent(&area, &rightClick);
    kit::ContextMenu& menu = *host.menu();
    ASSERT_TRUE(menu.isVisible());

    // The pointer is kept so that it can be compared after the state update. A rebuilt menu would
    // hold a different action under the same id.
    QAction* snap = actionOf(menu, "view.snap-to-grid");
    ASSERT_TRUE(snap && snap->isCheckable());
    EXPECT_FALSE(snap->isChecked());
    clickItem(menu, snap);
    EXPECT_TRUE(menu.isVisible()) << "a check item leaves the menu open";
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0].first, "view:snap-to-grid");
    // The click only recorded the command, so the test writes the new state into the menu store
    // itself, as the real command would cause to happen.
    menus.updateStates("view.snap-to-grid", Json { { "checked", true } });
    EXPECT_TRUE(actionOf(menu, "view.snap-to-grid")->isChecked()) << "the mark follows the model while open";
    EXPECT_EQ(actionOf(menu, "view.snap-to-grid"), snap) << "updated in place, not rebuilt";

    QAction* paste = actionOf(menu, "edit.paste");
    EXPECT_FALSE(paste->isEnabled());
    clickItem(menu, paste);
    EXPECT_EQ(ran.size(), 1u) << "a disabled item cannot be chosen";

    QAction* copy = actionOf(menu, "edit.copy");
    EXPECT_TRUE(copy->text().endsWith("\tCtrl+C"));
    clickItem(menu, copy);
    EXPECT_FALSE(menu.isVisible()) << "a plain item closes the menu";
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[1].first, "edit:copy");

    // The menu is closed by now, so the nested action is triggered directly instead of being
    // clicked.
    QAction* sort = actionOf(menu, "view.sort-name-desc");
    ASSERT_NE(sort, nullptr);
    sort->trigger();
    settle();
    ASSERT_EQ(ran.size(), 3u);
    EXPECT_EQ(ran[2].second, (Json { { "sortBy", { { "field", "name" }, { "direction", "desc" } } } }))
        << "a nested item's arguments reach its command, once";
}

// Two features of the host are covered: a click handler that takes the place of the command, and
// the menu being off while a text field has the focus.
TEST_F(MenuRendererTest, ClickHandlerReplacesTheCommandAndTextFocusSwitchesTheMenuOff)
{
    QWidget window;
    auto* area = new QWidget(&window);
    auto* field = new QLineEdit(&window);
    auto* button = new QPushButton(&window);
    area->setGeometry(0, 0, 200, 200);
    field->setGeometry(0, 210, 100, 20);
    button->setGeometry(120, 210, 60, 20);
    MenuContextHost host(area, &menus, "context", &commands);
    std::vector<std::string> clicked;
    // With this handler set, a chosen item is reported here by id and command. The `ran` list must
    // then stay empty, although edit:copy is registered.
    host.renderer()->onClick = [&](const std::string& id, const std::string& command, const Json&) {
        clicked.push_back(id + "|" + command);
    };
    window.show();
    // Qt gives a widget the keyboard focus only in the active window, so this has to come before
    // the setFocus() calls.
    QApplication::setActiveWindow(&window);

    field->setFocus();
    settle();
    EXPECT_FALSE(host.isMenuEnabled());
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(20, 20), area->mapToGlobal(QPoint(20, 20)));
    QCoreApplication::sendEvent(area, &rightClick);
    EXPECT_FALSE(host.menu()->isVisible()) << "no menu while a text field has the focus";

    // A button can take the focus too, but it is no text field, so the same event that was ignored
    // before now opens the menu.
    button->setFocus();
    settle();
    EXPECT_TRUE(host.isMenuEnabled());
    QCoreApplication::sendEvent(area, &rightClick);
    ASSERT_TRUE(host.menu()->isVisible());
    // trigger() bypasses the popup's mouse handling, which is why the menu is closed by hand at
    // the end.
    actionOf(*host.menu(), "edit.copy")->trigger();
    settle();
    EXPECT_EQ(clicked, std::vector<std::string> { "edit.copy|edit:copy" });
    EXPECT_TRUE(ran.empty());
    host.menu()->close();
}

TEST_F(MenuRendererTest, DropdownOpensFromItsTrigger)
{
    QWidget window;
    auto* trigger = new QPushButton(QStringLiteral("Menu"), &window);
    // At 40 px the trigger is narrower than the panel, so a panel aligned to its end edge must
    // begin to the left of it.
    trigger->setGeometry(100, 10, 40, 30);
    MenuDropdown dropdown(trigger, &menus, "context", &commands, MenuDropdown::Align::End);
    window.resize(400, 300);
    window.show();
    QTest::mouseClick(trigger, Qt::LeftButton);
    ASSERT_TRUE(dropdown.menu()->isVisible());
    const QRect panel = dropdown.menu()->geometry();
    EXPECT_LT(panel.left(), trigger->mapToGlobal(QPoint(0, 0)).x()) << "aligned towards the end edge";
    // The panel leaves a gap of 10 px below the trigger. In window coordinates the trigger covers
    // 30 rows from y = 10, so the first row below it is 40 and the panel starts at 50.
    EXPECT_EQ(panel.top(), trigger->mapToGlobal(QPoint(0, trigger->height())).y() + 10);
    dropdown.menu()->close();
}

// One set of items is given to both renderers. Their actions can be read without opening either
// menu.
TEST_F(MenuRendererTest, ItemKindsFollowTheirPrecedenceInBothRenderers)
{
    // The label doubles as the id, so the rows below find an action by the text it shows. All
    // items share one registered command, which leaves type, submenu and flags as the only
    // differences.
    auto item = [](const char* label, const char* type = "") {
        MenuItem m;
        m.label = label;
        m.id = label;
        m.command = "edit:copy";
        m.type = type;
        return m;
    };
    MenuItem nested = item("Nested", "separator"); // a submenu wins over the type
    nested.submenu = { item("Inner") };
    MenuItem heading = item("Heading", "label");
    MenuItem site = item("Website");
    site.external = true;
    // An external item that also has a key label: the drop-down shows the key label and leaves out
    // the icon that "Website" gets.
    MenuItem siteWithKey = item("Docs");
    siteWithKey.external = true;
    siteWithKey.subtext = "F1";
    MenuItem never = item("Never enabled");
    never.enabled = false;
    menus.setMenus({ { "kinds", { nested, heading, site, siteWithKey, never } } });

    QWidget window;
    auto* trigger = new QPushButton(QStringLiteral("Open"), &window);
    MenuDropdown dropdown(trigger, &menus, "kinds", &commands);
    MenuContextHost context(&window, &menus, "kinds", &commands);
    window.show();

    // What an action should look like: whether it has a submenu, is a section (a separator in Qt's
    // terms), can be chosen and carries an icon.
    struct Row {
        const char* id;
        bool submenu, section, enabled, icon;
    };
    // The ASSERT leaves only this lambda, so a missing action ends the rows of one menu while the
    // other menu is still checked.
    auto check = [&](QMenu& menu, const std::vector<Row>& rows, const char* which) {
        for (const Row& row : rows) {
            QAction* action = actionOf(menu, row.id);
            ASSERT_NE(action, nullptr) << which << " " << row.id;
            EXPECT_EQ(action->menu() != nullptr, row.submenu) << which << " " << row.id;
            EXPECT_EQ(action->isSeparator(), row.section) << which << " " << row.id;
            EXPECT_EQ(action->isEnabled(), row.enabled) << which << " " << row.id;
            EXPECT_EQ(!action->icon().isNull(), row.icon) << which << " " << row.id;
            // A real QAction shortcut would react to the keyboard by itself, beside whatever
            // handles the keys for the program.
            EXPECT_TRUE(action->shortcut().isEmpty()) << "key labels are text only";
        }
    };
    check(*dropdown.menu(),
        { { "Nested", true, false, true, false }, { "Heading", false, true, false, false },
            { "Website", false, false, true, true }, { "Docs", false, false, true, false },
            { "Never enabled", false, false, false, false } },
        "drop-down");
    // The same model reads differently here: "Heading" is an ordinary enabled item instead of a
    // section, and "Website" has no icon.
    check(*context.menu(),
        { { "Nested", true, false, true, false }, { "Heading", false, false, true, false },
            { "Website", false, false, true, false }, { "Never enabled", false, false, false, false } },
        "context menu");
    EXPECT_TRUE(actionOf(*dropdown.menu(), "Docs")->text().endsWith("\tF1"));
}

} // namespace
} // namespace brivo::ui
