/*
 * Drives the selection tool with real mouse and key events and checks three results: which shapes
 * are selected, where they end up, and which steps the undo history holds. Each test loads its own
 * page through the fixture, which sets the origin to zero, so the points pressed can be compared
 * directly with shape coordinates. State that lives only between press and release is read from
 * the active handler in the middle of a gesture, so the order of press, move and release in a test
 * is part of what it checks.
 */
#include "ToolFixture.h"

namespace brivo::test {
namespace {

// Box a covers 100 to 200 both ways, box b 300 to 400 across and 100 to 200 down. So (150, 150)
// hits a, (350, 150) hits b, and (600, 500) hits neither.
const std::string twoBoxes = rectJson("a", 100, 100, 100, 100) + "," + rectJson("b", 300, 100, 100, 100);

TEST_F(ToolFixture, TheDefaultToolsComeFirstInOrderWithTheirLocks)
{
    EditorOptions options = createDefaultEditorOptions();
    // Stops the test here when there are too few tools, because the loop below indexes the
    // handlers without a check.
    ASSERT_GE(options.handlers.size(), 3u);
    const std::vector<std::pair<std::string, bool>> expected { { "Select", false }, { "Hand", true },
        { "Eraser", true } };
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(options.handlers[i]->id, expected[i].first);
        EXPECT_EQ(options.handlers[i]->options.defaultLock, expected[i].second);
    }
    load(twoBoxes);
    EXPECT_EQ(editor().getActiveHandler()->id, "Select");
}

TEST_F(ToolFixture, ClickSelectsAloneShiftClickTogglesEmptyClickClears)
{
    load(twoBoxes);
    click({ 150, 150 });
    EXPECT_EQ(selectedIds(), (std::vector<std::string> { "a" }));
    click({ 350, 150 });
    EXPECT_EQ(selectedIds(), (std::vector<std::string> { "b" }));
    // Shift adds to what is there. The ids come back sorted, so this list says nothing about the
    // order of selection.
    click({ 150, 150 }, Qt::ShiftModifier);
    EXPECT_EQ(selectedIds(), (std::vector<std::string> { "a", "b" }));
    // A selected shape Shift-pressed stays selected until the release.
    press({ 150, 150 }, Qt::ShiftModifier);
    EXPECT_EQ(selectedIds(), (std::vector<std::string> { "a", "b" }));
    // With no move in between, the release is what takes the shape out of the selection.
    release({ 150, 150 }, Qt::ShiftModifier);
    EXPECT_EQ(selectedIds(), (std::vector<std::string> { "b" }));
    click({ 600, 500 });
    EXPECT_TRUE(selectedIds().empty());
    // Changing the selection is not an undo step.
    EXPECT_TRUE(undoNames().empty());
}

TEST_F(ToolFixture, PressAndDragMovesAnUnselectedBoxInOneMoveStep)
{
    load(twoBoxes);
    // One gesture both selects and moves: 100 + 40 gives left 140, 100 + 20 gives top 120. The
    // drag arrives as two moves, yet must leave a single step.
    drag({ 150, 150 }, { 190, 170 });
    EXPECT_EQ(selectedIds(), (std::vector<std::string> { "a" }));
    EXPECT_DOUBLE_EQ(shape("a")->left, 140);
    EXPECT_DOUBLE_EQ(shape("a")->top, 120);
    EXPECT_EQ(undoNames(), (std::vector<std::string> { "move" }));
    // After the release no action may stay open, and the flag set by the press must be cleared.
    EXPECT_EQ(editor().transform.action, nullptr);
    EXPECT_FALSE(editor().getActiveHandler()->selectionPress().pointerDownUnselectedShape);
    editor().transform.undo();
    EXPECT_DOUBLE_EQ(shape("a")->left, 100);
}

TEST_F(ToolFixture, ShiftDragOnASelectedShapeMovesTheSelectionAndKeepsIt)
{
    load(twoBoxes);
    editor().selection.select({ shape("a"), shape("b") });
    // The same Shift press without a move would drop a from the selection on release. Here both
    // boxes go 50 down, from 100 to 150, and both stay selected.
    drag({ 150, 150 }, { 150, 200 }, Qt::ShiftModifier);
    EXPECT_EQ(selectedIds(), (std::vector<std::string> { "a", "b" }));
    EXPECT_DOUBLE_EQ(shape("a")->top, 150);
    EXPECT_DOUBLE_EQ(shape("b")->top, 150);
    EXPECT_EQ(undoNames(), (std::vector<std::string> { "move" }));
}

TEST_F(ToolFixture, RubberBandReplacesOrWithShiftAddsToTheSelection)
{
    load(twoBoxes + "," + rectJson("c", 100, 400, 50, 50));
    std::vector<std::string> drags;
    // An event that carries a controller is recorded as "c", so a rubber band must show up as
    // exactly "start" and "end".
    editor().onDragStart.addListener(
        [&](const DragEvent& e) { drags.push_back(e.controller ? "c" : "start"); });
    editor().onDragEnd.addListener([&](const DragEvent& e) { drags.push_back(e.controller ? "c" : "end"); });
    editor().selection.select(shape("c"));
    // The band covers 50 to 450 across and 50 to 250 down. It encloses a and b but not c, which
    // starts at 400 down, so c leaves the selection.
    drag({ 50, 50 }, { 450, 250 });
    EXPECT_EQ(selectedIds(), (std::vector<std::string> { "a", "b" }));
    EXPECT_EQ(drags, (std::vector<std::string> { "start", "end" }));
    // This band encloses only c, at 100 to 150 across and 400 to 450 down; a and b remain because
    // of Shift.
    drag({ 50, 350 }, { 200, 500 }, Qt::ShiftModifier);
    EXPECT_EQ(selectedIds(), (std::vector<std::string> { "a", "b", "c" }));
    EXPECT_FALSE(editor().getActiveHandler()->dragging);
    EXPECT_TRUE(undoNames().empty());
}

TEST_F(ToolFixture, RubberBandDoesNotPickShapesInsideAGroup)
{
    load(R"({"id":"g","type":"Group","left":100,"top":100,"width":150,"height":50,"children":[)"
        + rectJson("a", 100, 100, 50, 50) + "," + rectJson("b", 200, 100, 50, 50) + "]}");
    // The band encloses the group and both its members, but only the group may be picked.
    drag({ 50, 50 }, { 300, 300 });
    EXPECT_EQ(selectedIds(), (std::vector<std::string> { "g" }));
}

TEST_F(ToolFixture, ABandReleasedOutsideTheCanvasSelectsNothing)
{
    load(twoBoxes);
    // No release follows in this test, so the handler has to notice the end of the drag from the
    // later move.
    press({ 50, 50 });
    moveTo({ 450, 250 });
    // The release the canvas never saw shows as a move without buttons.
    moveTo({ 460, 260 }, Qt::NoModifier, Qt::NoButton);
    EXPECT_TRUE(selectedIds().empty());
    EXPECT_FALSE(editor().getActiveHandler()->dragging);
}

TEST_F(ToolFixture, EscapeEndsABandAndItsReleaseSelectsNothing)
{
    load(twoBoxes);
    press({ 50, 50 });
    moveTo({ 450, 250 });
    EXPECT_TRUE(editor().getActiveHandler()->dragging);
    QTest::keyClick(canvas, Qt::Key_Escape);
    EXPECT_FALSE(editor().getActiveHandler()->dragging);
    // The button was still down at Escape, so its release arrives late and must not apply the band
    // that was ended.
    release({ 450, 250 });
    EXPECT_TRUE(selectedIds().empty());
}

TEST_F(ToolFixture, ThePressTellsTheHandlesWhatItMeansUntilItsRelease)
{
    load(twoBoxes);
    // Asks the handler again on each call, so every check sees the state at that moment of the
    // gesture.
    const auto meaning = [&] { return editor().getActiveHandler()->selectionPress(); };
    // A press that selects the shape: its handles wait for the release.
    press({ 150, 150 });
    EXPECT_TRUE(meaning().pointerDownUnselectedShape);
    // The shape is already selected and moving, but the flag must hold until the release.
    moveTo({ 160, 160 });
    EXPECT_TRUE(meaning().pointerDownUnselectedShape);
    release({ 160, 160 });
    EXPECT_FALSE(meaning().pointerDownUnselectedShape);
    // On the selected shape the press means nothing for them.
    press({ 170, 170 });
    EXPECT_FALSE(meaning().pointerDownUnselectedShape);
    release({ 170, 170 });
    // Copies are dragged from an Alt-press to the release, or to another button's press.
    for (const bool otherButton : { false, true }) {
        // The second pass presses here again after the first has dragged a copy 30 down; the point
        // still lies inside the shapes there.
        press({ 170, 170 }, Qt::AltModifier);
        moveTo({ 170, 200 }, Qt::AltModifier);
        EXPECT_TRUE(meaning().duplicatedDragging) << otherButton;
        if (otherButton) {
            // The left button has not been released yet. The right press alone must end the
            // dragging of copies, and the left release that follows must find nothing left to end.
            press({ 170, 200 }, Qt::AltModifier, Qt::RightButton);
            EXPECT_FALSE(meaning().duplicatedDragging);
            release({ 170, 200 }, Qt::AltModifier, Qt::RightButton);
        }
        release({ 170, 200 }, Qt::AltModifier);
        EXPECT_FALSE(meaning().duplicatedDragging) << otherButton;
        EXPECT_FALSE(meaning().pointerDownUnselectedShape) << otherButton;
    }
}

TEST_F(ToolFixture, APressOnAMultiSelectionHandleKeepsTheSelection)
{
    load(twoBoxes);
    editor().selection.select({ shape("a"), shape("b") });
    // The bottom-right corner handle of the selection box, outside both shapes.
    drag({ 400, 200 }, { 440, 240 });
    EXPECT_EQ(selectedIds(), (std::vector<std::string> { "a", "b" }));
    // The press landed on a handle, so the drag resizes instead of starting a band, and both
    // shapes change within one step.
    EXPECT_GT(shape("b")->width, 100);
    EXPECT_EQ(undoNames().size(), 1u);
}

TEST_F(ToolFixture, RightPressSelectsEvenLockedOrHiddenShapesAndEmptyKeeps)
{
    load(rectJson("a", 100, 100, 100, 100, R"("enable":false)") + ","
        + rectJson("b", 300, 100, 100, 100, R"("visible":false)"));
    // The last point is empty canvas: a right press there keeps b, the shape chosen just before.
    for (const auto& [at, id] : std::vector<std::pair<QPoint, std::string>> {
             { { 150, 150 }, "a" }, { { 350, 150 }, "b" }, { { 600, 500 }, "b" } }) {
        press(at, Qt::NoModifier, Qt::RightButton);
        release(at, Qt::NoModifier, Qt::RightButton);
        EXPECT_EQ(selectedIds(), (std::vector<std::string> { id })) << at.x();
    }
    // A left click does not reach them.
    click({ 150, 150 });
    // The left click passes over the disabled box, so it counts as a click on empty canvas and
    // clears the selection.
    EXPECT_TRUE(selectedIds().empty());
}

TEST_F(ToolFixture, EscapeCancelsAControllerDragThenClearsTheSelection)
{
    load(twoBoxes);
    press({ 150, 150 });
    moveTo({ 200, 200 });
    // Shows that the drag is really under way, 100 + 50, before Escape has to take it back.
    EXPECT_DOUBLE_EQ(shape("a")->left, 150);
    QTest::keyClick(canvas, Qt::Key_Escape);
    EXPECT_DOUBLE_EQ(shape("a")->left, 100);
    EXPECT_TRUE(selectedIds().empty());
    // The late release must neither move the box again nor record a step.
    release({ 200, 200 });
    EXPECT_DOUBLE_EQ(shape("a")->left, 100);
    EXPECT_TRUE(undoNames().empty());
    EXPECT_EQ(editor().transform.action, nullptr);
}

TEST_F(ToolFixture, HoverAndSelectionAreDrawnOverThePage)
{
    load(twoBoxes);
    editor().selection.select(shape("a"));
    // A move with no button held is a hover, so b gets its outline without being selected.
    moveTo({ 350, 150 }, Qt::NoModifier, Qt::NoButton);
    const QImage image = canvas->grab().toImage();
    // Kept in the temporary directory for looking at by eye; no check reads it.
    image.save(QDir::temp().filePath("select-hover.png"));
    // Antialiased lines: a clearly blue pixel near the spot.
    auto near = [&](int x, int y) {
        // Looks at five pixels along one row, which is enough to meet a vertical side that is a
        // little off. Blue must exceed red by more than 60, so white and grey do not count.
        for (int dx = -2; dx <= 2; ++dx)
            if (QColor c(image.pixel(x + dx, y)); c.blue() - c.red() > 60)
                return true;
        return false;
    };
    EXPECT_TRUE(near(100, 125)); // the selected box's outline
    EXPECT_TRUE(near(300, 150)); // the hovered box's outline
    // The middle of the gap between the boxes, from 200 to 300, must have no blue, or the two
    // checks above would prove nothing.
    EXPECT_FALSE(near(250, 150));
}

TEST_F(ToolFixture, AltDragMovesCopiesInOneDuplicateStep)
{
    load(twoBoxes);
    editor().selection.select(shape("a"));
    drag({ 150, 150 }, { 150, 250 }, Qt::AltModifier);
    const auto& children = editor().getCurrentPage()->children;
    ASSERT_EQ(children.size(), 3u);
    // The original stays where it was; the copy takes the drag, from 100 to 200 down, and becomes
    // the selection.
    EXPECT_DOUBLE_EQ(shape("a")->top, 100);
    ASSERT_EQ(editor().selection.size(), 1u);
    const ShapePtr copy = editor().selection.getShapes().front();
    EXPECT_NE(copy->id, "a");
    EXPECT_DOUBLE_EQ(copy->top, 200);
    EXPECT_EQ(undoNames(), (std::vector<std::string> { "duplicate" }));
    EXPECT_FALSE(editor().getActiveHandler()->selectionPress().duplicatedDragging);
    editor().transform.undo();
    EXPECT_EQ(editor().getCurrentPage()->children.size(), 2u);
}

TEST_F(ToolFixture, AltClickLeavesNoCopiesAndRedoBringsThemBack)
{
    load(twoBoxes);
    editor().selection.select(shape("a"));
    click({ 150, 150 }, Qt::AltModifier);
    EXPECT_EQ(editor().getCurrentPage()->children.size(), 2u);
    EXPECT_TRUE(undoNames().empty());
    // The click without a drag undid its duplication, so the copy can still be redone although the
    // undo history is empty.
    editor().transform.redo();
    EXPECT_EQ(editor().getCurrentPage()->children.size(), 3u);
    // On empty canvas there is nothing to copy.
    editor().transform.undo();
    editor().selection.deselectAll();
    click({ 600, 500 }, Qt::AltModifier);
    EXPECT_EQ(editor().getCurrentPage()->children.size(), 2u);
    EXPECT_TRUE(undoNames().empty());
}

TEST_F(ToolFixture, AltDragReleasedOutsideTheCanvasKeepsAConsistentHistory)
{
    load(twoBoxes);
    editor().selection.select(shape("a"));
    press({ 150, 150 }, Qt::AltModifier);
    moveTo({ 150, 250 }, Qt::AltModifier);
    // The move without buttons stands for the missed release: it must close the action and keep
    // the copy as one step that undo removes whole.
    moveTo({ 150, 260 }, Qt::NoModifier, Qt::NoButton);
    EXPECT_EQ(editor().transform.action, nullptr);
    EXPECT_EQ(undoNames(), (std::vector<std::string> { "duplicate" }));
    EXPECT_EQ(editor().getCurrentPage()->children.size(), 3u);
    editor().transform.undo();
    EXPECT_EQ(editor().getCurrentPage()->children.size(), 2u);
    EXPECT_DOUBLE_EQ(shape("a")->top, 100);
}

} // namespace
} // namespace brivo::test
