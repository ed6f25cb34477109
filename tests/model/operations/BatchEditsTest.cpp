// Deleting, grouping and ungroupping many shapes in one pass against doing it a shape at a
// time, over random documents: the same mutations, the same document afterwards, and undo
// and redo (made in one pass per list) against each mutation undone and redone alone.

#include "OperationsFixture.h"
#include "engine/model/Mutation.h"
#include "engine/model/operations/Operations.h"
#include "engine/model/shapes/Group.h"
#include "engine/model/shapes/Page.h"

#include <algorithm>
#include <random>
#include <unordered_set>

namespace brivo {
namespace {

using namespace operations;

// Two pages of boxes, groups (nested), containers, connectors between any shapes of the
// first page, referers and mirrors of shapes of either page.
std::string randomPages(std::mt19937& random)
{
    std::vector<std::string> ids;
    int next = 0;
    const auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    std::function<Json(int)> shape = [&](int depth) {
        const std::string id = "s" + std::to_string(next++);
        Json s = { { "id", id }, { "left", double(pick(500)) }, { "top", double(pick(500)) }, { "width", 20 },
            { "height", 20 } };
        const size_t kind = pick(depth > 2 ? 2 : 5);
        if (kind >= 3) {
            s["type"] = kind == 3 ? "Group" : "Rectangle";
            if (kind == 4)
                s["containable"] = true;
            Json children = Json::array();
            for (size_t i = 0, n = 1 + pick(4); i < n; ++i)
                children.push_back(shape(depth + 1));
            // Connectors and referers inside, to shapes beside them or anywhere before.
            if (pick(2)) {
                children.push_back({ { "id", "ic" + std::to_string(next++) }, { "type", "Connector" },
                    { "head", ids[pick(ids.size())] }, { "tail", ids.back() }, { "left", 0 }, { "top", 0 },
                    { "width", 10 }, { "height", 10 }, { "path", Json::array({ { 0, 0 }, { 10, 10 } }) } });
                children.push_back({ { "id", "ir" + std::to_string(next++) }, { "type", "Rectangle" },
                    { "reference", ids[pick(ids.size())] } });
            }
            s["children"] = children;
        } else {
            s["type"] = "Rectangle";
        }
        ids.push_back(id);
        return s;
    };
    Json pages = Json::array();
    for (int p = 0; p < 2; ++p) {
        Json children = Json::array();
        for (size_t i = 0, n = 8 + pick(10); i < n; ++i)
            children.push_back(shape(0));
        pages.push_back({ { "id", "P" + std::to_string(p) }, { "type", "Page" }, { "children", children } });
    }
    const std::vector<std::string> firstPage = ids;
    for (int i = 0; i < 12; ++i) {
        Json c = { { "id", "c" + std::to_string(i) }, { "type", "Connector" }, { "left", 0 }, { "top", 0 },
            { "width", 10 }, { "height", 10 }, { "path", Json::array({ { 0, 0 }, { 10, 10 } }) } };
        if (pick(4))
            c["head"] = firstPage[pick(firstPage.size())];
        if (pick(4))
            c["tail"] = firstPage[pick(firstPage.size())];
        pages[pick(2)]["children"].push_back(c);
    }
    for (int i = 0; i < 6; ++i) {
        const std::string target = ids[pick(ids.size())];
        if (i % 2)
            pages[pick(2)]["children"].push_back(
                { { "id", "m" + std::to_string(i) }, { "type", "Mirror" }, { "subject", target } });
        else
            pages[pick(2)]["children"].push_back(
                { { "id", "r" + std::to_string(i) }, { "type", "Rectangle" }, { "reference", target } });
    }
    return pages.dump();
}

// What the batch paths replaced, kept as they were.
bool deleteEach(Transaction& tx, const ObjPtr& doc, const ObjPtr& page, const std::vector<ObjPtr>& shapes)
{
    bool changed = false;
    for (const ObjPtr& shape : shapes)
        changed = deleteSingleShape(tx, doc, page, shape) || changed;
    return changed;
}

bool groupEach(Transaction& tx, const ObjPtr& page, const std::vector<ObjPtr>& shapes, const std::string& id)
{
    if (shapes.size() < 2)
        return false;
    const Rect rect = shapeUtils::getAllBoundingRect(nullptr, shapes);
    auto group = std::make_shared<Group>();
    group->id = id;
    group->left = rect[0][0];
    group->top = rect[0][1];
    group->width = rect[1][0] - rect[0][0];
    group->height = rect[1][1] - rect[0][1];
    bool changed = tx.appendObj(group);
    changed = changeParent(tx, group, page) || changed;
    std::unordered_set<const Obj*> members;
    for (const ObjPtr& s : shapes)
        members.insert(s.get());
    const std::vector<ObjPtr> sequence = page->traverseDepthFirstSequence();
    for (auto it = sequence.rbegin(); it != sequence.rend(); ++it) {
        if (members.count(it->get()))
            changed = changeParent(tx, *it, group) || changed;
    }
    return changed;
}

bool ungroupEach(Transaction& tx, const ObjPtr& doc, const ObjPtr& page, const std::vector<ObjPtr>& shapes)
{
    bool changed = false;
    for (const ObjPtr& obj : shapes) {
        if (!dynamic_cast<Group*>(obj.get()) || !obj->parent)
            continue;
        ObjPtr parent = obj->parent->self();
        for (const ObjPtr& child : std::vector<ObjPtr>(obj->children))
            changed = changeParent(tx, child, parent) || changed;
        changed = deleteSingleShape(tx, doc, page, obj) || changed;
    }
    return changed;
}

enum class Gesture { Delete, Group, Ungroup };

struct Outcome {
    bool changed = false;
    Json mutations;
    std::string after, undone, redone;
};

class BatchEditsTest : public test::OperationsFixture {
protected:
    // Runs one gesture on the document of `pages`, in one pass or a shape at a time.
    Outcome run(const std::string& pages, Gesture gesture, const std::vector<std::string>& ids,
        const std::string& pageId, bool batch)
    {
        load(pages);
        std::vector<ObjPtr> shapes;
        for (const std::string& id : ids)
            shapes.push_back(get(id));
        const ObjPtr page = get(pageId);
        Outcome out;
        Transaction tx(store);
        switch (gesture) {
        case Gesture::Delete:
            out.changed = batch ? deleteShapes(tx, store.root, page, shapes)
                                : deleteEach(tx, store.root, page, shapes);
            break;
        case Gesture::Group:
            if (batch) {
                out.changed = groupShapes(tx, store.root, page, nullptr, shapes);
                // The group's id is random: the same one in both runs.
                if (tx.recentlyAppendedObj) {
                    store.removeFromIndex(tx.recentlyAppendedObj);
                    tx.recentlyAppendedObj->id = "the-group";
                    store.addToIndex(tx.recentlyAppendedObj);
                }
            } else {
                out.changed = groupEach(tx, page, shapes, "the-group");
            }
            break;
        case Gesture::Ungroup:
            out.changed = batch ? ungroupShapes(tx, store.root, page, nullptr, shapes)
                                : ungroupEach(tx, store.root, page, shapes);
            break;
        }
        out.mutations = tx.toJSON();
        out.after = text();
        if (batch) {
            tx.unapply();
            out.undone = text();
            tx.apply();
        } else {
            for (auto it = tx.mutations.rbegin(); it != tx.mutations.rend(); ++it)
                (*it)->unapply(store);
            out.undone = text();
            for (auto& mutation : tx.mutations)
                mutation->apply(store);
        }
        out.redone = text();
        return out;
    }
};

// Every shape below the page, groups and containers included, in tree order.
std::vector<std::string> shapeIds(const Json& page)
{
    std::vector<std::string> out;
    std::function<void(const Json&)> walk = [&](const Json& node) {
        for (const Json& child : node.value("children", Json::array())) {
            out.push_back(child["id"].get<std::string>());
            walk(child);
        }
    };
    walk(page);
    return out;
}

TEST_F(BatchEditsTest, ManyShapesAtOnceMakeWhatOneAtATimeMakes)
{
    std::mt19937 random(54);
    int changedRuns = 0;
    for (int round = 0; round < 60; ++round) {
        const std::string pages = randomPages(random);
        const Json tree = Json::parse(pages);
        const int pageIndex = int(random() % 2);
        const std::string pageId = "P" + std::to_string(pageIndex);
        std::vector<std::string> candidates = shapeIds(tree[pageIndex]);
        const auto gesture = Gesture(round % 3);
        if (gesture == Gesture::Group || gesture == Gesture::Ungroup) {
            // A selection of the page's top shapes, as the editor gives them.
            candidates.clear();
            for (const Json& child : tree[pageIndex]["children"])
                candidates.push_back(child["id"].get<std::string>());
        }
        std::shuffle(candidates.begin(), candidates.end(), random);
        std::vector<std::string> chosen(
            candidates.begin(), candidates.begin() + std::ptrdiff_t(1 + random() % candidates.size()));
        // Listed twice, or one inside another: the one-at-a-time path takes both in its stride.
        if (gesture == Gesture::Delete && random() % 3 == 0)
            chosen.push_back(chosen.front());
        if (round % 10 == 0) {
            // The whole page in its order, as select-all gives it.
            chosen.clear();
            for (const Json& child : tree[pageIndex]["children"])
                chosen.push_back(child["id"].get<std::string>());
        }
        SCOPED_TRACE("round " + std::to_string(round));
        const Outcome each = run(pages, gesture, chosen, pageId, false);
        const Outcome batch = run(pages, gesture, chosen, pageId, true);
        EXPECT_EQ(batch.changed, each.changed);
        EXPECT_EQ(batch.mutations, each.mutations);
        EXPECT_EQ(batch.after, each.after);
        EXPECT_EQ(batch.undone, each.undone);
        EXPECT_EQ(batch.undone, before);
        EXPECT_EQ(batch.redone, each.after);
        EXPECT_EQ(each.redone, each.after);
        changedRuns += each.changed;
    }
    // The documents were edited, not passed over.
    EXPECT_GT(changedRuns, 40);
}

// Undo and redo of a long batch of moves between lists: inserts at the front, the middle and
// the end of a list, and removals, made in one pass, against each mutation alone.
TEST_F(BatchEditsTest, UndoAndRedoOfManyChildEditsMatchEachAlone)
{
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        Json children = Json::array();
        for (int i = 0; i < 40; ++i)
            children.push_back({ { "id", "s" + std::to_string(i) }, { "type", "Rectangle" } });
        Json pages = Json::array({ { { "id", "P0" }, { "type", "Page" }, { "children", children } },
            { { "id", "P1" }, { "type", "Page" }, { "children", Json::array() } } });
        std::vector<std::string> moved;
        for (int i = 0; i < 40; ++i) {
            if (random() % 2)
                moved.push_back("s" + std::to_string(i));
        }
        std::shuffle(moved.begin(), moved.end(), random);
        std::vector<size_t> places;
        for (size_t i = 0; i < moved.size(); ++i)
            places.push_back(random() % (i + 2));
        std::vector<std::string> texts[2];
        for (int batch = 0; batch < 2; ++batch) {
            load(pages.dump());
            Transaction tx(store);
            ObjPtr target = get("P1");
            for (size_t i = 0; i < moved.size(); ++i) {
                ObjPtr shape = get(moved[i]);
                tx.removeChild(shape->parent->self(), shape);
                tx.insertChild(target, shape, places[i]);
            }
            texts[batch].push_back(text());
            if (batch) {
                tx.unapply();
                texts[batch].push_back(text());
                tx.apply();
            } else {
                for (auto it = tx.mutations.rbegin(); it != tx.mutations.rend(); ++it)
                    (*it)->unapply(store);
                texts[batch].push_back(text());
                for (auto& mutation : tx.mutations)
                    mutation->apply(store);
            }
            texts[batch].push_back(text());
            EXPECT_EQ(texts[batch][1], before);
        }
        EXPECT_EQ(texts[1], texts[0]);
    }
}

} // namespace
} // namespace brivo
