// Keys pressed while a tooltip shows act as they do without it: a tooltip is no dialog.

#include "Program.h"
#include "app/ui/editor/EditorPane.h"
#include "app/ui/kit/Toggle.h"
#include "app/ui/kit/Tooltip.h"
#include "engine/editor/Editor.h"
#include "engine/editor/tools/Handler.h"
#include "engine/model/shapes/Page.h"
#include "host/MainWindow.h"

#include <QTest>
#include <gtest/gtest.h>

namespace brivo::e2e {
namespace {

// Draws a rectangle, rests the pointer on a toolbar button and later on the header's Back button,
// and presses keys after each tooltip has shown. Tool keys are judged by activeTool, which gives
// the id of the editor's active handler or an empty string when there is none. Undo and redo are
// judged by the page's shape count, which goes 1, 0, 1, so the steps must stay in this order.
std::string activeTool(Program& p)
{
    Handler* h = p.editor().getActiveHandler();
    return h ? h->id : std::string();
}

TEST(TooltipKeysScenario, RAndOAndCtrlZActWhileAToolbarOrHeaderTooltipShows)
{
    Home home;
    TestClock clock;
    Program p(home, clock);
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.openNewFile());
    p.key(Qt::Key_R);
    p.drag({ 200, 150 }, { 320, 230 });
    ASSERT_EQ(p.page().children.size(), 1u);

    // The pointer rests on a button until its tooltip shows.
    auto hover = [&](QWidget& trigger) {
        QTest::mouseMove(p.window().windowHandle(), trigger.mapTo(&p.window(), trigger.rect().center()));
        // A trigger without a tooltip makes hover return false, so the caller's assertion fails
        // and no null pointer is used.
        ui::kit::Tooltip* tip = ui::kit::Tooltip::of(&trigger);
        return tip && QTest::qWaitFor([&] { return tip->isVisible(); }, 3000);
    };
    auto* select = p.pane().findChild<ui::kit::Toggle*>("tool-Select");
    ASSERT_NE(select, nullptr);
    ASSERT_TRUE(hover(*select)) << "the toolbar's tooltip shows";

    p.key(Qt::Key_R);
    EXPECT_EQ(activeTool(p), "Rectangle");
    p.key(Qt::Key_O);
    EXPECT_EQ(activeTool(p), "Ellipse") << "the second key in a row as well";
    p.key(Qt::Key_Z, Qt::ControlModifier);
    // One undo must empty the page, so the two tool changes before it may not count as undo steps.
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.page().children.empty(); }, 3000))
        << "Ctrl+Z undoes the drawing";

    auto* back = p.find<QWidget>("Back");
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(hover(*back)) << "the header's tooltip shows";
    p.key(Qt::Key_V);
    EXPECT_EQ(activeTool(p), "Select");
    p.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.page().children.size() == 1u; }, 3000))
        << "and redo brings it back";
}

} // namespace
} // namespace brivo::e2e
