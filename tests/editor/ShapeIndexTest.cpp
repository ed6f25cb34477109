/*
 * Checks that the spatial index answers rectangle queries exactly as a plain walk over a page's
 * children does, and in the same paint order. The walk works out areas afresh from the document,
 * while the indexed helpers ask the index through the editor or for a given page. The tests change
 * documents by transactions, undo, redo and loading, then compare both answers over random and
 * hand-picked probes. Build sizes are settings shared by all indexes, so a test that changes them
 * does so before it creates an editor and puts them back at its end.
 */
#include "engine/editor/ShapeIndex.h"

#include "EditorTestEnv.h"
#include "engine/model/Geometry.h"
#include "engine/model/operations/Operations.h"
#include "engine/model/shapes/Frame.h"
#include "engine/model/shapes/Group.h"
#include "engine/model/shapes/Rectangle.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>

namespace brivo::test {
namespace {

// Closed on all sides: boxes that just touch do meet, so [0, 10] and [10, 20] overlap at 10, and a
// probe without width or height can still hit. Both rectangles must have their smaller corner
// first; a reversed one would give wrong answers.
bool meets(const Rect& a, const Rect& b)
{
    return a[0][0] <= b[1][0] && b[0][0] <= a[1][0] && a[0][1] <= b[1][1] && b[0][1] <= a[1][1];
}

// The shapes a full scan of the page finds, in paint order.
std::vector<std::string> scan(Page& page, const Rect& r)
{
    std::vector<std::string> ids;
    // Looks at direct children of the page and no deeper. A group or frame counts as one entry
    // with the area of its whole subtree, so its members don't appear by their own ids. Children
    // that are not shapes are passed over.
    for (const ObjPtr& child : page.children) {
        if (const Shape* s = asShape(child.get()); s && meets(ShapeIndex::subtreeArea(*s), r))
            ids.push_back(s->id);
    }
    return ids;
}

// Asks through the editor, which has no page argument here, so the answer is for the page being
// shown. The order of the ids is kept as it came: comparing with scan then checks paint order as
// well as membership.
std::vector<std::string> indexed(Editor& editor, const Rect& r)
{
    std::vector<std::string> ids;
    for (const ShapePtr& s : editor.getShapesInRect(r))
        ids.push_back(s->id);
    return ids;
}

// Asks the index itself about a given page, which lets a test check a page that is not the one on
// show.
std::vector<std::string> indexed(Editor& editor, Page& page, const Rect& r)
{
    std::vector<std::string> ids;
    for (const Shape* s : editor.shapeIndex().query(page, r))
        ids.push_back(s->id);
    return ids;
}

// One action around one transaction, so that a later undo or redo in a test takes back or repeats
// the whole of fn.
void act(Editor& editor, const std::function<void(Transaction&)>& fn)
{
    editor.transform.startAction("edit");
    editor.transform.transact(fn);
    editor.transform.endAction();
}

// Sizes at which a page of a few hundred shapes is built on several threads,
// its tree in parts, and packed again by an edit of a few dozen shapes.
class SmallBuildSizes {
public:
    // The sizes in force are saved in the initializer, before the body replaces them. An object of
    // this class has to exist before the document is loaded, or the page may be built with the old
    // sizes.
    SmallBuildSizes()
        : saved_(ShapeIndex::sizes())
    {
        ShapeIndex::setSizes({ 8, 40, 24, 4 });
    }
    // Runs also when a failed ASSERT leaves the test early, so the small sizes don't leak into
    // tests that follow.
    ~SmallBuildSizes() { ShapeIndex::setSizes(saved_); }

private:
    ShapeIndex::Sizes saved_;
};

// The rectangle belongs to no document yet. A caller has to add it to the store with appendObj and
// then put it under a parent with insertChild.
ShapePtr rectangle(const std::string& id, double l, double t, double w, double h)
{
    auto r = std::make_shared<Rectangle>();
    r->id = id;
    r->left = l;
    r->top = t;
    r->width = w;
    r->height = h;
    return r;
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
    // The seed is fixed, so a failure named by its step comes back when the test is run again with
    // the same standard library. The ten values of op below give inserts two chances, moves three,
    // and deleting, grouping, bringing to front, undo and redo one each.
    std::mt19937 random(14);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
    auto pick = [&](const Obj& parent) -> ObjPtr {
        // Deletions can empty the page. Without this return, size() - 1 would wrap to a huge
        // number and the index would run past the list. Callers therefore check for null before
        // they use the result.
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
            // The type was chosen from next before it goes up here, so n0, n3, n6 and so on are
            // frames and the rest rectangles. The counter isn't turned back by an undo, so no id
            // is given out twice.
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
            // Two picks may give the same shape, or null on an empty page; the step then changes
            // nothing but is still probed below. A picked shape may itself be a group, so groups
            // in groups build up over the steps.
            ObjPtr a = pick(page), b = pick(page);
            if (a && b && a != b) {
                auto g = std::make_shared<Group>();
                act("group", [&](Transaction& tx) {
                    // The group gets no box of its own here; what the index must find is the area
                    // of its members. Each member leaves the page before it enters the group, as a
                    // shape has a single parent. The page thus loses two entries and gains one.
                    tx.appendObj(g);
                    tx.insertChild(pagePtr, g);
                    tx.removeChild(pagePtr, a);
                    tx.insertChild(g, a);
                    tx.removeChild(pagePtr, b);
                    tx.insertChild(g, b);
                });
            }
        } else if (op == 7) {
            // The last child is painted last. Nothing changes its area here, so this step tests
            // order alone: the index must report the shape at its new place among the others.
            if (ObjPtr s = pick(page))
                act("bring-to-front",
                    [&](Transaction& tx) { tx.reorderChild(pagePtr, s, page.children.size() - 1); });
        } else if (op == 8) {
            // Undo and redo fall at random among the edits, so shapes also return, leave and move
            // by way of the history and not just by fresh transactions. The index must follow both
            // in the same way.
            editor.transform.undo();
        } else {
            editor.transform.redo();
        }
        // Probed after each step, not once at the end: an entry that goes stale and is put right
        // by a later edit would otherwise go unnoticed. The probe's corner is drawn from a range a
        // little wider than the one shapes are placed in, so some probes hit empty ground.
        for (int q = 0; q < 3; ++q) {
            const double x = uniform(-600, 1600), y = uniform(-600, 1600);
            const Rect probe { Point { x, y }, Point { x + uniform(0, 400), y + uniform(0, 400) } };
            ASSERT_EQ(indexed(editor, probe), scan(page, probe)) << "step " << step;
        }
        // The top edge of each measured title, where nothing else of its frame reaches.
        for (const ObjPtr& child : page.children) {
            const auto* frame = dynamic_cast<const Frame*>(child.get());
            if (auto title = frame ? frame->titleRect() : std::nullopt) {
                // A probe without height, as touching counts. A title from (10, -20) to (60, -5)
                // would give the line from (10, -20) to (60, -20). An index that knew just the
                // frame's box, or the area from before the title was measured, would miss it.
                const Rect edge { (*title)[0], Point { (*title)[1][0], (*title)[0][1] } };
                ASSERT_EQ(indexed(editor, edge), scan(page, edge)) << "step " << step << " " << frame->id;
            }
        }
    }
    const Rect everything { Point { -1e6, -1e6 }, Point { 1e6, 1e6 } };
    EXPECT_EQ(indexed(editor, everything), scan(page, everything));
    // Guards the title check above: had no frame been measured, that loop would have passed
    // without testing anything.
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
    // The probes below pass shapes at distances as small as half a unit, so a stroke reaching
    // beyond the box could turn an expected miss into a hit.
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
    // A reference into doc: the records pushed here land in the first page of the document that is
    // loaded below.
    Json& children = doc["children"][0]["children"];
    // Single-precision numbers are 2 apart here, so 16777217 falls between 16777216 and 16777218.
    // A coarse box around "fine" has to be rounded outward to hold it, and then also meets the
    // first probe, which ends at 16777216.5. That hit must be thrown out by a look at the exact
    // area.
    const double big = 16777217; // 2^24 + 1: no single-precision number
    children.push_back(exactRect("fine", big, 0, 1, 1));
    children.push_back(exactRect("next", big + 3, 0, 1, 1));
    // Single precision ends near 3.4e38, so this box and the next can't be told by it from
    // anything else beyond that. The probe from 1e38 to 1e39 goes past that limit too, and yet
    // must not find "far".
    children.push_back(exactRect("far", 1e300, 1e300, 1e299, 1e299));
    children.push_back(exactRect("farLeft", -1e300, 0, 1e299, 1));
    // The smallest step of single precision is about 1.4e-45, more than the sides of this box. Its
    // place is still exact in double precision, so the probe that starts at y = 2e-40 has to miss
    // it while it finds "home".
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
        // The comparison with scan can't show a mistake both sides share, since both may rest on
        // subtreeArea. The list written by hand settles what the answer is, again in paint order.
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
    // Also makes sure the first document is in the index before another replaces it; otherwise
    // there would be no old entries that could wrongly stay behind.
    ASSERT_EQ(indexed(editor, all), (std::vector<std::string> { "a", "b" }));
    editor.loadFromText(R"({"id":"doc2","type":"Doc","version":1,"children":[{"id":"page2","type":"Page",)"
                        R"("name":"Page 1","children":[)"
        + rectJson("c", 50, 50, 10, 10) + "]}]}");
    EXPECT_EQ(indexed(editor, all), (std::vector<std::string> { "c" }));
    // The text breaks off inside the children list, so reading it throws. The queries and the move
    // that follow show that the failure left c in the index and that changes to it are still
    // noticed.
    EXPECT_THROW(editor.loadFromText("{\"type\":\"Doc\",\"children\":["), std::exception);
    EXPECT_EQ(indexed(editor, all), (std::vector<std::string> { "c" }));
    ShapePtr c = shapeById(editor, "c");
    editor.transform.startAction("move");
    editor.transform.transact([&](Transaction& tx) { tx.assign(c, "left", 500.0); });
    editor.transform.endAction();
    // The moved shape covers 500 to 510 by 50 to 60, and this probe leaves 5 units around it. The
    // next one does the same about its old place at 50, where a stale entry would show.
    const Rect there { Point { 495, 45 }, Point { 515, 65 } };
    EXPECT_EQ(indexed(editor, there), (std::vector<std::string> { "c" }));
    EXPECT_TRUE(indexed(editor, { Point { 45, 45 }, Point { 65, 65 } }).empty());
}

// A page indexed as it opens is packed in one go (in parts on several threads
// when big); one filled shape by shape grows by inserts. Both must answer
// alike, and as a full scan, through small edits (kept in step entry by
// entry) and big ones (packed again), undone and redone.
// After a batch that marks the whole page, batches of a few hundred shapes each, some marked
// more than once: every marked shape is brought up to date, whatever the batch before it marked.
TEST(ShapeIndexTest, BatchesAfterABigOneBringEveryMarkedShapeUpToDate)
{
    ensureWidgetApplication();
    Editor editor;
    editor.setSize(300, 200);
    std::string records;
    // Rows of 50 at a distance of 30, so 40 rows of boxes 20 wide that don't overlap; s51, for
    // instance, sits at (30, 30).
    for (int i = 0; i < 2000; ++i)
        records += (i ? "," : "") + rectJson("s" + std::to_string(i), (i % 50) * 30, (i / 50) * 30, 20, 20);
    editor.loadFromJSON(pageJson(records));
    Page& page = *editor.getCurrentPage();
    const Rect everything { Point { -1e6, -1e6 }, Point { 1e6, 1e6 } };
    ASSERT_EQ(indexed(editor, everything), scan(page, everything));
    std::mt19937 random(91);
    // A copy of the list, so the rounds below can shuffle and cut their own copies without
    // touching the page's order.
    const std::vector<ObjPtr> all = page.children;
    act(editor, [&](Transaction& tx) { operations::moveShapes(tx, page.self(), all, 5, 5); });
    ASSERT_EQ(indexed(editor, everything), scan(page, everything));
    for (int round = 0; round < 30; ++round) {
        std::vector<ObjPtr> some = all;
        std::shuffle(some.begin(), some.end(), random);
        // Between 100 and 499 shapes. They come from a shuffled list, so none appears twice, but
        // each is assigned both left and top, which changes it two times within one batch.
        some.resize(100 + random() % 400);
        act(editor, [&](Transaction& tx) {
            for (const ObjPtr& s : some) {
                // Far, so that a shape left behind shows at its old place.
                tx.assign(s, "left", double(random() % 3000) - 1500);
                // The generator gives unsigned numbers, so the value becomes a double before 1500
                // is taken off; 200 then gives -1300 instead of wrapping round to a huge number.
                tx.assign(s, "top", double(random() % 3000) - 1500);
            }
        });
        for (int q = 0; q < 20; ++q) {
            const double x = double(random() % 3000) - 1500, y = double(random() % 3000) - 1500;
            const Rect probe { Point { x, y }, Point { x + 100, y + 100 } };
            ASSERT_EQ(indexed(editor, probe), scan(page, probe)) << "round " << round;
        }
        // Twenty probes of 100 by 100 cover about two hundredths of the 3000 by 3000 field, so
        // they could easily miss a shape left behind. Asking for the area of each shape in the
        // batch leaves no such gap.
        for (const ObjPtr& s : some) {
            const auto* shape = asShape(s.get());
            ASSERT_EQ(editor.shapeIndex().areaOf(*shape), ShapeIndex::subtreeArea(*shape))
                << "round " << round << " " << s->id;
        }
    }
}

TEST(ShapeIndexTest, PackedPagesAnswerAsPagesFilledOneShapeAtATime)
{
    ensureWidgetApplication();
    for (const bool small : { false, true }) {
        SCOPED_TRACE(small ? "small build sizes" : "default build sizes");
        // Declared before the editors, so it is destroyed after them and the small sizes hold for
        // as long as they live. On the first pass it stays empty and the default sizes are used.
        std::optional<SmallBuildSizes> sizes;
        if (small)
            sizes.emplace();
        std::mt19937 random(27);
        auto uniform
            = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
        auto index = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
        // Mostly small boxes, some long or wide ones, some far out, overlapping at will.
        auto randomBox = [&](const std::string& id) {
            // About one box in 13 is wide, one in 11 tall, and one in 29 may land up to a million
            // units out. Such boxes stretch the parts of a tree they fall into, which makes
            // overlaps between parts more likely than a field of small boxes would.
            const double w = index(13) == 0 ? uniform(500, 4000) : uniform(0, 90);
            const double h = index(11) == 0 ? uniform(500, 4000) : uniform(0, 90);
            const double spread = index(29) == 0 ? 1e6 : 3000;
            return rectangle(id, uniform(-spread, spread), uniform(-spread, spread), w, h);
        };
        std::vector<ShapePtr> boxes;
        std::string records;
        for (int i = 0; i < 500; ++i) {
            boxes.push_back(randomBox("s" + std::to_string(i)));
            const Shape& b = *boxes.back();
            records += (i ? "," : "") + rectJson(b.id, b.left, b.top, b.width, b.height);
        }
        Editor packed, filled;
        packed.setSize(300, 200);
        filled.setSize(300, 200);
        packed.loadFromJSON(pageJson(records));
        filled.loadFromJSON(pageJson(""));
        const Rect everything { Point { -1e7, -1e7 }, Point { 1e7, 1e7 } };
        // Asked while the page is still empty, so that its index exists from here on and the
        // shapes below come in as inserts, not as part of a first build.
        ASSERT_TRUE(indexed(filled, everything).empty());
        const ObjPtr filledPage = filled.getCurrentPage()->self();
        for (const ShapePtr& b : boxes) {
            act(filled, [&](Transaction& tx) {
                tx.appendObj(b);
                tx.insertChild(filledPage, b);
            });
            // One flush for each shape.
            indexed(filled, { Point { 0, 0 }, Point { 1, 1 } });
        }

        // The expected list comes from the packed editor's page and is held against both indexes,
        // so this also fails if the two documents drift apart. The first probe takes in the whole
        // page, far-out boxes included; the other 79 are random windows of up to 900 by 900.
        auto agree = [&](const std::string& when) {
            Page& page = *packed.getCurrentPage();
            for (int q = 0; q < 80; ++q) {
                const double x = uniform(-3500, 3500), y = uniform(-3500, 3500);
                const Rect probe = q == 0
                    ? everything
                    : Rect { Point { x, y }, Point { x + uniform(0, 900), y + uniform(0, 900) } };
                const std::vector<std::string> expected = scan(page, probe);
                ASSERT_EQ(indexed(packed, probe), expected) << when << ", probe " << q;
                ASSERT_EQ(indexed(filled, probe), expected) << when << ", probe " << q;
            }
        };
        // An ASSERT inside a lambda ends just the lambda. This wrapper makes the test stop as
        // well, instead of going on with indexes known to disagree.
        ASSERT_NO_FATAL_FAILURE(agree("opened"));

        // The same edit in both editors: moves, deletions and new shapes, by id.
        int fresh = 0;
        // The whole edit is drawn first, by id and from the packed page, and applied afterwards.
        // Drawing while applying would give the two editors different random values, and the
        // second would choose from a page already changed.
        auto edit = [&](size_t moves, size_t deletions, size_t inserts) {
            const Page& page = *packed.getCurrentPage();
            std::vector<std::pair<std::string, Point>> moved;
            for (size_t i = 0; i < moves; ++i)
                moved.push_back({ page.children[index(page.children.size())]->id,
                    Point { uniform(-3000, 3000), uniform(-3000, 3000) } });
            std::vector<std::string> deleted;
            for (size_t i = 0; i < deletions; ++i) {
                const std::string& id = page.children[index(page.children.size())]->id;
                // An id drawn twice is kept once, since a shape can't be removed a second time. An
                // edit may therefore delete fewer shapes than asked for.
                if (std::find(deleted.begin(), deleted.end(), id) == deleted.end())
                    deleted.push_back(id);
            }
            std::vector<ShapePtr> added;
            for (size_t i = 0; i < inserts; ++i)
                added.push_back(randomBox("n" + std::to_string(fresh++)));
            for (Editor* editor : { &packed, &filled }) {
                const ObjPtr pagePtr = editor->getCurrentPage()->self();
                act(*editor, [&](Transaction& tx) {
                    // Moves come before deletions because the same shape may be drawn for both,
                    // and it has to be in the document still when it is looked up. A shape moved
                    // twice ends at the later place.
                    for (const auto& [id, to] : moved) {
                        const ShapePtr s = shapeById(*editor, id);
                        tx.assign(s, "left", to[0]);
                        tx.assign(s, "top", to[1]);
                    }
                    for (const std::string& id : deleted) {
                        const ShapePtr s = shapeById(*editor, id);
                        tx.removeChild(pagePtr, s);
                        tx.deleteObj(s);
                    }
                    for (const ShapePtr& a : added) {
                        // Each editor gets an object of its own: a shape has one parent, so the
                        // same one can't stand in two documents.
                        const ShapePtr copy = rectangle(a->id, a->left, a->top, a->width, a->height);
                        tx.appendObj(copy);
                        tx.insertChild(pagePtr, copy);
                    }
                });
            }
        };
        // At most 11 shapes out of 500 change here, against as many as 500 in the next edit, so
        // the two calls reach for both ways of keeping the index in step.
        edit(4, 3, 4);
        ASSERT_NO_FATAL_FAILURE(agree("after a small edit"));
        edit(300, 80, 120);
        ASSERT_NO_FATAL_FAILURE(agree("after a big edit"));
        for (Editor* editor : { &packed, &filled })
            editor->transform.undo();
        ASSERT_NO_FATAL_FAILURE(agree("undone"));
        for (Editor* editor : { &packed, &filled })
            editor->transform.redo();
        ASSERT_NO_FATAL_FAILURE(agree("redone"));
        // Ten edits without a query between them; five of them delete a shape. They come after a
        // redo of the big edit, so entries are changed one by one in a tree that may just have
        // been packed.
        for (int i = 0; i < 10; ++i)
            edit(1, i % 2, 1);
        ASSERT_NO_FATAL_FAILURE(agree("after small edits that follow"));
    }
}

// One big edit over two indexed pages: shapes move from one to the other,
// others leave and enter, then a page leaves with its shapes while the other
// changes much. Each page must answer as a scan of it.
TEST(ShapeIndexTest, BigEditsAcrossPagesPackEachPageAgain)
{
    ensureWidgetApplication();
    const SmallBuildSizes sizes;
    std::mt19937 random(31);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
    std::string first, second;
    for (int i = 0; i < 300; ++i) {
        first
            += (i ? "," : "") + rectJson("a" + std::to_string(i), uniform(0, 2000), uniform(0, 2000), 40, 30);
        second
            += (i ? "," : "") + rectJson("b" + std::to_string(i), uniform(0, 2000), uniform(0, 2000), 40, 30);
    }
    Editor editor;
    editor.setSize(300, 200);
    editor.loadFromText(R"({"id":"doc","type":"Doc","version":1,"children":[)"
                        R"({"id":"page1","type":"Page","name":"One","children":[)"
        + first + R"(]},{"id":"page2","type":"Page","name":"Two","children":[)" + second + "]}]}");
    const ObjPtr docPtr = editor.store.root;
    // These pointers keep both page objects alive through the whole test, also while page2 is out
    // of the document, so the references below stay valid.
    const ObjPtr one = editor.store.getById("page1"), two = editor.store.getById("page2");
    Page& pageOne = static_cast<Page&>(*one);
    Page& pageTwo = static_cast<Page&>(*two);
    auto agree = [&](Page& page, const std::string& when) {
        size_t shapes = 0;
        for (const ObjPtr& child : page.children)
            shapes += asShape(child.get()) ? 1 : 0;
        // The probes could miss an entry that should have gone, if it lies outside them. The count
        // can't: it must equal the number of shapes directly on the page.
        ASSERT_EQ(editor.shapeIndex().size(page), shapes) << when;
        for (int q = 0; q < 60; ++q) {
            const double x = uniform(-100, 2100), y = uniform(-100, 2100);
            const Rect probe { Point { x, y }, Point { x + uniform(0, 500), y + uniform(0, 500) } };
            ASSERT_EQ(indexed(editor, page, probe), scan(page, probe)) << when << ", probe " << q;
        }
    };
    ASSERT_NO_FATAL_FAILURE(agree(pageOne, "opened"));
    ASSERT_NO_FATAL_FAILURE(agree(pageTwo, "opened"));

    act(editor, [&](Transaction& tx) {
        // Takes a0, a2 and so on up to a298 to the second page; the next loops delete b0, b5 up to
        // b295 and add 60 new shapes to the first. Page one goes from 300 to 300 - 150 + 60 = 210
        // and page two to 300 + 150 - 60 = 390.
        for (int i = 0; i < 150; ++i) {
            const ObjPtr s = editor.store.getById("a" + std::to_string(i * 2));
            tx.removeChild(one, s);
            tx.insertChild(two, s);
        }
        for (int i = 0; i < 60; ++i) {
            const ObjPtr s = editor.store.getById("b" + std::to_string(i * 5));
            tx.removeChild(two, s);
            tx.deleteObj(s);
        }
        for (int i = 0; i < 60; ++i) {
            const ShapePtr s = rectangle("c" + std::to_string(i), uniform(0, 2000), uniform(0, 2000), 25, 25);
            tx.appendObj(s);
            tx.insertChild(one, s);
        }
    });
    ASSERT_NO_FATAL_FAILURE(agree(pageOne, "after shapes moved between pages"));
    ASSERT_NO_FATAL_FAILURE(agree(pageTwo, "after shapes moved between pages"));

    act(editor, [&](Transaction& tx) {
        // The page goes with its shapes still on it; they aren't removed one by one, so the index
        // has to drop them along with their page. The same transaction moves the 210 shapes of the
        // other page, which makes it a big edit there too.
        tx.removeChild(docPtr, two);
        tx.deleteObj(two);
        // Walks a copy of the list, so the loop doesn't depend on the page's own list staying
        // untouched while its shapes are assigned.
        for (const ObjPtr& child : std::vector<ObjPtr>(pageOne.children)) {
            tx.assign(child, "left", uniform(0, 2000));
            tx.assign(child, "top", uniform(0, 2000));
        }
    });
    ASSERT_NO_FATAL_FAILURE(agree(pageOne, "after a page left"));
    editor.transform.undo();
    ASSERT_NO_FATAL_FAILURE(agree(pageOne, "the page back"));
    // Checked through the reference taken before the page left, so the undo has to bring back the
    // same page object, with its shapes found again.
    ASSERT_NO_FATAL_FAILURE(agree(pageTwo, "the page back"));
}

// What one flush reports, held against the index before it and the document after it: a shape
// that left its page (or the document) once with the area it had, every top-level shape marked
// once with its area now and the one it had on that page, and nothing that changed left out.
// Edits mark many shapes on two pages, move shapes between pages and into groups, take a shape
// away and bring it back before a flush, and pack a page again before small edits follow.
TEST(ShapeIndexTest, AFlushReportsEachChangedShapeWithItsAreasBeforeAndAfter)
{
    ensureWidgetApplication();
    const SmallBuildSizes sizes;
    std::mt19937 random(57);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
    std::string first, second;
    for (int i = 0; i < 120; ++i) {
        first
            += (i ? "," : "") + rectJson("a" + std::to_string(i), uniform(0, 2000), uniform(0, 2000), 40, 30);
        second
            += (i ? "," : "") + rectJson("b" + std::to_string(i), uniform(0, 2000), uniform(0, 2000), 40, 30);
    }
    // A group on page one from the start. Later edits put shapes into it, which changes its area
    // without a direct assignment to the group.
    first += R"(,{"id":"g","type":"Group","left":0,"top":0,"width":10,"height":10,"children":[)"
        + rectJson("g1", 10, 10, 20, 20, R"("parent":"g")") + ","
        + rectJson("g2", 50, 50, 20, 20, R"("parent":"g")") + "]}";
    Editor editor;
    editor.setSize(300, 200);
    editor.loadFromText(R"({"id":"doc","type":"Doc","version":1,"children":[)"
                        R"({"id":"page1","type":"Page","name":"One","children":[)"
        + first + R"(]},{"id":"page2","type":"Page","name":"Two","children":[)" + second + "]}]}");
    const ObjPtr one = editor.store.getById("page1"), two = editor.store.getById("page2");
    Page& pageOne = static_cast<Page&>(*one);
    Page& pageTwo = static_cast<Page&>(*two);
    // An index of the test's own on the editor's store: the editor's is flushed whenever it paints.
    ShapeIndex index(editor.store);
    struct Hooked {
        StoreOptions& options;
        const StoreOptions saved;
        Hooked(StoreOptions& options, ShapeIndex& index)
            : options(options)
            , saved(options)
        {
            for (std::function<void(Obj&)>* hook :
                { &options.objInitializer, &options.objFinalizer, &options.objUpdater }) {
                // The earlier hook is copied into the lambda before it is replaced, and runs
                // first, so the editor's own index goes on getting its marks. An empty hook is
                // skipped, since calling an empty std::function throws.
                hook->operator=([&index, before = *hook](Obj& obj) {
                    if (before)
                        before(obj);
                    index.markChanged(obj);
                });
            }
        }
        // The new hooks hold a reference to index. As hooked is declared after it, it is destroyed
        // first, and the old hooks are back before the index goes away.
        ~Hooked() { options = saved; }
    } hooked(editor.store.options, index);
    // Both pages are asked for before any edit, so the first snapshot has areas to hold the
    // changes against. An empty index here would make later comparisons say little.
    ASSERT_GT(index.size(pageOne), 0u);
    ASSERT_GT(index.size(pageTwo), 0u);

    // Every shape there was, held: the index is asked about each, gone or not.
    std::vector<ShapePtr> all;
    auto hold = [&](const Obj& parent) {
        for (const ObjPtr& child : parent.children)
            all.push_back(std::static_pointer_cast<Shape>(child));
    };
    hold(pageOne);
    hold(pageTwo);
    // The members of g are held as well. They have no entry of their own as long as they are in
    // the group, and the checks below confirm that too.
    hold(*editor.store.getById("g"));
    // A place in the index before an edit: the parent, which is a group for a shape inside one,
    // and no area if the index has no entry for the shape.
    struct Was {
        const Obj* page;
        std::optional<Rect> area;
    };
    // Where the index has a shape: its page is where the shape sits when the index is up to date.
    auto snapshot = [&] {
        // Entry i belongs to all[i], so both lists must grow together. A snapshot has to be taken
        // before the edit, while the index agrees with the document; that is why each one follows
        // a completed check.
        std::vector<Was> was;
        for (const ShapePtr& s : all)
            was.push_back({ s->parent, index.areaOf(*s) });
        return was;
    };
    auto onIndexedPage = [&](const Shape& s) { return s.parent == one.get() || s.parent == two.get(); };
    int fresh = 0;
    auto check = [&](const std::vector<Was>& was, const std::string& when) {
        // The flush comes first: it hands over the changes since the last one and brings the index
        // up to date, which the questions further down rely on.
        const std::vector<ShapeIndex::Change> changes = index.flush();
        std::map<const Shape*, size_t> at;
        for (size_t i = 0; i < all.size(); ++i)
            at[all[i].get()] = i;
        std::set<const Shape*> left, marked;
        for (const ShapeIndex::Change& c : changes) {
            // Has to stop here for a shape not in the list, because at[] would quietly add it with
            // position 0 and compare it with the wrong snapshot.
            ASSERT_TRUE(at.count(c.shape)) << when;
            const Was& before = was[at[c.shape]];
            if (!c.alive) {
                EXPECT_FALSE(c.after) << when << " " << c.shape->id;
                EXPECT_EQ(c.before, before.area) << when << " " << c.shape->id;
                EXPECT_EQ(static_cast<const Obj*>(c.page), before.page) << when << " " << c.shape->id;
                EXPECT_TRUE(left.insert(c.shape).second) << when << " left twice: " << c.shape->id;
                // If a shape has both kinds of record, the one for leaving must come first, so
                // that a reader going through the list in order ends with the shape in place.
                EXPECT_FALSE(marked.count(c.shape)) << when << " left after it was marked: " << c.shape->id;
                continue;
            }
            EXPECT_TRUE(marked.insert(c.shape).second) << when << " marked twice: " << c.shape->id;
            EXPECT_EQ(static_cast<const Obj*>(c.page), c.shape->parent) << when << " " << c.shape->id;
            EXPECT_EQ(c.after, ShapeIndex::subtreeArea(*c.shape)) << when << " " << c.shape->id;
            // An area before is given just to a shape that stayed on its page. For one taken from
            // page1 to page2 the record on page2 must have none, as its old area belongs to page1.
            // The same holds for one that left and came back in this flush.
            const bool stayed = before.area && before.page == c.shape->parent && !left.count(c.shape);
            EXPECT_EQ(c.before, stayed ? before.area : std::nullopt) << when << " " << c.shape->id;
        }
        for (size_t i = 0; i < all.size(); ++i) {
            const Shape& s = *all[i];
            // Both conditions are needed: a shape inside a group is in the store but has no entry,
            // and the parent pointer alone doesn't tell whether a shape is still in the document.
            const bool indexed = onIndexedPage(s) && editor.store.has(s);
            const std::optional<Rect> now
                = indexed ? std::optional(ShapeIndex::subtreeArea(s)) : std::nullopt;
            ASSERT_EQ(index.areaOf(s), now) << when << " " << s.id;
            // A shape that changed page counts as changed even with the same area, while for one
            // that had no entry and still has none the parent doesn't matter. The test runs one
            // way: a change left out is an error, a record for an unchanged shape isn't.
            const bool same = was[i].area == now && (!now || was[i].page == s.parent);
            if (!same) {
                EXPECT_TRUE(left.count(&s) || marked.count(&s)) << when << " left out: " << s.id;
            }
        }
        for (Page* page : { &pageOne, &pageTwo }) {
            for (int q = 0; q < 20; ++q) {
                const double x = uniform(-100, 2100), y = uniform(-100, 2100);
                const Rect probe { Point { x, y }, Point { x + uniform(0, 500), y + uniform(0, 500) } };
                std::vector<std::string> found;
                for (const Shape* s : index.query(*page, probe))
                    found.push_back(s->id);
                ASSERT_EQ(found, scan(*page, probe)) << when << ", probe " << q;
            }
        }
    };
    auto pick = [&](const Page& page) {
        // Has no guard against an empty page, so the rounds must not use one up. Page one starts
        // with 121 children and loses at most 8 in each of 12 rounds, which leaves at least 25.
        return page.children[std::uniform_int_distribution<size_t>(0, page.children.size() - 1)(random)];
    };
    auto moveSome = [&](Transaction& tx, const Page& page, int count) {
        for (int i = 0; i < count; ++i) {
            // Draws with repetition, so a shape can be moved, and so marked, several times in one
            // transaction; count is the largest number of shapes that can move.
            const ObjPtr s = pick(page);
            tx.assign(s, "left", uniform(0, 2000));
            tx.assign(s, "top", uniform(0, 2000));
        }
    };

    for (int round = 0; round < 12; ++round) {
        const std::string when = "round " + std::to_string(round);
        std::vector<Was> was = snapshot();
        // Many marks on both pages, interleaved.
        act(editor, [&](Transaction& tx) {
            for (int i = 0; i < 30; ++i) {
                moveSome(tx, pageOne, 1);
                moveSome(tx, pageTwo, 1);
            }
        });
        ASSERT_NO_FATAL_FAILURE(check(was, when + ", marks on both pages"));

        // Shapes to the other page, some of them into a new group there, one into a group here.
        was = snapshot();
        act(editor, [&](Transaction& tx) {
            std::vector<ObjPtr> moved;
            for (int i = 0; i < 8; ++i) {
                const ObjPtr s = pick(pageOne);
                // The group g stays on page one, since it is the target for a shape from page two
                // further down.
                if (s->id == "g" || std::find(moved.begin(), moved.end(), s) != moved.end())
                    continue;
                moved.push_back(s);
                tx.removeChild(one, s);
                tx.insertChild(two, s);
            }
            if (moved.size() >= 2) {
                auto g = std::make_shared<Group>();
                g->id = "ng" + std::to_string(fresh++);
                tx.appendObj(g);
                tx.insertChild(two, g);
                // These two go from page one to page two and on into the group within one edit.
                // They end without an entry of their own, so page two must not report them as its
                // shapes; their area counts in the group's.
                for (int i = 0; i < 2; ++i) {
                    tx.removeChild(two, moved[i]);
                    tx.insertChild(g, moved[i]);
                }
                // The new group joins both lists at once to keep their positions matched. It
                // wasn't in the index before, so its earlier state is no page and no area.
                all.push_back(g);
                was.push_back({ nullptr, std::nullopt });
            }
            const ObjPtr s = pick(pageTwo);
            // A childless shape that didn't just arrive moves from page two into g on page one.
            // Where that alters the area of g, the flush has to report the group, although nothing
            // was assigned to it.
            if (s->children.empty() && std::find(moved.begin(), moved.end(), s) == moved.end()) {
                tx.removeChild(two, s);
                tx.insertChild(editor.store.getById("g"), s);
            }
        });
        ASSERT_NO_FATAL_FAILURE(check(was, when + ", between pages and into groups"));

        // Taken away and brought back before a flush: in one edit, and by an undo and a redo.
        was = snapshot();
        {
            const ObjPtr s = pick(pageTwo);
            act(editor, [&](Transaction& tx) {
                tx.removeChild(two, s);
                // Inserted again in the transaction that removed it, then given a new left edge.
                // When the flush comes the shape is on the same page as before, so nothing but the
                // marks tells that it was away.
                tx.insertChild(two, s);
                tx.assign(s, "left", uniform(0, 2000));
            });
        }
        {
            const ObjPtr s = pick(pageOne);
            act(editor, [&](Transaction& tx) {
                tx.removeChild(one, s);
                tx.deleteObj(s);
            });
            // Ends with an undo, so the shape is back in the document after leaving it twice, with
            // its old page and area. The test's own index isn't asked anything in between, so all
            // of it falls into one flush.
            editor.transform.undo();
            editor.transform.redo();
            editor.transform.undo();
        }
        ASSERT_NO_FATAL_FAILURE(check(was, when + ", away and back"));

        // The whole page, packed again, then small edits.
        was = snapshot();
        act(editor, [&](Transaction& tx) { moveSome(tx, pageOne, int(pageOne.children.size())); });
        ASSERT_NO_FATAL_FAILURE(check(was, when + ", a big edit"));
        for (int i = 0; i < 3; ++i) {
            was = snapshot();
            act(editor, [&](Transaction& tx) {
                // One, two and then three moves on page one and one on page two, each edit with a
                // snapshot and flush of its own. They follow straight after the big edit, so they
                // work on what it left behind.
                moveSome(tx, pageOne, 1 + i);
                moveSome(tx, pageTwo, 1);
            });
            ASSERT_NO_FATAL_FAILURE(check(was, when + ", a small edit after it"));
        }
        // Undone in one go, which marks what all of them did.
        was = snapshot();
        // The last four edits are the big one and the three small ones after it. Undoing them
        // without a flush in between leaves one flush to cover shapes that moved several times,
        // and to report the area from before the first undo and the one after the last.
        for (int i = 0; i < 4 && editor.transform.canUndo(); ++i)
            editor.transform.undo();
        ASSERT_NO_FATAL_FAILURE(check(was, when + ", undone"));
        was = snapshot();
        // Repeats the same four edits, so a round ends with them in place and the next starts from
        // there.
        for (int i = 0; i < 4 && editor.transform.canRedo(); ++i)
            editor.transform.redo();
        ASSERT_NO_FATAL_FAILURE(check(was, when + ", redone"));
    }
}

} // namespace
} // namespace brivo::test
