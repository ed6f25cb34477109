/*
 * Checks two tools that stay active after use: the hand, which moves the view, and the eraser,
 * which deletes what its stroke touches. The eraser fades a shape on contact and deletes it only
 * on release, so until then the stroke can be given up. Escape or a tool switch restores the
 * opacity and leaves no open action and no undo step.
 */
#include "ToolFixture.h"

namespace brivo::test {
namespace {

TEST_F(ToolFixture, HandPansKeepingTheGrabbedPointUnderThePointer)
{
    load(rectJson("a", 100, 100, 100, 100));
    editor().activateHandler("Hand");
    EXPECT_EQ(editor().getCursor(), "grab");
    press({ 150, 150 });
    EXPECT_EQ(editor().getCursor(), "grabbing");
    moveTo({ 170, 160 });
    moveTo({ 200, 190 });
    release({ 200, 190 });
    // The pointer went from (150, 150) to (200, 190), so the origin moves by (50, 40), however
    // many moves the drag was split into.
    EXPECT_EQ(editor().getOrigin(), (Point { 50, 40 }));
    EXPECT_EQ(editor().canvas.globalCoordTransformRev({ 200, 190 }), (Point { 150, 150 }));
    EXPECT_EQ(editor().getCursor(), "grab");
    EXPECT_EQ(editor().getActiveHandler()->id, "Hand");
    EXPECT_DOUBLE_EQ(shape("a")->left, 100);
    // Panning changes the view and not the document, so there is nothing to undo.
    EXPECT_TRUE(undoNames().empty());
    editor().activateHandler("Select");
    EXPECT_EQ(editor().getCursor(), "default");
}

TEST_F(ToolFixture, EraserDeletesEveryShapeOfTheStrokeInOneStep)
{
    load(rectJson("a", 100, 100, 100, 100) + "," + rectJson("b", 300, 100, 100, 100) + ","
        + rectJson("c", 100, 400, 100, 100, R"("opacity":0.5)"));
    editor().activateHandler("Eraser");
    EXPECT_EQ(editor().getCursor(), "crosshair");
    press({ 150, 150 });
    moveTo({ 160, 160 }); // the same shape again is not faded twice
    moveTo({ 350, 150 });
    // Fading multiplies the shape's own opacity by 0.15. A second fade of "a" would give 0.0225.
    EXPECT_NEAR(shape("a")->opacity, 0.15, 1e-9);
    EXPECT_NEAR(shape("b")->opacity, 0.15, 1e-9);
    release({ 350, 150 });
    EXPECT_EQ(shape("a"), nullptr);
    EXPECT_EQ(shape("b"), nullptr);
    ASSERT_NE(shape("c"), nullptr);
    EXPECT_EQ(undoNames(), (std::vector<std::string> { "delete" }));
    EXPECT_EQ(editor().getActiveHandler()->id, "Eraser");
    editor().transform.undo();
    ASSERT_NE(shape("a"), nullptr);
    // The fade belongs to the same step as the deletion, so undo brings back opacity 1 and not
    // 0.15.
    EXPECT_DOUBLE_EQ(shape("a")->opacity, 1);
    EXPECT_DOUBLE_EQ(shape("c")->opacity, 0.5);
}

TEST_F(ToolFixture, EraserStrokeThatMissesOrIsEscapedLeavesNoStep)
{
    load(rectJson("a", 100, 100, 100, 100, R"("opacity":0.5)"));
    editor().activateHandler("Eraser");
    press({ 500, 500 });
    release({ 550, 500 });
    EXPECT_TRUE(undoNames().empty());
    press({ 150, 150 });
    // 0.5 * 0.15 = 0.075, which Escape must turn back into 0.5, not 1.
    EXPECT_NEAR(shape("a")->opacity, 0.075, 1e-9);
    QTest::keyClick(canvas, Qt::Key_Escape);
    EXPECT_DOUBLE_EQ(shape("a")->opacity, 0.5);
    // The stroke is already over, so this release must not delete the shape.
    release({ 150, 150 });
    ASSERT_NE(shape("a"), nullptr);
    EXPECT_TRUE(undoNames().empty());
    EXPECT_EQ(editor().transform.action, nullptr);
}

TEST_F(ToolFixture, SwitchingToolsMidStrokeRestoresTheFadedShapes)
{
    load(rectJson("a", 100, 100, 100, 100));
    editor().activateHandler("Eraser");
    press({ 150, 150 });
    editor().activateHandler("Select");
    EXPECT_DOUBLE_EQ(shape("a")->opacity, 1);
    EXPECT_EQ(editor().transform.action, nullptr);
    EXPECT_TRUE(undoNames().empty());
}

} // namespace
} // namespace brivo::test
