/*
 * Drives the editor with simulated mouse input to check two gestures: moving a label anchored to a
 * connector, and drawing a new connector out of a handle beside a selected shape. The tests load a
 * small document, press, move and release at canvas points, and then look at the geometry, the
 * selection and the names of the undo steps. Many also compare the saved document before the
 * gesture with the one after undo, or after a gesture that should leave no trace.
 */
#include "../tools/ToolFixture.h"
#include "engine/model/JsonWriter.h"
#include "engine/model/shapes/Box.h"
#include "engine/model/shapes/Connector.h"
#include "engine/model/shapes/Page.h"

namespace brivo::test {
namespace {

// A free connector along y = 300 from x = 100 to 500, with a 60 x 24 label
// anchored halfway, 40 above its anchor point.
std::string labelledConnector()
{
    // The numbers agree with one another: the box's centre is (270 + 30, 248 + 12) = (300, 260),
    // which is 40 above the anchor point (300, 300) at half of the path.
    return R"({"id":"c","type":"Connector","left":100,"top":300,"width":400,"height":0,
        "path":[[100,300],[500,300]],"children":[
        {"id":"label","type":"Text","anchored":true,"anchorPosition":0.5,"anchorAngle":0,"anchorLength":40,
         "left":270,"top":248,"width":60,"height":24,"constraints":[{"id":"anchor-on-parent"}]}]})";
}

class AnchorAndCreateConnectorTest : public ToolFixture {
protected:
    // The cast to a reference throws if the shape is not a Box, so a wrong document fails at once.
    Box& label() { return dynamic_cast<Box&>(*shape("label")); }
    Point centreOf(const std::string& id)
    {
        const ShapePtr s = shape(id);
        return { s->left + s->width / 2, s->top + s->height / 2 };
    }
    std::string text() { return toJsonText(editor().saveToJSON()); }
    std::vector<std::shared_ptr<Connector>> connectors()
    {
        std::vector<std::shared_ptr<Connector>> out;
        // Looks only at the page's direct children; a connector nested inside another shape would
        // not be counted.
        for (const ObjPtr& obj : editor().getCurrentPage()->children)
            if (auto c = std::dynamic_pointer_cast<Connector>(obj))
                out.push_back(c);
        return out;
    }
};

TEST_F(AnchorAndCreateConnectorTest, ALabelDraggedByItsBodyKeepsItsAnchorAndTurnsAboutIt)
{
    load(labelledConnector());
    const std::string before = text();
    editor().selection.select(shape("label"));
    // Pressing at the label's centre makes the pointer and the centre coincide during the drag,
    // which keeps the expected values simple.
    press({ 300, 260 });
    moveTo({ 320, 240 });
    // The result depends on the last position only, and the detour over (320, 240) leaves nothing
    // behind. From the anchor (300, 300) to (340, 260) is 40 right and 40 up.
    moveTo({ 340, 260 });
    release({ 340, 260 });
    // Straight right of the anchor's vertical, 40 up: 45 degrees, the diagonal away.
    EXPECT_DOUBLE_EQ(label().anchorPosition, 0.5);
    EXPECT_NEAR(label().anchorAngle, 45, 1e-9);
    EXPECT_NEAR(label().anchorLength, std::hypot(40, 40), 1e-9);
    EXPECT_NEAR(centreOf("label")[0], 340, 1e-9);
    EXPECT_NEAR(centreOf("label")[1], 260, 1e-9);
    // The two moves belong to one gesture and are undone as one step.
    EXPECT_EQ(undoNames(), (std::vector<std::string> { "move-anchor" }));
    EXPECT_EQ(shape("label")->parent, shape("c").get());
    editor().transform.undo();
    EXPECT_EQ(text(), before);
}

TEST_F(AnchorAndCreateConnectorTest, ALabelDraggedByItsAnchorSlidesAlongTheOutlineOnlyWhileNearIt)
{
    load(labelledConnector());
    const std::string before = text();
    editor().selection.select(shape("label"));
    // This is the anchor point on the connector, not the label's body, so the drag changes
    // anchorPosition.
    press({ 300, 300 });
    moveTo({ 350, 304 });
    moveTo({ 400, 303 });
    // The pointer is 3 off the line, near enough: (400 - 100) / 400 = 0.75.
    EXPECT_NEAR(label().anchorPosition, 0.75, 1e-9);
    // Angle and distance from the anchor are kept: the label travels with it.
    EXPECT_NEAR(centreOf("label")[0], 400, 1e-9);
    EXPECT_NEAR(centreOf("label")[1], 260, 1e-9);
    // Farther than 6 from the connector the anchor stays where it was.
    moveTo({ 200, 330 });
    EXPECT_NEAR(label().anchorPosition, 0.75, 1e-9);
    release({ 200, 330 });
    EXPECT_NEAR(label().anchorLength, 40, 1e-9);
    EXPECT_EQ(undoNames(), (std::vector<std::string> { "move-anchor" }));
    editor().transform.undo();
    EXPECT_EQ(text(), before);

    // Escape in the middle gives everything back and leaves no step.
    editor().transform.redo();
    press({ 400, 300 });
    moveTo({ 150, 300 });
    EXPECT_NEAR(label().anchorPosition, 0.125, 1e-9);
    QTest::keyClick(canvas, Qt::Key_Escape);
    // The button is still down after Escape; letting it go must not finish the cancelled drag or
    // add a step.
    release({ 150, 300 });
    EXPECT_NEAR(label().anchorPosition, 0.75, 1e-9);
    EXPECT_EQ(undoNames(), (std::vector<std::string> { "move-anchor" }));
}

TEST_F(AnchorAndCreateConnectorTest, AnAnchoredShapeOnThePageMovesByItsBody)
{
    load(rectJson("r", 100, 100, 100, 100, R"("anchored":true)"));
    editor().selection.select(shape("r"));
    // The parent is the page and not a line, so there is no outline to slide along. The shape
    // moves by the plain distance, 20 right and 40 down, under the ordinary step name "move".
    drag({ 150, 150 }, { 170, 190 });
    EXPECT_DOUBLE_EQ(shape("r")->left, 120);
    EXPECT_DOUBLE_EQ(shape("r")->top, 140);
    EXPECT_EQ(undoNames(), (std::vector<std::string> { "move" }));
}

TEST_F(AnchorAndCreateConnectorTest, AConnectorDrawnOutOfTheBottomHandleAttachesBothEnds)
{
    load(rectJson("a", 100, 100, 100, 100) + "," + rectJson("b", 400, 100, 100, 100));
    const std::string before = text();
    click({ 150, 150 });
    ASSERT_EQ(selectedIds(), (std::vector<std::string> { "a" }));
    // The handle sits 16 pixels below the bottom side's middle.
    press({ 150, 216 });
    moveTo({ 300, 250 });
    moveTo({ 450, 150 });
    // Released at the centre of b, hence the head anchor of 0.5, 0.5.
    release({ 450, 150 });
    ASSERT_EQ(connectors().size(), 1u);
    auto c = connectors().front();
    EXPECT_EQ(c->tailShape(), shape("a").get());
    EXPECT_EQ(c->headShape(), shape("b").get());
    EXPECT_EQ(c->headAnchor, (Point { 0.5, 0.5 }));
    // Routed between the two outlines.
    EXPECT_DOUBLE_EQ(c->path.front()[0], 200);
    EXPECT_DOUBLE_EQ(c->path.back()[0], 400);
    // The new connector does not take over the selection.
    EXPECT_EQ(selectedIds(), (std::vector<std::string> { "a" }));
    EXPECT_EQ(undoNames(), (std::vector<std::string> { "insert" }));
    editor().transform.undo();
    EXPECT_EQ(text(), before);
}

TEST_F(AnchorAndCreateConnectorTest, AConnectorReleasedWhereItWasPressedLeavesNothing)
{
    load(rectJson("a", 100, 100, 100, 100));
    const std::string before = text();
    click({ 150, 150 });
    press({ 150, 216 });
    EXPECT_EQ(connectors().size(), 1u); // drawn from the press on
    release({ 150, 216 });
    EXPECT_TRUE(connectors().empty());
    EXPECT_TRUE(undoNames().empty());
    // The connector drawn at the press is discarded completely: neither undo nor redo can bring it
    // back.
    EXPECT_FALSE(editor().transform.canRedo());
    EXPECT_EQ(text(), before);

    // Back at the press point after a detour is no drag either.
    press({ 150, 216 });
    moveTo({ 250, 300 });
    moveTo({ 150, 216 });
    // What counts is where the button is released compared with the press, not how far the pointer
    // travelled in between.
    release({ 150, 216 });
    EXPECT_TRUE(connectors().empty());
    EXPECT_TRUE(undoNames().empty());

    // Into empty canvas: a connector with a free head.
    press({ 216, 150 });
    moveTo({ 300, 150 });
    release({ 300, 150 });
    ASSERT_EQ(connectors().size(), 1u);
    EXPECT_EQ(connectors().front()->headShape(), nullptr);
    // With no shape under the pointer, the head stays exactly where it was released.
    EXPECT_EQ(connectors().front()->path.back(), (Point { 300, 150 }));
}

TEST_F(AnchorAndCreateConnectorTest, WithoutTheOptionAPressBesideTheShapeDrawsNoConnector)
{
    load(rectJson("a", 100, 100, 100, 100));
    editor().options.showCreateConnectorController = false;
    click({ 150, 150 });
    // The press at y = 216 lies below the shape, which ends at 200, so with the handle turned off
    // the drag must not move the shape either.
    drag({ 150, 216 }, { 150, 300 });
    EXPECT_TRUE(connectors().empty());
    EXPECT_TRUE(undoNames().empty());
}

} // namespace
} // namespace brivo::test
