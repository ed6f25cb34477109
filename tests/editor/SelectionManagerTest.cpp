/*
 * Checks which shapes an editor's selection holds, in which order, and how often it announces a
 * change. SetUp loads a small document and adds a listener that counts announcements; the tests
 * act on the selection and compare ids() and that count. The count runs on within a test, so an
 * expected number covers earlier calls too.
 */
#include "EditorTestEnv.h"

namespace brivo::test {
namespace {

class SelectionManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureWidgetApplication();
        editor = std::make_unique<Editor>();
        editor->setSize(400, 300);
        // a, b on the page; g a group of m1, m2; f a frame holding c.
        editor->loadFromJSON(pageJson(rectJson("a", 0, 0, 10, 10) + "," + rectJson("b", 20, 0, 10, 10) + ","
            + R"({"id":"g","type":"Group","left":100,"top":0,"width":30,"height":10,"children":[)"
            + rectJson("m1", 100, 0, 10, 10) + "," + rectJson("m2", 120, 0, 10, 10) + "]},"
            + R"({"id":"f","type":"Frame","left":200,"top":0,"width":100,"height":100,"children":[)"
            + rectJson("c", 220, 20, 10, 10) + "]},"
            + rectJson("hidden", 0, 50, 10, 10, R"("visible":false)")));
        editor->selection.onChange.addListener([this](const std::vector<ShapePtr>&) { ++changes; });
    }
    ShapePtr s(const std::string& id) { return shapeById(*editor, id); }
    std::vector<std::string> ids()
    {
        std::vector<std::string> out;
        for (const ShapePtr& shape : editor->selection.getShapes())
            out.push_back(shape->id);
        return out;
    }
    std::unique_ptr<Editor> editor;
    int changes = 0;
};

TEST_F(SelectionManagerTest, SelectAppendsInOrderWithoutDuplicates)
{
    editor->selection.select({ s("a"), s("b") });
    // With false the shapes are added instead of replacing the selection; b, held already, keeps
    // its place and is not added twice.
    editor->selection.select({ s("b"), s("c") }, false);
    EXPECT_EQ(ids(), (std::vector<std::string> { "a", "b", "c" }));
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(editor->selection.isSelected(*s("c")));
    editor->selection.deselect({ s("b") });
    EXPECT_EQ(ids(), (std::vector<std::string> { "a", "c" }));
    editor->selection.deselect({});
    // Deselecting b made it 3 and the empty list 4, as even that is announced. Of the two
    // deselectAll calls below, the second finds nothing selected and stays silent.
    EXPECT_EQ(changes, 4);
    editor->selection.deselectAll();
    editor->selection.deselectAll();
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(editor->selection.size(), 0u);
}

TEST_F(SelectionManagerTest, AreaSelectsGroupsWholeAndShapesInsideFrames)
{
    // The band lies inside m1, at 100 to 110, yet it is the group that gets selected.
    editor->selection.selectArea(105, 2, 108, 4);
    EXPECT_EQ(ids(), (std::vector<std::string> { "g" }));
    // A frame is taken only when the band holds all of it.
    editor->selection.selectArea(230, 30, 221, 21);
    EXPECT_EQ(ids(), (std::vector<std::string> { "c" }));
    editor->selection.selectArea(190, -10, 310, 110);
    EXPECT_EQ(ids(), (std::vector<std::string> { "f", "c" }));
    // Adds to f and c. The shape "hidden" lies in this band too but is left out, and b comes
    // before a, the reverse of document order.
    editor->selection.selectArea(-5, -5, 25, 70, false);
    EXPECT_EQ(ids(), (std::vector<std::string> { "f", "c", "b", "a" }));
}

TEST_F(SelectionManagerTest, SelectAllTakesVisibleShapesInVisitOrder)
{
    editor->selection.selectAll();
    EXPECT_EQ(ids(), (std::vector<std::string> { "f", "c", "g", "b", "a" }));
    EXPECT_EQ(changes, 1);
}

TEST_F(SelectionManagerTest, BoundingRectFollowsRotationAndEnclosureClosesIt)
{
    EXPECT_EQ(editor->selection.getBoundingRect(), (Rect { Point { 0, 0 }, Point { 0, 0 } }));
    editor->transform.startAction("rotate");
    editor->transform.transact([&](Transaction& tx) { tx.assign(s("b"), "rotate", 45); });
    editor->transform.endAction();
    editor->selection.select({ s("a"), s("b") });
    const Rect r = editor->selection.getBoundingRect();
    EXPECT_NEAR(r[0][0], 0, 1e-9);
    // b spans 20 to 30 by 0 to 10, so it turns about (25, 5) and its corners reach half a
    // diagonal, about 7.07, from there: right edge 32.07, top -2.07.
    EXPECT_NEAR(r[1][0], 25 + 5 * std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(r[0][1], 5 - 5 * std::sqrt(2.0), 1e-9);
    const Path e = editor->selection.getEnclosure();
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e.front(), e.back());
    EXPECT_EQ(e[2], r[1]);
}

TEST_F(SelectionManagerTest, WithoutAPageAreaAndAllSelectNothingButStillAnnounce)
{
    editor->selection.select({ s("a") });
    editor->loadFromJSON(parseDocumentText(R"({"id":"d","type":"Doc","version":1,"children":[]})"));
    // Starts the count afresh, so the 3 below is one announcement from each of select, selectAll
    // and selectArea.
    changes = 0;
    editor->selection.select({ s("a") });
    editor->selection.selectAll();
    EXPECT_EQ(editor->selection.size(), 0u);
    editor->selection.selectArea(0, 0, 100, 100);
    EXPECT_EQ(changes, 3);
}

} // namespace
} // namespace brivo::test
