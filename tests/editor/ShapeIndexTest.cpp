#include "engine/editor/ShapeIndex.h"

#include "EditorTestEnv.h"
#include "engine/model/Geometry.h"
#include "engine/model/shapes/Frame.h"
#include "engine/model/shapes/Group.h"
#include "engine/model/shapes/Rectangle.h"

#include <algorithm>
#include <random>

namespace brivo::test {
namespace {

bool meets(const Rect& a, const Rect& b)
{
    return a[0][0] <= b[1][0] && b[0][0] <= a[1][0] && a[0][1] <= b[1][1] && b[0][1] <= a[1][1];
}

// The shapes a full scan of the page finds, in paint order.
std::vector<std::string> scan(Page& page, const Rect& r)
{
    std::vector<std::string> ids;
    for (const ObjPtr& child : page.children) {
        if (const Shape* s = asShape(child.get()); s && meets(ShapeIndex::subtreeArea(*s), r))
            ids.push_back(s->id);
    }
    return ids;
}

std::vector<std::string> indexed(Editor& editor, const Rect& r)
{
    std::vector<std::string> ids;
    for (const ShapePtr& s : editor.getShapesInRect(r))
        ids.push_back(s->id);
    return ids;
}

TEST(ShapeIndexTest, AgreesWithAFullScanThroughEditsUndoAndRedo)
{
    ensureWidgetApplication();
    Editor editor;
    editor.setSize(300, 200);
    std::string shapes;
    for (int i = 0; i < 40; ++i)
        shapes += (i ? "," : "") + rectJson("s" + std::to_string(i), (i % 8) * 120, (i / 8) * 120, 60, 40);
    editor.loadFromJSON(pageJson(shapes));
    Page& page = *editor.getCurrentPage();
    std::mt19937 random(14);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
    auto pick = [&](const Obj& parent) -> ObjPtr {
        if (parent.children.empty())
            return nullptr;
        return parent.children[std::uniform_int_distribution<size_t>(0, parent.children.size() - 1)(random)];
    };
    auto act = [&](const char* name, const std::function<void(Transaction&)>& fn) {
        editor.transform.startAction(name);
        editor.transform.transact(fn);
        editor.transform.endAction();
    };
    const ObjPtr pagePtr = page.self();
    int next = 0;
    for (int step = 0; step < 3000; ++step) {
        const int op = std::uniform_int_distribution<int>(0, 9)(random);
        if (op <= 1) {
            // A frame's title is measured, and hit, once the frame is drawn.
            auto r = next % 3 ? ShapePtr(std::make_shared<Rectangle>()) : ShapePtr(std::make_shared<Frame>());
            r->id = "n" + std::to_string(next++);
            r->left = uniform(-500, 1500);
            r->top = uniform(-500, 1500);
            r->width = uniform(1, 200);
            r->height = uniform(1, 200);
            act("insert", [&](Transaction& tx) {
                tx.appendObj(r);
                tx.insertChild(pagePtr, r);
            });
        } else if (op <= 4) {
            if (ObjPtr s = pick(page)) {
                // Moving a group moves its members, whose areas make the group's.
                ObjPtr target = s->children.empty() ? s : pick(*s);
                act("move", [&](Transaction& tx) {
                    tx.assign(target, "left", uniform(-500, 1500));
                    tx.assign(target, "top", uniform(-500, 1500));
                });
            }
        } else if (op == 5) {
            if (ObjPtr s = pick(page)) {
                act("delete", [&](Transaction& tx) {
                    tx.removeChild(pagePtr, s);
                    tx.deleteObj(s);
                });
            }
        } else if (op == 6) {
            ObjPtr a = pick(page), b = pick(page);
            if (a && b && a != b) {
                auto g = std::make_shared<Group>();
                act("group", [&](Transaction& tx) {
                    tx.appendObj(g);
                    tx.insertChild(pagePtr, g);
                    tx.removeChild(pagePtr, a);
                    tx.insertChild(g, a);
                    tx.removeChild(pagePtr, b);
                    tx.insertChild(g, b);
                });
            }
        } else if (op == 7) {
            if (ObjPtr s = pick(page))
                act("bring-to-front",
                    [&](Transaction& tx) { tx.reorderChild(pagePtr, s, page.children.size() - 1); });
        } else if (op == 8) {
            editor.transform.undo();
        } else {
            editor.transform.redo();
        }
        for (int q = 0; q < 3; ++q) {
            const double x = uniform(-600, 1600), y = uniform(-600, 1600);
            const Rect probe { Point { x, y }, Point { x + uniform(0, 400), y + uniform(0, 400) } };
            ASSERT_EQ(indexed(editor, probe), scan(page, probe)) << "step " << step;
        }
        // The top edge of each measured title, where nothing else of its frame reaches.
        for (const ObjPtr& child : page.children) {
            const auto* frame = dynamic_cast<const Frame*>(child.get());
            if (auto title = frame ? frame->titleRect() : std::nullopt) {
                const Rect edge { (*title)[0], Point { (*title)[1][0], (*title)[0][1] } };
                ASSERT_EQ(indexed(editor, edge), scan(page, edge)) << "step " << step << " " << frame->id;
            }
        }
    }
    const Rect everything { Point { -1e6, -1e6 }, Point { 1e6, 1e6 } };
    EXPECT_EQ(indexed(editor, everything), scan(page, everything));
    const auto titled = std::count_if(page.children.begin(), page.children.end(), [](const ObjPtr& obj) {
        const auto* frame = dynamic_cast<const Frame*>(obj.get());
        return frame && frame->titleMetric;
    });
    EXPECT_GT(titled, 0) << "some frames were drawn";
}

// A rectangle record whose drawn area is exactly its box (no stroke).
Json exactRect(const std::string& id, double l, double t, double w, double h)
{
    Json r = Json::object();
    r["id"] = id;
    r["type"] = "Rectangle";
    r["left"] = l;
    r["top"] = t;
    r["width"] = w;
    r["height"] = h;
    r["strokeWidth"] = 0;
    return r;
}

// The index keeps coarse boxes; what it reports must still be exact where a
// coarse box cannot tell shapes apart (beyond single precision, beyond its range).
TEST(ShapeIndexTest, FindsExactlyWhatAFullScanFindsAtFarAndFinePlaces)
{
    ensureWidgetApplication();
    Editor editor;
    editor.setSize(300, 200);
    Json doc = pageJson("");
    Json& children = doc["children"][0]["children"];
    const double big = 16777217; // 2^24 + 1: no single-precision number
    children.push_back(exactRect("fine", big, 0, 1, 1));
    children.push_back(exactRect("next", big + 3, 0, 1, 1));
    children.push_back(exactRect("far", 1e300, 1e300, 1e299, 1e299));
    children.push_back(exactRect("farLeft", -1e300, 0, 1e299, 1));
    children.push_back(exactRect("tiny", 1e-40, 1e-40, 1e-45, 1e-45));
    children.push_back(exactRect("home", 0, 0, 10, 10));
    editor.loadFromJSON(doc);
    Page& page = *editor.getCurrentPage();
    const struct {
        Rect probe;
        std::vector<std::string> expected;
    } cases[] = {
        { { Point { big - 2, 0 }, Point { big - 0.5, 1 } }, {} }, // ends just before "fine"
        { { Point { big - 2, 0 }, Point { big, 1 } }, { "fine" } }, // touches its left edge
        { { Point { big + 1.5, 0 }, Point { big + 2.9, 1 } }, {} }, // between "fine" and "next"
        { { Point { big + 1, 0.5 }, Point { big + 3, 0.5 } }, { "fine", "next" } },
        { { Point { 0, 0 }, Point { 1e38, 1e38 } }, { "fine", "next", "tiny", "home" } },
        { { Point { 1e38, 1e38 }, Point { 1e39, 1e39 } }, {} },
        { { Point { 1e300, 1e300 }, Point { 1e300, 1e300 } }, { "far" } },
        { { Point { 9e299, 9e299 }, Point { 9.9e299, 9.9e299 } }, {} },
        { { Point { -1e301, 0 }, Point { -1.5e300, 0.5 } }, {} },
        { { Point { -1e301, 0 }, Point { -9e299, 0.5 } }, { "farLeft" } },
        { { Point { 2e-45, 2e-40 }, Point { 1, 1 } }, { "home" } }, // above "tiny"
        { { Point { -1, -1 }, Point { -1e-300, -1e-300 } }, {} }, // just short of "home"
    };
    for (const auto& c : cases) {
        EXPECT_EQ(indexed(editor, c.probe), scan(page, c.probe))
            << c.probe[0][0] << "," << c.probe[0][1] << " " << c.probe[1][0] << "," << c.probe[1][1];
        EXPECT_EQ(indexed(editor, c.probe), c.expected)
            << c.probe[0][0] << "," << c.probe[0][1] << " " << c.probe[1][0] << "," << c.probe[1][1];
    }
}

// Opening a document into an editor that shows another: the old shapes are
// gone from the index and the new ones found, and a text that is not a
// document leaves the shown one indexed and tracked.
TEST(ShapeIndexTest, FollowsDocumentsOpenedOverEachOtherAndAFailedOpen)
{
    ensureWidgetApplication();
    Editor editor;
    editor.setSize(300, 200);
    const Rect all { Point { -1e4, -1e4 }, Point { 1e4, 1e4 } };
    editor.loadFromJSON(pageJson(rectJson("a", 0, 0, 10, 10) + "," + rectJson("b", 100, 0, 10, 10)));
    ASSERT_EQ(indexed(editor, all), (std::vector<std::string> { "a", "b" }));
    editor.loadFromText(R"({"id":"doc2","type":"Doc","version":1,"children":[{"id":"page2","type":"Page",)"
                        R"("name":"Page 1","children":[)"
        + rectJson("c", 50, 50, 10, 10) + "]}]}");
    EXPECT_EQ(indexed(editor, all), (std::vector<std::string> { "c" }));
    EXPECT_THROW(editor.loadFromText("{\"type\":\"Doc\",\"children\":["), std::exception);
    EXPECT_EQ(indexed(editor, all), (std::vector<std::string> { "c" }));
    ShapePtr c = shapeById(editor, "c");
    editor.transform.startAction("move");
    editor.transform.transact([&](Transaction& tx) { tx.assign(c, "left", 500.0); });
    editor.transform.endAction();
    const Rect there { Point { 495, 45 }, Point { 515, 65 } };
    EXPECT_EQ(indexed(editor, there), (std::vector<std::string> { "c" }));
    EXPECT_TRUE(indexed(editor, { Point { 45, 45 }, Point { 65, 65 } }).empty());
}

} // namespace
} // namespace brivo::test
