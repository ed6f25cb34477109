// A session of ordinary edits on shapes joined by a connector: every step's
// constraint passes settle, so the log stays quiet.

#include "ToolFixture.h"
#include "engine/model/Transform.h"
#include "engine/model/log.h"
#include "engine/model/operations/Operations.h"
#include "engine/model/shapes/Connector.h"
#include "engine/model/shapes/Page.h"

#include <iostream>

namespace brivo::test {
namespace {

class ConnectedShapesSettleTest : public ToolFixture {
protected:
    void SetUp() override
    {
        ToolFixture::SetUp();
        log::setSink([this](log::Level, const std::string& text) { logged.push_back(text); });
        editor().newDoc();
        editor().setOrigin(0, 0);
    }
    void TearDown() override
    {
        log::setSink([](log::Level, const std::string& text) { std::cerr << text << '\n'; });
        ToolFixture::TearDown();
    }
    ShapePtr last() { return asShapePtr(editor().getCurrentPage()->children.back()); }
    // Presses at `from` and moves there in small steps, as a hand does.
    void slowDrag(QPoint from, QPoint to, int steps = 30)
    {
        press(from);
        for (int i = 1; i <= steps; ++i)
            moveTo(from + (to - from) * i / steps);
        release(to);
    }
    // Turns the single selected shape or group by its handle beyond the top left corner.
    void turnSelection()
    {
        const Shape& s = *editor().selection.getShapes().front();
        const QPoint handle(int(s.left) - 12, int(s.top) - 12);
        slowDrag(handle, handle + QPoint(150, -40), 10);
    }

    std::vector<std::string> logged;
};

TEST_F(ConnectedShapesSettleTest, OrdinaryEditsOfConnectedShapesLeaveTheLogQuiet)
{
    editor().activateHandler("Rectangle");
    drag({ 100, 100 }, { 200, 160 });
    const ShapePtr a = last();
    editor().activateHandler("Rectangle");
    drag({ 300, 120 }, { 400, 200 });
    const ShapePtr b = last();
    editor().activateHandler("Connector");
    slowDrag({ 150, 130 }, { 350, 160 }, 10);
    auto connector = std::dynamic_pointer_cast<Connector>(last());
    ASSERT_TRUE(connector);
    ASSERT_EQ(connector->tailShape(), a.get());
    ASSERT_EQ(connector->headShape(), b.get());
    editor().activateHandler("Select");

    // Turning one end's shape, then dragging it up close to the other.
    editor().selection.select({ b });
    turnSelection();
    EXPECT_NE(b->rotate, 0);
    editor().selection.deselectAll();
    slowDrag({ 350, 160 }, { 260, 130 });
    EXPECT_LT(b->left, 270);
    // Nudging the other with the arrow keys.
    editor().selection.select({ a });
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(canvas, Qt::Key_Right, Qt::ShiftModifier);
    // Grouping all three and turning the group.
    editor().selection.select({ a, b, connector });
    QTest::keyClick(canvas, Qt::Key_G, Qt::ControlModifier);
    ASSERT_EQ(editor().selection.getShapes().front()->type, "Group");
    turnSelection();

    EXPECT_EQ(logged, std::vector<std::string>());
    // The route is the one its constraint wants: routing again changes nothing.
    const Path route = connector->path;
    editor().transform.transact(
        [&](Transaction& tx) { EXPECT_FALSE(operations::adjustConnectorRoute(tx, connector)); });
    EXPECT_EQ(connector->path, route);
}

} // namespace
} // namespace brivo::test
