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

} // namespace
} // namespace brivo::test
