/*
 * Drags a connector's free end and its body, then checks which shapes its ends hold, at which
 * anchors, and what the history records. Each test starts from the selected connector that SetUp
 * builds between two boxes.
 */
#include "ManipulatorFixture.h"
#include "engine/model/shapes/Connector.h"

namespace brivo::test {
namespace {

class ConnectorControllersTest : public ManipulatorFixture {
protected:
    void SetUp() override
    {
        ManipulatorFixture::SetUp();
        // The tail holds "a" at its centre; the head is free at (400, 150).
        load(rectJson("a", 100, 100, 100, 100) + "," + rectJson("b", 500, 100, 100, 100) + ","
            + R"({"id":"c","type":"Connector","tail":"a","tailAnchor":[0.5,0.5],"left":150,"top":150,
                 "width":250,"height":0,"path":[[150,150],[400,150]]})");
        select({ "c" });
    }
    Connector& connector() { return dynamic_cast<Connector&>(shape("c")); }
};

TEST_F(ConnectorControllersTest, AnEndAttachesWhereItIsDroppedButNeverToTheOtherEndsShape)
{
    // The drop point lies 25 and 75 into the 100-unit box "b", giving the anchor (0.25, 0.75).
    drag({ 400, 150 }, { 525, 175 });
    EXPECT_EQ(connector().headShape(), &shape("b"));
    EXPECT_EQ(connector().headAnchor, (Point { 0.25, 0.75 }));
    EXPECT_EQ(editor().transform.undoHistory.get()->name, "reconnect");

    editor().transform.undo();
    // This point is inside "a", which already holds the tail, so the head stays free right there.
    drag({ 400, 150 }, { 130, 160 });
    EXPECT_EQ(connector().headShape(), nullptr);
    EXPECT_EQ(connector().path.back(), (Point { 130, 160 }));
    EXPECT_EQ(connector().tailShape(), &shape("a"));
}

TEST_F(ConnectorControllersTest, AMoveKeepsAnEndAttachedOnlyOverItsPressTimeShape)
{
    press({ 300, 150 });
    moveTo({ 310, 160 });
    EXPECT_EQ(connector().tailShape(), &shape("a"));
    // Moving by 10 shifts the anchor by a tenth of the 100-unit box, from 0.5 to 0.6.
    EXPECT_EQ(connector().tailAnchor, (Point { 0.6, 0.6 }));
    moveTo({ 600, 400 }); // the tail leaves "a"
    EXPECT_EQ(connector().tailShape(), nullptr);
    moveTo({ 305, 150 }); // back within the same drag
    release({ 305, 150 });
    EXPECT_EQ(connector().tailShape(), &shape("a"));
    EXPECT_EQ(editor().transform.undoHistory.get()->name, "repath");
    // Letting go of "a" and taking it again within one drag is still one entry.
    EXPECT_EQ(editor().transform.undoHistory.size(), 1u);
}

} // namespace
} // namespace brivo::test
