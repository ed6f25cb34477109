/*
 * Checks that dragging with the connector tool joins the shapes under its two ends, or leaves an
 * end free over empty canvas. The press decides the tail and the release the head. A finished
 * connector is routed and inserted as one undo step, while one that is too short leaves nothing.
 */
#include "engine/model/shapes/Connector.h"
#include "engine/model/shapes/Page.h"
#include "tests/editor/tools/ToolInput.h"

namespace brivo::test {
namespace {

using ConnectorToolTest = ToolTest;

TEST_F(ConnectorToolTest, FromOneBoxToAnotherAttachesBothEndsAndRoutes)
{
    // The drag runs between the box centres, x 150 to 450, but the routed path starts at a's right
    // edge, 200, and ends at b's left edge, 400.
    load(rectJson("a", 100, 100, 100, 100) + "," + rectJson("b", 400, 100, 100, 100));
    std::string before = text();
    editor().activateHandler("Connector");
    press({ 150, 150 });
    drag({ 300, 160 });
    drag({ 450, 150 });
    release({ 450, 150 });
    ASSERT_EQ(page().children.size(), 3u);
    auto connector = std::dynamic_pointer_cast<Connector>(page().children.back());
    ASSERT_TRUE(connector);
    EXPECT_EQ(connector->tailShape(), shapeById(editor(), "a").get());
    EXPECT_EQ(connector->headShape(), shapeById(editor(), "b").get());
    EXPECT_EQ(connector->lineType, "curve");
    // Routed: the ends are clipped at the boxes' outlines.
    EXPECT_EQ(connector->path.front()[0], 200);
    EXPECT_EQ(connector->path.back()[0], 400);
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_EQ(lastAction(), "insert");
    EXPECT_EQ(tool(), "Select");
    editor().actions.undo();
    EXPECT_EQ(text(), before);
}

TEST_F(ConnectorToolTest, OverEmptyCanvasBothEndsAreFreeAndAShortOneIsDropped)
{
    load("");
    editor().activateHandler("Connector");
    dragFromTo({ 100, 100 }, { 250, 180 });
    ASSERT_EQ(page().children.size(), 1u);
    // The cast to a reference throws if the shape is of another type, so the test fails here
    // instead of reading a null pointer.
    auto& connector = dynamic_cast<Connector&>(*child(0));
    EXPECT_EQ(connector.tailShape(), nullptr);
    EXPECT_EQ(connector.headShape(), nullptr);

    editor().activateHandler("Connector");
    // One unit long, so it is dropped; the count and the step that remain belong to the first
    // connector.
    dragFromTo({ 300, 300 }, { 301, 300 });
    EXPECT_EQ(page().children.size(), 1u);
    EXPECT_EQ(undoSteps(), 1u);
}

} // namespace
} // namespace brivo::test
