// Drags of a multi-selection on the real canvas: what moves (a group once for all of its
// selected members), where it lands (into and out of a frame), how grid, object snapping and
// Shift shape the move, and that the drag is one undo step that gives the page back exactly.

#include "ToolFixture.h"
#include "engine/model/JsonWriter.h"

#include <map>
#include <tuple>

namespace brivo::test {
namespace {

// A group of two members that move with it, two free boxes, and a frame holding a box.
const std::string page
    = R"({"id":"g","type":"Group","left":100,"top":100,"width":100,"height":40,"children":[)"
    + rectJson("a", 100, 100, 40, 40, R"("movable":"parent")") + ","
    + rectJson("b", 160, 100, 40, 40, R"("movable":"parent")") + "]}," + rectJson("c", 100, 300, 40, 40) + ","
    + rectJson("d", 160, 300, 40, 40) + ","
    + R"({"id":"fr","type":"Frame","left":400,"top":100,"width":200,"height":200,"containable":true,"children":[)"
    + rectJson("in", 420, 120, 40, 40) + "]}";

// Where a shape ends: its parent and its left-top corner.
using Place = std::tuple<std::string, double, double>;

struct DragCase {
    const char* name;
    std::vector<std::string> selected;
    QPoint from, to;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    bool grid = false;
    bool objects = false;
    std::map<std::string, Place> expected;
};

class SelectionDrag : public ToolFixture {
protected:
    std::string text() { return toJsonText(editor().saveToJSON()); }
    Place placeOf(const std::string& id)
    {
        const ShapePtr s = shape(id);
        const Obj* parent = s ? s->parent : nullptr;
        return { parent ? parent->id : "", s ? s->left : -1, s ? s->top : -1 };
    }
};

TEST_F(SelectionDrag, MovesEachTargetOnceIntoAndOutOfContainersAsOneUndoStep)
{
    const std::vector<DragCase> cases {
        { "group members move their group once", { "a", "b", "c" }, { 120, 320 }, { 150, 340 }, {}, false,
            false,
            { { "g", { "page1", 130, 120 } }, { "a", { "g", 130, 120 } }, { "b", { "g", 190, 120 } },
                { "c", { "page1", 130, 320 } }, { "d", { "page1", 160, 300 } } } },
        { "dropped into a frame", { "c", "d" }, { 120, 320 }, { 470, 250 }, {}, false, false,
            { { "c", { "fr", 450, 230 } }, { "d", { "fr", 510, 230 } }, { "in", { "fr", 420, 120 } } } },
        { "a frame's box and a free one dragged off the frame", { "in", "c" }, { 440, 140 }, { 440, 440 }, {},
            false, false, { { "in", { "page1", 420, 420 } }, { "c", { "page1", 100, 600 } } } },
        { "a group and a box dropped into a frame", { "g", "d" }, { 180, 120 }, { 560, 260 }, {}, false,
            false, { { "g", { "fr", 480, 240 } }, { "a", { "g", 480, 240 } }, { "d", { "fr", 540, 440 } } } },
        // The bounds' left-top corner lands on the grid: (113, 307) goes to (112, 304).
        { "on the grid", { "c", "d" }, { 120, 320 }, { 133, 327 }, {}, true, false,
            { { "c", { "page1", 112, 304 } }, { "d", { "page1", 172, 304 } } } },
        // The first step is mostly horizontal: the move keeps to that axis.
        { "held to one axis by Shift", { "c", "d" }, { 120, 320 }, { 160, 340 }, Qt::ShiftModifier, false,
            false, { { "c", { "page1", 140, 300 } }, { "d", { "page1", 200, 300 } } } },
        // The left edge 3 short of the frame's snaps to it; the boxes the drag moves are no
        // references, nor are the frame's own members left behind in the way.
        { "snapped to the frame's edge", { "c", "d" }, { 120, 320 }, { 417, 320 }, {}, false, true,
            { { "c", { "page1", 400, 300 } }, { "d", { "page1", 460, 300 } } } },
    };
    for (const DragCase& k : cases) {
        SCOPED_TRACE(k.name);
        load(page);
        editor().setSnapToGrid(k.grid);
        editor().setSnapToObjects(k.objects);
        std::vector<ShapePtr> chosen;
        for (const std::string& id : k.selected)
            chosen.push_back(shape(id));
        editor().selection.select(chosen);
        const std::string before = text();
        std::vector<std::string> ids = k.selected;
        std::sort(ids.begin(), ids.end());

        drag(k.from, k.to, k.mods);
        for (const auto& [id, place] : k.expected)
            EXPECT_EQ(placeOf(id), place) << id;
        EXPECT_EQ(selectedIds(), ids);
        EXPECT_EQ(undoNames(), (std::vector<std::string> { "move" }));
        EXPECT_EQ(editor().transform.action, nullptr);

        const std::string after = text();
        editor().transform.undo();
        EXPECT_EQ(text(), before);
        editor().transform.redo();
        EXPECT_EQ(text(), after);
    }
}

// Every step of a drag asks the handles where the selection is before the shapes move and
// after: what it is told after must be where they went, or the next press misses the handles.
TEST_F(SelectionDrag, TheHandlesFollowTheSelectionThroughEveryStep)
{
    load(page);
    editor().selection.select({ shape("c"), shape("d") });
    press({ 120, 320 });
    moveTo({ 140, 330 });
    moveTo({ 170, 350 });
    release({ 170, 350 });
    // The selection now spans (150, 330) to (250, 370): its right-bottom handle is there.
    ASSERT_EQ(placeOf("d"), (Place { "page1", 210, 330 }));
    press({ 250, 370 });
    moveTo({ 270, 380 });
    moveTo({ 290, 390 });
    release({ 290, 390 });
    EXPECT_EQ(undoNames(), (std::vector<std::string> { "move", "resize" }));
    EXPECT_GT(shape("d")->width, 40);
}

} // namespace
} // namespace brivo::test
