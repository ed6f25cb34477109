// Shapes that join a group, leave one or come back by an undo keep their recordings when their
// own drawing is as it was, and are recorded again when it is not (their opacity through the
// group, the theme, recordings forgotten). Whatever is kept, each frame must show what an editor
// that opens the same document paints for the same view.

#include "EditorTestEnv.h"
#include "FreshCanvasFixture.h"
#include "engine/editor/PagePainter.h"
#include "engine/model/Transaction.h"
#include "engine/model/shapes/Group.h"
#include "engine/view/CanvasWidget.h"

#include <memory>
#include <sstream>

namespace brivo::test {
namespace {

std::string textRecord(const std::string& words)
{
    return R"("text":{"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":")" + words
        + R"("}]}]})";
}

// Labelled, hand-drawn and turned boxes, an ellipse, a text, two boxes joined by a connector and
// a group holding a turned member.
std::string shapesToRegroup()
{
    std::ostringstream out;
    out << rectJson("plain", 20.25, 20.5, 90, 50, R"("fillColor":"$blue5","strokeWidth":2)") << ","
        << rectJson("label", 140.4, 30.3, 80, 60, textRecord("a label") + R"(,"fillColor":"$yellow3")") << ","
        << rectJson("rough", 250.5, 25, 70, 50,
               R"("roughness":1.5,"fillStyle":"hachure","fillColor":"$red5",)" + textRecord("rough"))
        << ","
        << rectJson(
               "turned", 40.7, 110.1, 80, 44, R"("rotate":27,"fillColor":"$green4",)" + textRecord("turned"))
        << R"(,{"id":"e","type":"Ellipse","left":160.3,"top":120.6,"width":70,"height":46,"fillColor":"$cyan4",)"
           R"("roughness":1})"
        << R"(,{"id":"t","type":"Text","left":260,"top":110,"width":120,"height":30,)"
        << textRecord("some words") << "}"
        << "," << rectJson("a", 30.5, 200.25, 50, 40, R"("fillColor":"$amber4")") << ","
        << rectJson("b", 160.75, 250.5, 50, 40, R"("fillColor":"$amber6")") << ","
        << R"({"id":"c","type":"Connector","tail":"a","head":"b","tailAnchor":[1,0.5],"headAnchor":[0,0.5],)"
           R"("path":[[80.5,220.25],[160.75,270.5]],"left":80.5,"top":220.25,"width":80.25,"height":50.25})"
        << R"(,{"id":"g","type":"Group","left":260,"top":180,"width":130,"height":110,"children":[)"
        << rectJson("g1", 260, 180, 60, 30, R"("parent":"g","fillColor":"$violet4",)" + textRecord("in"))
        << "," << rectJson("g2", 300, 230, 60, 40, R"("parent":"g","rotate":33,"fillColor":"$pink5")")
        << "]}";
    return out.str();
}

class RegroupedShapesPaintTest : public FreshCanvasFixture {
protected:
    void SetUp() override
    {
        showCanvas(440, 320, pageJson(shapesToRegroup(), R"("pageOrigin":[0,0])"));
        editor().setScale(1.13);
        editor().setOrigin(3.5, 2.25);
        editor().flushRepaint();
    }
};

// Group, ungroup, delete and their undos and redos, in both themes: the members drawn as they
// were keep their recordings, and every frame is what a fresh editor paints.
TEST_F(RegroupedShapesPaintTest, GroupUngroupDeleteUndoAndRedoPaintAsAFreshEditor)
{
    const auto all = { "plain", "label", "rough", "turned", "e", "t", "a", "b", "c", "g" };
    // Twelve shapes are drawn: ten on the page, one of them a group of two.
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        editor().setDarkMode(dark);
        expectFreshPixels("opened");
        const std::shared_ptr<Group> group = editor().actions.group(shapes(all));
        ASSERT_TRUE(group);
        const PagePainterStats grouped = frame();
        EXPECT_EQ(grouped.recorded, 1u);
        EXPECT_EQ(grouped.reused, 12u);
        expectFreshPixels("grouped");
        editor().transform.undo();
        EXPECT_EQ(frame().reused, 12u);
        expectFreshPixels("group undone");
        editor().transform.redo();
        // The group too, whose recording the undo left it.
        EXPECT_EQ(frame().reused, 13u);
        expectFreshPixels("group redone");
        editor().actions.ungroup(std::vector<ShapePtr> { group });
        EXPECT_EQ(frame().reused, 12u);
        expectFreshPixels("ungrouped");
        editor().transform.undo();
        expectFreshPixels("ungroup undone");
        editor().transform.redo();
        expectFreshPixels("ungroup redone");
        editor().actions.ungroup(shapes({ "g" }));
        EXPECT_EQ(frame().reused, 2u);
        expectFreshPixels("the inner group ungrouped");
        editor().transform.undo();
        // The inner group too, whose recording its deletion left it.
        EXPECT_EQ(frame().reused, 3u);
        expectFreshPixels("the inner ungroup undone");
        // One end of the connector grouped, the connector and the other end left out.
        ASSERT_TRUE(editor().actions.group(shapes({ "a", "label", "turned" })));
        EXPECT_EQ(frame().reused, 3u);
        expectFreshPixels("one end of the connector grouped");
        editor().transform.undo();
        expectFreshPixels("one end grouped, undone");
        editor().actions.remove(shapes(all));
        expectFreshPixels("deleted");
        editor().transform.undo();
        EXPECT_EQ(frame().reused, 12u);
        expectFreshPixels("delete undone");
        editor().transform.redo();
        editor().transform.undo();
        expectFreshPixels("delete redone and undone");
    }
}

// What a member draws depends on the group's opacity; recordings made in another theme or
// forgotten since are not what recording gives now. Those are recorded again.
TEST_F(RegroupedShapesPaintTest, MembersWhoseDrawingChangedAreRecordedAgain)
{
    const std::shared_ptr<Group> group = editor().actions.group(shapes({ "plain", "label", "turned" }));
    ASSERT_TRUE(group);
    frame();
    editor().transform.startAction("fade");
    editor().transform.transact([&](Transaction& tx) { tx.assign(group, "opacity", 0.5); });
    editor().transform.endAction();
    frame();
    expectFreshPixels("the group faded");
    editor().actions.ungroup(std::vector<ShapePtr> { group });
    const PagePainterStats ungrouped = frame();
    EXPECT_EQ(ungrouped.reused, 0u);
    EXPECT_EQ(ungrouped.recorded, 3u);
    expectFreshPixels("the faded group ungrouped");

    editor().actions.remove(shapes({ "label", "rough", "g" }));
    frame();
    editor().setDarkMode(true);
    frame();
    editor().transform.undo();
    EXPECT_EQ(frame().reused, 0u);
    expectFreshPixels("deleted in light, put back in dark");

    editor().actions.remove(shapes({ "label", "rough" }));
    frame();
    editor().painter().forgetRecordings();
    frame();
    editor().transform.undo();
    EXPECT_EQ(frame().reused, 0u);
    expectFreshPixels("deleted, put back after the recordings were forgotten");
}

// Rectangles of 40 x 30 in a grid of columns x rows, one in ten labelled, as a person lays out
// many: enough to make a group whose members far from the view wait to be recorded.
std::string gridOfRects(int columns, int rows, double left = 0, double top = 0)
{
    std::ostringstream out;
    for (int i = 0; i < columns * rows; ++i) {
        if (i)
            out << ",";
        out << rectJson("r" + std::to_string(i), left + (i % columns) * 60.0, top + (i / columns) * 45.0, 40,
            30, i % 10 == 0 ? textRecord("box " + std::to_string(i)) : R"("fillColor":"$blue3")");
    }
    return out.str();
}

class RegroupedGridPaintTest : public FreshCanvasFixture {
protected:
    static constexpr int COLUMNS = 12, ROWS = 12, COUNT = COLUMNS * ROWS;

    void SetUp() override
    {
        showCanvas(440, 320, pageJson(gridOfRects(COLUMNS, ROWS), R"("pageOrigin":[0,0])"));
    }
    std::vector<ShapePtr> grid()
    {
        std::vector<ShapePtr> list;
        for (int i = 0; i < COUNT; ++i)
            list.push_back(shape("r" + std::to_string(i)));
        return list;
    }
    // Against an editor that opens the document, records every shape whole with all of it in
    // view, and only then shows this view: members recorded late must draw as those
    // recorded at once.
    void expectWholePixels(const std::string& when)
    {
        expectFreshPixels(when);
        Editor whole;
        whole.setSize(canvas->width(), canvas->height());
        whole.setDarkMode(editor().getDarkMode());
        Json document = editor().saveToJSON();
        withExactPlaces(editor(), document);
        whole.loadFromJSON(document);
        whole.fitToScreen(0.5);
        whole.repaint();
        whole.setScale(editor().canvas.scale);
        whole.setOrigin(editor().getOrigin()[0], editor().getOrigin()[1]);
        whole.repaint();
        expectSamePixels(editor().backingImage(), whole.backingImage(), when + ", against whole recordings");
    }
};

// The whole grid in view: grouped, ungrouped and back by undo and redo, every member keeps
// what it recorded, in both themes.
TEST_F(RegroupedGridPaintTest, MembersInViewKeepTheirRecordingsThroughGroupAndUngroup)
{
    editor().fitToScreen();
    frame();
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        editor().setDarkMode(dark);
        frame();
        const std::shared_ptr<Group> group = editor().actions.group(grid());
        ASSERT_TRUE(group);
        const PagePainterStats grouped = frame();
        EXPECT_EQ(grouped.recorded, 1u);
        EXPECT_EQ(grouped.reused, size_t(COUNT));
        expectWholePixels("grouped");
        editor().transform.undo();
        EXPECT_EQ(frame().reused, size_t(COUNT));
        expectWholePixels("group undone");
        editor().transform.redo();
        EXPECT_EQ(frame().reused, size_t(COUNT) + 1);
        expectWholePixels("group redone");
        editor().actions.ungroup(std::vector<ShapePtr> { group });
        EXPECT_EQ(frame().reused, size_t(COUNT));
        expectWholePixels("ungrouped");
        editor().transform.undo();
        EXPECT_EQ(frame().reused, size_t(COUNT) + 1);
        expectWholePixels("ungroup undone");
        editor().transform.redo();
        EXPECT_EQ(frame().reused, size_t(COUNT));
        expectWholePixels("ungroup redone");
    }
}

// Faded through their group, the members draw otherwise: each is recorded again, and again
// when the group goes.
TEST_F(RegroupedGridPaintTest, MembersFadedThroughTheGroupAreRecordedAgain)
{
    editor().fitToScreen();
    frame();
    const std::shared_ptr<Group> group = editor().actions.group(grid());
    ASSERT_TRUE(group);
    frame();
    editor().transform.startAction("fade");
    editor().transform.transact([&](Transaction& tx) { tx.assign(group, "opacity", 0.5); });
    editor().transform.endAction();
    EXPECT_EQ(frame().reused, 0u);
    expectWholePixels("the group faded");
    editor().actions.ungroup(std::vector<ShapePtr> { group });
    const PagePainterStats ungrouped = frame();
    EXPECT_EQ(ungrouped.reused, 0u);
    EXPECT_EQ(ungrouped.recorded, size_t(COUNT));
    expectWholePixels("the faded group ungrouped");
}

// Zoomed in on a corner, most members of the group lie beyond the view and wait; the view
// then crosses the grid and zooms out, the theme changes, a waiting member changes, the
// group is ungrouped and regrouped. Every frame is what whole recordings draw.
TEST_F(RegroupedGridPaintTest, MembersBeyondTheViewAreRecordedAsTheyComeNear)
{
    editor().setScale(1.5);
    editor().setOrigin(-10.5, -5.25);
    frame();
    const std::shared_ptr<Group> group = editor().actions.group(grid());
    ASSERT_TRUE(group);
    const PagePainterStats grouped = frame();
    EXPECT_EQ(grouped.recorded, 1u);
    // Those in view were kept, and no more were recorded than lie near it.
    EXPECT_GT(grouped.reused, 0u);
    EXPECT_LT(grouped.reused, size_t(COUNT) / 2);
    expectWholePixels("grouped, zoomed in");
    // Most steps bring members near that waited.
    size_t recordedSteps = 0;
    for (int step = 0; step < 6; ++step) {
        editor().moveOrigin(-97.5, -61.25);
        const PagePainterStats scrolled = frame();
        EXPECT_LE(scrolled.recorded, 1u);
        recordedSteps += scrolled.recorded;
        expectWholePixels("scrolled " + std::to_string(step + 1) + " times");
    }
    EXPECT_GE(recordedSteps, 3u);
    editor().setDarkMode(true);
    frame();
    editor().setOrigin(-10.5, -5.25);
    expectWholePixels("dark, back at the corner");
    // A member far from the view changes while it waits.
    editor().transform.startAction("recolor");
    editor().transform.transact([&](Transaction& tx) { tx.assign(shape("r143"), "fillColor", "$red5"); });
    editor().transform.endAction();
    frame();
    editor().moveOrigin(-(COLUMNS * 60.0 - 300), -(ROWS * 45.0 - 200));
    expectWholePixels("the far member changed, then seen");
    editor().setDarkMode(false);
    editor().fitToScreen();
    expectWholePixels("light, zoomed out to all of it");
    editor().setScale(1.5);
    editor().setOrigin(-10.5, -5.25);
    frame();
    editor().actions.ungroup(std::vector<ShapePtr> { group });
    frame();
    editor().fitToScreen();
    expectWholePixels("ungrouped, zoomed out");
    editor().setScale(1.5);
    editor().setOrigin(-10.5, -5.25);
    editor().transform.undo();
    frame();
    editor().moveOrigin(-300, -200);
    expectWholePixels("ungroup undone, scrolled");
    editor().transform.redo();
    frame();
    editor().transform.undo();
    editor().fitToScreen();
    expectWholePixels("ungroup redone and undone, zoomed out");
}

// A member that waits beyond the view is moved into it on its own, inside the group's box, so
// that the group itself neither moves nor changes: it is drawn where it lies now.
TEST_F(RegroupedGridPaintTest, AWaitingMemberMovedIntoTheViewIsDrawnThere)
{
    editor().setScale(1.5);
    editor().setOrigin(-10.5, -5.25);
    frame();
    const std::shared_ptr<Group> group = editor().actions.group(grid());
    ASSERT_TRUE(group);
    frame();
    expectWholePixels("grouped, zoomed in");
    editor().transform.startAction("move");
    editor().transform.transact([&](Transaction& tx) {
        // Inside the group's box, which stays as it was.
        tx.assign(shape("r77"), { { "left", 75.0 }, { "top", 55.0 } });
    });
    editor().transform.endAction();
    frame();
    expectWholePixels("a waiting member moved into the view, one in view moved out");
    editor().transform.undo();
    frame();
    expectWholePixels("the moves undone");
    editor().transform.redo();
    frame();
    expectWholePixels("the moves redone");
}

// Moved while members wait, the group replays what it recorded where it lies now, and those
// that come near later are recorded where they lie then.
TEST_F(RegroupedGridPaintTest, AGroupMovedWhileMembersWaitKeepsWhatItRecorded)
{
    // Between two powers of two, where moves by whole units are exact.
    showCanvas(440, 320, pageJson(gridOfRects(COLUMNS, ROWS, 1100, 1100), R"("pageOrigin":[0,0])"));
    editor().setScale(1.5);
    editor().setOrigin(-1110.5, -1105.25);
    frame();
    const std::shared_ptr<Group> group = editor().actions.group(grid());
    ASSERT_TRUE(group);
    frame();
    for (int step = 0; step < 3; ++step) {
        editor().actions.move(20, 15, std::vector<ShapePtr> { group });
        const PagePainterStats moved = frame();
        // Members recorded since lie where they were recorded, the others moved: only the first
        // move is sure to be one move for all of them.
        if (step == 0) {
            EXPECT_EQ(moved.moved, 1u);
        }
        expectWholePixels("moved " + std::to_string(step + 1) + " times");
    }
    editor().moveOrigin(-200, -150);
    expectWholePixels("moved, then scrolled to members that waited");
    // By a fraction, the members are recorded again where they lie.
    editor().actions.move(0.5, 0.25, std::vector<ShapePtr> { group });
    EXPECT_EQ(frame().moved, 0u);
    expectWholePixels("moved by a fraction");
    editor().moveOrigin(-300, -200);
    expectWholePixels("moved by a fraction, then scrolled");
}

// A mirror in view shows its subject whole, though the subject's members lie beyond the view;
// kept pixels of a group only partly recorded would miss the rest of it.
class RegroupedMirrorPaintTest : public RegroupedGridPaintTest {
protected:
    void SetUp() override { }
};

TEST_F(RegroupedMirrorPaintTest, AMirrorShowsAGroupBeyondTheViewWhole)
{
    std::ostringstream doc;
    doc << R"({"id":"g","type":"Group","left":2000,"top":2000,"width":700,"height":535,"children":[)";
    std::string members = gridOfRects(12, 12, 2000, 2000);
    // Each member names the group as its parent.
    for (size_t at = 0; (at = members.find(R"("type":"Rectangle",)", at)) != std::string::npos; at += 20)
        members.insert(at, R"("parent":"g",)");
    doc << members << "]}";
    doc << R"(,{"id":"m","type":"Mirror","left":20,"top":20,"width":350,"height":270,"subject":"g"})";
    showCanvas(440, 320, pageJson(doc.str(), R"("pageOrigin":[0,0])"));
    editor().setScale(1);
    editor().setOrigin(0, 0);
    frame();
    expectWholePixels("the mirror of a far group");
    // The view near the group records it as it would without the mirror, then leaves again.
    editor().setOrigin(-1900, -1900);
    frame();
    editor().setOrigin(0, 0);
    expectWholePixels("back at the mirror");
}

} // namespace
} // namespace brivo::test
