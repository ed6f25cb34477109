/*
 * Checks the operations that change a shape's box, points, connector ends or anchor. Each edit
 * runs in a transaction and returns whether anything changed; the tests then look at the shape, at
 * the mutations recorded by the latest edit, and at the text after undo. Much of this concerns
 * path shapes, which hold both a box and a list of points: some operations change the two
 * together, others only one of them. Small differences in points may be ignored, depending on the
 * operation.
 */
#include "OperationsFixture.h"
#include "engine/model/operations/Operations.h"
#include "engine/model/shapes/Box.h"
#include "engine/model/shapes/Connector.h"
#include "engine/model/shapes/Line.h"

#include <cmath>

namespace brivo {
namespace {

using namespace operations;

class FieldOperationsTest : public test::OperationsFixture {
protected:
    void SetUp() override
    {
        // L's points span its box exactly, so a box and path that drift apart show up at once. V
        // has zero width and C zero height, which leaves nothing to divide by when scaling.
        load(R"([{"id":"P","type":"Page","children":[
            {"id":"R","type":"Rectangle","left":10,"top":20,"width":100,"height":50},
            {"id":"L","type":"Line","left":0,"top":0,"width":10,"height":20,"path":[[0,0],[10,20]]},
            {"id":"V","type":"Line","left":5,"top":0,"width":0,"height":20,"path":[[5,0],[5,20]]},
            {"id":"C","type":"Connector","left":0,"top":0,"width":100,"height":0,"path":[[0,0],[50,0],[100,0]]}
        ]}])");
    }
    // Keeps the order in which the fields were assigned, and the tests compare that order too.
    std::vector<std::string> assignedFields() const
    {
        std::vector<std::string> out;
        for (const Json& m : lastMutations)
            if (m.value("op", "") == "assign")
                out.push_back(m.value("field", ""));
        return out;
    }
    Rect box(const std::string& id) const
    {
        auto& s = as<Shape>(id);
        return { Point { s.left, s.top }, Point { s.width, s.height } };
    }
};

TEST_F(FieldOperationsTest, SettersMoveTheBoxAndOnlyTheEdgeSettersAndMovesCarryThePoints)
{
    using Op = std::function<bool(Transaction&, const ObjPtr&)>;
    struct Case {
        const char* name;
        const char* id;
        Op op;
        Rect box; // [[left, top], [width, height]]
        Path path; // empty: not a path shape
    };
    const Path line { { 0, 0 }, { 10, 20 } };
    // Setting the right or bottom edge keeps the size: L is 10 wide, so right = 50 gives left =
    // 40, and both points shift by 40. Setting two edges, or the width or height, changes the box
    // alone, so L keeps its original points. resizeShape scales the points as well: doubling the
    // box to 20 by 40 takes (10, 20) to (20, 40).
    const Case cases[] = {
        { "setLeft box", "R", [](auto& tx, auto& s) { return setLeft(tx, s, 30); },
            { { { 30, 20 }, { 100, 50 } } }, {} },
        { "setLeft path", "L", [](auto& tx, auto& s) { return setLeft(tx, s, 5); },
            { { { 5, 0 }, { 10, 20 } } }, { { 5, 0 }, { 15, 20 } } },
        { "setTop path", "L", [](auto& tx, auto& s) { return setTop(tx, s, 7); },
            { { { 0, 7 }, { 10, 20 } } }, { { 0, 7 }, { 10, 27 } } },
        { "setRight path", "L", [](auto& tx, auto& s) { return setRight(tx, s, 50); },
            { { { 40, 0 }, { 10, 20 } } }, { { 40, 0 }, { 50, 20 } } },
        { "setBottom box", "R", [](auto& tx, auto& s) { return setBottom(tx, s, 100); },
            { { { 10, 50 }, { 100, 50 } } }, {} },
        { "setBottom path", "L", [](auto& tx, auto& s) { return setBottom(tx, s, 100); },
            { { { 0, 80 }, { 10, 20 } } }, { { 0, 80 }, { 10, 100 } } },
        { "setLeftRight path", "L", [](auto& tx, auto& s) { return setLeftRight(tx, s, 2, 12); },
            { { { 2, 0 }, { 10, 20 } } }, line },
        { "setLeftRight box", "R", [](auto& tx, auto& s) { return setLeftRight(tx, s, 0, 40); },
            { { { 0, 20 }, { 40, 50 } } }, {} },
        { "setTopBottom box", "R", [](auto& tx, auto& s) { return setTopBottom(tx, s, 0, 10); },
            { { { 10, 0 }, { 100, 10 } } }, {} },
        { "setWidth path", "L", [](auto& tx, auto& s) { return setWidth(tx, s, 99); },
            { { { 0, 0 }, { 99, 20 } } }, line },
        { "setHeight path", "L", [](auto& tx, auto& s) { return setHeight(tx, s, 99); },
            { { { 0, 0 }, { 10, 99 } } }, line },
        { "moveSingleShape box", "R", [](auto& tx, auto& s) { return moveSingleShape(tx, s, -10, 5); },
            { { { 0, 25 }, { 100, 50 } } }, {} },
        { "moveSingleShape path", "L", [](auto& tx, auto& s) { return moveSingleShape(tx, s, 3, 4); },
            { { { 3, 4 }, { 10, 20 } } }, { { 3, 4 }, { 13, 24 } } },
        { "resizeShape path", "L", [](auto& tx, auto& s) { return resizeShape(tx, s, 20, 40); },
            { { { 0, 0 }, { 20, 40 } } }, { { 0, 0 }, { 20, 40 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(edit([&](Transaction& tx) { return c.op(tx, get(c.id)); }));
        EXPECT_EQ(box(c.id), c.box);
        if (!c.path.empty()) {
            EXPECT_EQ(as<PathShape>(c.id).path, c.path);
        }
        // Undoing inside the loop gives every case the loaded document, which the expected values
        // assume: setTop expects left = 0 although the case before it moved L to 5.
        expectUndoRestores();
    }
}

TEST_F(FieldOperationsTest, UnchangedValuesRecordNothing)
{
    EXPECT_FALSE(edit([&](Transaction& tx) {
        bool changed = setLeft(tx, get("R"), 10);
        // The call stands before "|| changed" so that it runs even when an earlier one reported a
        // change. L spans 0 to 10, so its right edge is already 10.
        changed = setRight(tx, get("L"), 10) || changed;
        changed = setLeftRight(tx, get("R"), 10, 110) || changed;
        changed = moveSingleShape(tx, get("L"), 0, 0) || changed;
        changed = resizeShape(tx, get("R"), 100, 50) || changed;
        return changed;
    }));
    EXPECT_TRUE(lastMutations.empty());
}

TEST_F(FieldOperationsTest, TinyMovesOfAPathAreKeptByEdgeSettersButNotByMoves)
{
    EXPECT_TRUE(edit([&](Transaction& tx) { return setLeft(tx, get("L"), 0.05); }));
    EXPECT_EQ(assignedFields(), (std::vector<std::string> { "left", "path" }));
    EXPECT_DOUBLE_EQ(as<PathShape>("L").path[0][0], 0.05);

    // This edit builds on the one before. The box fields are recorded, but a shift of 0.01 is too
    // small to rewrite the points, so the first one stays at 0.05.
    EXPECT_TRUE(edit([&](Transaction& tx) { return moveSingleShape(tx, get("L"), 0.01, 0.01); }));
    EXPECT_EQ(assignedFields(), (std::vector<std::string> { "left", "top" }));
    EXPECT_DOUBLE_EQ(as<PathShape>("L").path[0][0], 0.05);
}

TEST_F(FieldOperationsTest, SetPathWithinTheToleranceStillFixesAStaleBox)
{
    auto& line = as<Shape>("L");
    // Written straight to the shape, outside a transaction, to make the box disagree with the
    // points.
    line.left = 1;
    line.width = 3;
    // The last point differs by only 0.05, so the stored path stays. Top and height already fit
    // it, which leaves just left and width to assign.
    EXPECT_TRUE(edit([&](Transaction& tx) { return setPath(tx, get("L"), { { 0, 0 }, { 10, 20.05 } }); }));
    EXPECT_EQ(assignedFields(), (std::vector<std::string> { "left", "width" }));
    EXPECT_EQ(as<PathShape>("L").path, (Path { { 0, 0 }, { 10, 20 } }));
    // The box is that of the points kept, not of the near-equal path.
    EXPECT_EQ(box("L"), (Rect { Point { 0, 0 }, Point { 10, 20 } }));

    // Once in step, a near-equal path changes nothing, so a constraint pass settles.
    EXPECT_FALSE(edit([&](Transaction& tx) {
        return setPath(tx, get("L"), { { 0, 0.02 }, { 10, 20.05 } });
    }));
    EXPECT_TRUE(lastMutations.empty());
}

TEST_F(FieldOperationsTest, ResizingAStraightLineFromZeroWidthKeepsNumbersFinite)
{
    EXPECT_TRUE(edit([&](Transaction& tx) { return resizeShape(tx, get("V"), 0, 40); }));
    EXPECT_EQ(as<PathShape>("V").path, (Path { { 5, 0 }, { 5, 40 } }));
    // Going from width 0 to 30 has no finite scale factor. The test leaves open where the points
    // end up in x, and only asks that they stay finite; JSON has no way to write NaN or infinity
    // as a number, hence the search for "null" below.
    EXPECT_TRUE(edit([&](Transaction& tx) { return resizeShape(tx, get("V"), 30, 40); }));
    for (const Point& p : as<PathShape>("V").path)
        EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]));
    EXPECT_EQ(toJsonText(get("V")->getField("path")).find("null"), std::string::npos);
}

TEST_F(FieldOperationsTest, ConnectorEndsMoveWithoutTouchingTheBox)
{
    EXPECT_TRUE(edit([&](Transaction& tx) {
        // The flag picks the last point (true) or the first (false). This call takes an absolute
        // position, while moveConnectorEnd below adds an offset. The height stays 0 although the
        // points now span 50.
        return moveConnectorEndPoint(tx, get("C"), true, { 100, 50 });
    }));
    EXPECT_EQ(as<PathShape>("C").path, (Path { { 0, 0 }, { 50, 0 }, { 100, 50 } }));
    EXPECT_EQ(as<Shape>("C").height, 0);

    EXPECT_TRUE(edit([&](Transaction& tx) { return moveConnectorEnd(tx, get("C"), 5, -5, false); }));
    EXPECT_EQ(as<PathShape>("C").path, (Path { { 5, -5 }, { 50, 0 }, { 100, 50 } }));

    // A shift of 0.01 counts as no change and adds no undo step, so two undos are enough to take
    // back the three edits.
    EXPECT_FALSE(edit([&](Transaction& tx) { return moveConnectorEnd(tx, get("C"), 0.01, 0, true); }));
    transform.undo();
    transform.undo();
    EXPECT_EQ(text(), before);
}

TEST_F(FieldOperationsTest, MoveAnchorSetsBothFieldsOfABoxOnly)
{
    EXPECT_TRUE(edit([&](Transaction& tx) { return moveAnchor(tx, get("R"), 90, 12); }));
    EXPECT_EQ(as<Box>("R").anchorAngle, 90);
    EXPECT_EQ(as<Box>("R").anchorLength, 12);
    // L is a path shape without these anchor fields, so the call reports no change.
    EXPECT_FALSE(edit([&](Transaction& tx) { return moveAnchor(tx, get("L"), 90, 12); }));
}

} // namespace
} // namespace brivo
