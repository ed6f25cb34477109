/*
 * Checks the lookup of connectors attached to given shapes in two ways. One test compares its ids,
 * order included, with a full search of the page for several selections. The other never calls the
 * lookup itself: it moves a shape twice in one transaction, changes connector ends between the
 * moves, and reads the result from the path points. Both start from the same small page.
 */
#include "engine/model/operations/AttachedConnectors.h"

#include "OperationsFixture.h"
#include "engine/model/ShapeUtils.h"
#include "engine/model/operations/Operations.h"
#include "engine/model/shapes/Connector.h"

namespace brivo {
namespace {

using test::Ids;
using test::idsOf;

class AttachedConnectorsTest : public test::OperationsFixture {
protected:
    void SetUp() override
    {
        // CGB sits inside group G but reaches out to A, CAC joins two top-level shapes, and CAA
        // has both ends on A, so one shape can match a connector twice.
        load(R"([{"id":"P","type":"Page","children":[
            {"id":"A","type":"Rectangle","left":0,"top":0,"width":10,"height":10},
            {"id":"G","type":"Group","left":100,"top":0,"width":10,"height":10,"children":[
              {"id":"B","type":"Rectangle","left":100,"top":0,"width":10,"height":10},
              {"id":"CGB","type":"Connector","tail":"B","head":"A","path":[[100,5],[10,5]]}]},
            {"id":"C","type":"Rectangle","left":200,"top":0,"width":10,"height":10},
            {"id":"CAC","type":"Connector","tail":"A","head":"C","path":[[10,5],[200,5]]},
            {"id":"CAA","type":"Connector","tail":"A","head":"A","path":[[0,0],[5,5]]}]}])");
    }
};

TEST_F(AttachedConnectorsTest, GivesWhatTheTreeSearchGivesInWalkOrder)
{
    // C before A reverses tree order, G is named by no connector though its child B is, and the
    // last selection is empty.
    const std::vector<std::vector<const char*>> cases
        = { { "A" }, { "B" }, { "C" }, { "C", "A" }, { "B", "C" }, { "G" }, {} };
    edit([&](Transaction& tx) {
        for (const auto& ids : cases) {
            std::vector<ObjPtr> shapes;
            for (const char* id : ids)
                shapes.push_back(get(id));
            EXPECT_EQ(idsOf(operations::connectorsAttachedTo(tx, get("P"), shapes)),
                idsOf(shapeUtils::getAllConnectorsTo(get("P"), shapes)));
        }
        return false;
    });
}

// The index lives in the transaction: a connector attached or detached in
// the middle of it must be seen by the next move.
TEST_F(AttachedConnectorsTest, ChangesInTheSameTransactionAreSeen)
{
    edit([&](Transaction& tx) {
        operations::moveShapes(tx, get("P"), objs({ "C" }), 1, 0);
        auto fresh = std::make_shared<Connector>();
        fresh->id = "NEW";
        fresh->path = { { 210, 5 }, { 300, 5 } };
        operations::addShape(tx, fresh, get("P"));
        // The tail is set after the shape is added, so the attachment arrives as a reference
        // change, not with the new object.
        tx.assignRef(fresh, "tail", Ref(get("C")));
        tx.assignRef(get("CAC"), "head", Ref());
        operations::moveShapes(tx, get("P"), objs({ "C" }), 1, 0);
        return true;
    });
    // Only the tail is attached, so the second move shifts 210 to 211 and leaves the end at 300.
    EXPECT_EQ(as<Connector>("NEW").path, (Path { { 211, 5 }, { 300, 5 } }));
    // Moved by the first move only, while it was still attached.
    EXPECT_EQ(as<Connector>("CAC").path, (Path { { 10, 5 }, { 201, 5 } }));
    expectUndoRestores();
}

} // namespace
} // namespace brivo
