// Shapes that join a group, leave one or come back by an undo keep their recordings when their
// own drawing is as it was, and are recorded again when it is not (their opacity through the
// group, the theme, recordings forgotten). Whatever is kept, each frame must show what an editor
// that opens the same document paints for the same view.

#include "EditorTestEnv.h"
#include "FreshCanvasFixture.h"
#include "engine/editor/PagePainter.h"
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

} // namespace
} // namespace brivo::test
