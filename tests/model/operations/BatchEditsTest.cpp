// Deleting, grouping and ungroupping many shapes in one pass against doing it a shape at a
// time, over random documents: the same mutations, the same document afterwards, and undo
// and redo (made in one pass per list) against each mutation undone and redone alone.

#include "OperationsFixture.h"
#include "engine/model/Geometry.h"
#include "engine/model/Mutation.h"
#include "engine/model/ShapeUtils.h"
#include "engine/model/format/ShapeCopy.h"
#include "engine/model/operations/AttachedConnectors.h"
#include "engine/model/operations/Operations.h"
#include "engine/model/shapes/Connector.h"
#include "engine/model/shapes/Doc.h"
#include "engine/model/shapes/Group.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Path.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <unordered_map>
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

// A move with every field its own assignment, each telling the store.
bool moveEach(Transaction& tx, const ObjPtr& page, const std::vector<ObjPtr>& shapes, double dx, double dy)
{
    const auto one = [&](const ObjPtr& obj) {
        auto* s = asShape(obj.get());
        if (!s)
            return false;
        bool changed = tx.assign(obj, "left", s->left + dx);
        changed = tx.assign(obj, "top", s->top + dy) || changed;
        if (auto* p = dynamic_cast<PathShape*>(s))
            changed = assignPath(tx, obj, "path", geometry::movePoints(p->path, dx, dy)) || changed;
        return changed;
    };
    const std::vector<ObjPtr> all = shapeUtils::getAllDescendant(filterTopLevel(shapes));
    bool changed = false;
    for (const ObjPtr& obj : all)
        changed = one(obj) || changed;
    std::unordered_set<const Obj*> moved;
    for (const ObjPtr& obj : all)
        moved.insert(obj.get());
    const auto into = [&](const Ref& ref) { return ref.isObject() && moved.count(ref.object().get()) > 0; };
    for (const ObjPtr& obj : connectorsAttachedTo(tx, page, all)) {
        if (moved.count(obj.get()))
            continue;
        auto* c = static_cast<Connector*>(obj.get());
        const bool tail = into(c->tail), head = into(c->head);
        if (tail && head)
            changed = one(obj) || changed;
        else if (tail)
            changed = moveConnectorEnd(tx, obj, dx, dy, false) || changed;
        else if (head)
            changed = moveConnectorEnd(tx, obj, dx, dy, true) || changed;
    }
    return changed;
}

enum class Gesture { Delete, Group, Ungroup, Move, GroupThenUngroup };

struct Outcome {
    bool changed = false;
    Json mutations;
    std::string after, undone, redone;
};

class BatchEditsTest : public test::OperationsFixture {
protected:
    // A batch makes what one shape at a time makes, and its undo gives back the document.
    void expectBatchAsEach(const Outcome& batch, const Outcome& each)
    {
        EXPECT_EQ(batch.changed, each.changed);
        EXPECT_EQ(batch.mutations, each.mutations);
        EXPECT_EQ(batch.after, each.after);
        EXPECT_EQ(batch.undone, each.undone);
        EXPECT_EQ(batch.undone, before);
        EXPECT_EQ(batch.redone, each.after);
    }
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
        case Gesture::GroupThenUngroup: {
            // The new group and every group listed, nested ones too, taken apart again.
            out.changed = batch ? groupShapes(tx, store.root, page, nullptr, shapes)
                                : groupEach(tx, page, shapes, "the-group");
            if (batch && tx.recentlyAppendedObj) {
                store.removeFromIndex(tx.recentlyAppendedObj);
                tx.recentlyAppendedObj->id = "the-group";
                store.addToIndex(tx.recentlyAppendedObj);
            }
            std::vector<ObjPtr> groups;
            if (ObjPtr group = get("the-group"))
                groups.push_back(group);
            for (const ObjPtr& shape : shapes) {
                if (dynamic_cast<Group*>(shape.get()))
                    groups.push_back(shape);
            }
            const bool changed = batch ? ungroupShapes(tx, store.root, page, nullptr, groups)
                                       : ungroupEach(tx, store.root, page, groups);
            out.changed = changed || out.changed;
            break;
        }
        case Gesture::Move:
            // Steps of a drag in one transaction: later ones merge into the first's mutations,
            // and a step within the tolerance of paths leaves their points.
            for (const auto& [dx, dy] :
                { std::pair { 7.5, -3.25 }, std::pair { 0.05, 0.0 }, std::pair { -2.0, 4.0 } }) {
                const bool changed
                    = batch ? moveShapes(tx, page, shapes, dx, dy) : moveEach(tx, page, shapes, dx, dy);
                out.changed = changed || out.changed;
            }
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
        expectBatchAsEach(batch, each);
        EXPECT_EQ(each.redone, each.after);
        changedRuns += each.changed;
    }
    // The documents were edited, not passed over.
    EXPECT_GT(changedRuns, 40);
}

// Groups and ungroups of shapes at any depth, groups inside listed groups and connectors
// inside groups among them, alone and one after the other in one transaction; shapes of
// many pages' worth, so that the tables of places grow while a batch runs.
TEST_F(BatchEditsTest, RegroupingNestedShapesMakesWhatOneAtATimeMakes)
{
    std::mt19937 random(77);
    int changedRuns = 0;
    for (int round = 0; round < 60; ++round) {
        std::string pages = randomPages(random);
        if (round % 4 == 0) {
            // Many more top shapes on the first page, under ids of their own.
            Json tree = Json::parse(pages);
            for (int i = 0; i < 150; ++i)
                tree[0]["children"].push_back({ { "id", "x" + std::to_string(i) }, { "type", "Rectangle" },
                    { "left", double(i) }, { "top", double(i % 7) }, { "width", 5 }, { "height", 5 } });
            pages = tree.dump();
        }
        const Json tree = Json::parse(pages);
        const int pageIndex = round % 4 == 0 ? 0 : int(random() % 2);
        const std::string pageId = "P" + std::to_string(pageIndex);
        std::vector<std::string> chosen = shapeIds(tree[pageIndex]);
        std::shuffle(chosen.begin(), chosen.end(), random);
        chosen.resize(1 + random() % chosen.size());
        const Gesture gesture
            = std::array { Gesture::Group, Gesture::Ungroup, Gesture::GroupThenUngroup }[round % 3];
        SCOPED_TRACE("round " + std::to_string(round));
        const Outcome each = run(pages, gesture, chosen, pageId, false);
        const Outcome batch = run(pages, gesture, chosen, pageId, true);
        expectBatchAsEach(batch, each);
        changedRuns += each.changed;
    }
    EXPECT_GT(changedRuns, 40);
}

// Moves of many shapes, connectors and paths among them, against each field assigned alone:
// the same mutations, and the store told of each moved object once for each step.
TEST_F(BatchEditsTest, MovesOfManyShapesRecordWhatFieldByFieldRecords)
{
    std::mt19937 random(31);
    for (int round = 0; round < 40; ++round) {
        const std::string pages = randomPages(random);
        const Json tree = Json::parse(pages);
        const int pageIndex = int(random() % 2);
        const std::string pageId = "P" + std::to_string(pageIndex);
        std::vector<std::string> chosen = shapeIds(tree[pageIndex]);
        std::shuffle(chosen.begin(), chosen.end(), random);
        chosen.resize(1 + random() % chosen.size());
        SCOPED_TRACE("round " + std::to_string(round));
        const Outcome each = run(pages, Gesture::Move, chosen, pageId, false);
        const Outcome batch = run(pages, Gesture::Move, chosen, pageId, true);
        EXPECT_TRUE(each.changed);
        EXPECT_EQ(batch.changed, each.changed);
        EXPECT_EQ(batch.mutations, each.mutations);
        EXPECT_EQ(batch.after, each.after);
        EXPECT_EQ(batch.undone, before);
        EXPECT_EQ(batch.redone, each.after);
    }

    // A path moved by more than its tolerance, a box, and an untouched shape between them.
    load(R"([{"id":"P","type":"Page","children":[
        {"id":"a","type":"Rectangle","left":1,"top":2,"width":10,"height":10},
        {"id":"b","type":"Rectangle","left":0,"top":0,"width":10,"height":10},
        {"id":"c","type":"Connector","left":0,"top":0,"width":10,"height":10,"path":[[0,0],[10,10]]}]}])");
    std::vector<std::string> updates;
    store.options.objUpdater = [&](Obj& o) { updates.push_back(o.id); };
    Transaction tx(store);
    EXPECT_TRUE(moveShapes(tx, get("P"), objs({ "a", "c" }), 3, 4));
    EXPECT_EQ(updates, (std::vector<std::string> { "a", "c" }));
    Json fields = Json::array();
    for (const Json& m : tx.toJSON())
        fields.push_back(m["objId"].get<std::string>() + "." + m["field"].get<std::string>());
    EXPECT_EQ(fields, Json::parse(R"(["a.left","a.top","c.left","c.top","c.path"])"));
    updates.clear();
    tx.unapply();
    EXPECT_EQ(text(), before);
    EXPECT_EQ(updates, (std::vector<std::string> { "c", "a" }));
    updates.clear();
    tx.apply();
    EXPECT_EQ(updates, (std::vector<std::string> { "a", "c" }));
    EXPECT_EQ(as<Shape>("c").left, 3);
    EXPECT_EQ(as<Shape>("a").top, 6);
}

// Several fields of one object assigned at once: merged with what the transaction already
// holds, and a value that does not fit stops there, what went before it kept and heard of.
TEST_F(BatchEditsTest, FieldsAssignedTogetherMergeAndStopAtAValueThatDoesNotFit)
{
    load(R"([{"id":"P","type":"Page","children":[
        {"id":"a","type":"Rectangle","left":1,"top":2,"width":10,"height":10}]}])");
    std::vector<std::string> updates;
    store.options.objUpdater = [&](Obj& o) { updates.push_back(o.id); };
    const ObjPtr a = get("a");
    Transaction tx(store);
    EXPECT_TRUE(tx.assign(a, "top", 5));
    updates.clear();
    EXPECT_TRUE(tx.assign(a, { { "left", 1 }, { "top", 9 }, { "width", 20 } }));
    EXPECT_FALSE(tx.assign(a, { { "left", 1 }, { "top", 9 } }));
    EXPECT_EQ(updates, std::vector<std::string> { "a" });
    Json expected = Json::parse(R"([
        {"op":"assign","objId":"a","field":"top","newValue":9,"oldValue":2},
        {"op":"assign","objId":"a","field":"width","newValue":20,"oldValue":10}])");
    EXPECT_EQ(tx.toJSON(), expected);

    updates.clear();
    EXPECT_THROW(tx.assign(a, { { "left", 4 }, { "width", "wide" }, { "height", 30 } }), Error);
    EXPECT_THROW(tx.assign(a, { { "nothing", 4 } }), Error);
    EXPECT_EQ(updates, std::vector<std::string> { "a" });
    EXPECT_EQ(as<Shape>("a").left, 4);
    EXPECT_EQ(as<Shape>("a").width, 20);
    EXPECT_EQ(as<Shape>("a").height, 10);
    expected.push_back(
        Json::parse(R"({"op":"assign","objId":"a","field":"left","newValue":4,"oldValue":1})"));
    EXPECT_EQ(tx.toJSON(), expected);
    tx.unapply();
    EXPECT_EQ(text(), before);
}

// Rounds of assignments to many objects in one transaction, field by field and several
// fields together, values set back to where they started, values that do not fit, objects
// deleted and put back between rounds, against a record kept by (object, field): one
// mutation for each pair that changed, where it first changed, its old value from before
// that and its new value the last one; the store told once for each call that changed
// something, at that call.
TEST_F(BatchEditsTest, RoundsOfAssignmentsToManyObjectsKeepOneMutationPerField)
{
    std::mt19937 random(12);
    const auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    const int count = 400;
    Json children = Json::array();
    for (int i = 0; i < count; ++i)
        children.push_back({ { "id", "s" + std::to_string(i) }, { "type", "Rectangle" },
            { "left", double(i) }, { "top", double(2 * i) }, { "width", 10 }, { "height", 10 } });
    load(R"([{"id":"P","type":"Page","children":)" + children.dump() + "}]");
    const ObjPtr page = get("P");
    std::vector<ObjPtr> shapes;
    for (int i = 0; i < count; ++i)
        shapes.push_back(get("s" + std::to_string(i)));
    static const char* const fields[] = { "left", "top", "width", "height" };
    std::map<std::pair<std::string, std::string>, Json> original;
    for (const ObjPtr& shape : shapes) {
        for (const char* field : fields)
            original[{ shape->id, field }] = shape->getField(field);
    }

    struct Record {
        std::string id, field;
        Json newValue, oldValue;
    };
    std::vector<Record> expected;
    std::map<std::pair<std::string, std::string>, size_t> recordOf;
    std::vector<std::string> refsExpected;
    std::map<std::pair<std::string, std::string>, size_t> refRecordOf;
    // What the transaction should record for one field set to a value.
    const auto note = [&](const ObjPtr& obj, const char* field, const Json& value) {
        const Json current = obj->getField(field);
        if (jsonTextEquals(current, value))
            return false;
        auto [it, made] = recordOf.try_emplace({ obj->id, field }, expected.size());
        if (made)
            expected.push_back({ obj->id, field, value, current });
        else
            expected[it->second].newValue = value;
        return true;
    };
    // A value for a field: where it started, where it is, or somewhere new.
    const auto valueFor = [&](const ObjPtr& obj, const char* field) -> Json {
        switch (pick(4)) {
        case 0:
            return original[{ obj->id, field }];
        case 1:
            return obj->getField(field);
        default:
            return double(pick(50)) / 4;
        }
    };

    std::vector<std::string> updates;
    store.options.objUpdater = [&](Obj& o) { updates.push_back(o.id); };
    Transaction tx(store);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        if (round % 2)
            tx.reserveAssigns(pick(count));
        for (int step = 0; step < count; ++step) {
            const ObjPtr& obj = shapes[pick(round < 2 ? count / 3 : count)];
            updates.clear();
            bool changed = false;
            bool told = false;
            switch (pick(4)) {
            case 0: {
                const char* field = fields[pick(4)];
                const Json value = valueFor(obj, field);
                told = note(obj, field, value);
                changed = tx.assign(obj, field, value);
                break;
            }
            case 1: {
                const size_t first = pick(4);
                const char* a = fields[first];
                const char* b = fields[(first + 1 + pick(3)) % 4];
                const Json va = valueFor(obj, a), vb = valueFor(obj, b);
                told = note(obj, a, va);
                told = note(obj, b, vb) || told;
                changed = tx.assign(obj, { { a, va }, { b, vb } });
                break;
            }
            case 2: {
                // A value that does not fit records nothing, merged or not, and what is
                // assigned after it merges as before.
                const char* field = fields[pick(4)];
                EXPECT_THROW(tx.assign(obj, field, "wide"), Error);
                break;
            }
            default: {
                // A reference to another shape or to none, compared by identity.
                const ObjPtr& target = shapes[pick(count)];
                const Ref ref = pick(3) ? Ref(target) : Ref();
                const Ref current = obj->requireField("reference").getRef(*obj);
                told = !(current == ref);
                if (told && refRecordOf.try_emplace({ obj->id, "reference" }, refsExpected.size()).second)
                    refsExpected.push_back(obj->id);
                changed = tx.assignRef(obj, "reference", ref);
                break;
            }
            }
            EXPECT_EQ(changed, told);
            EXPECT_EQ(updates, told ? std::vector<std::string> { obj->id } : std::vector<std::string> {});
        }
        // Some objects out of the tree and the index and back, to be assigned again.
        for (int i = 0; i < 5; ++i) {
            const ObjPtr& obj = shapes[pick(count)];
            const size_t at = size_t(obj->indexInParent());
            EXPECT_TRUE(tx.removeChild(page, obj));
            EXPECT_TRUE(tx.deleteObj(obj));
            EXPECT_TRUE(tx.appendObj(obj));
            EXPECT_TRUE(tx.insertChild(page, obj, at));
        }
    }
    ASSERT_GT(expected.size(), 500u);

    Json assigns = Json::array();
    std::vector<std::string> refAssigns;
    size_t structural = 0;
    for (const Json& m : tx.toJSON()) {
        if (m["op"] == "assign")
            assigns.push_back(m);
        else if (m["op"] == "assign-ref")
            refAssigns.push_back(m["objId"].get<std::string>());
        else
            ++structural;
    }
    Json wanted = Json::array();
    for (const Record& r : expected)
        wanted.push_back({ { "op", "assign" }, { "objId", r.id }, { "field", r.field },
            { "newValue", r.newValue }, { "oldValue", r.oldValue } });
    EXPECT_EQ(assigns, wanted);
    EXPECT_EQ(refAssigns, refsExpected);
    EXPECT_EQ(structural, 6u * 5 * 4);
    // Some fields came back to where they started and still hold their mutation.
    EXPECT_TRUE(std::any_of(expected.begin(), expected.end(),
        [](const Record& r) { return jsonTextEquals(r.newValue, r.oldValue); }));

    const std::string after = text();
    tx.unapply();
    EXPECT_EQ(text(), before);
    tx.apply();
    EXPECT_EQ(text(), after);
    // Each mutation undone and redone alone lands on the same texts.
    for (auto it = tx.mutations.rbegin(); it != tx.mutations.rend(); ++it)
        (*it)->unapply(store);
    EXPECT_EQ(text(), before);
    for (auto& mutation : tx.mutations)
        mutation->apply(store);
    EXPECT_EQ(text(), after);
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

// Copies made straight from object to object against copies through JSON, over documents
// of every type whose fields hold anything a field can hold: values to cut, values equal to
// the default in another form, values the reader refuses, texts of broken UTF-8, references
// within the copy, to the document, to ids and to nothing.
class StraightCopyTest : public ::testing::Test {
protected:
    void SetUp() override { installDocumentFormat(); }

    Json randomNumber()
    {
        if (tame) {
            static const double numbers[]
                = { 0, 1, 12.345678, 1.005, 0.1 + 0.2, 2.675, 1e-7, -3.14159, 0.5, 1.2 };
            return numbers[pick(std::size(numbers))];
        }
        static const double numbers[] = { 0, -0.0, 1, 40, 12.345678, 1.005, 0.1 + 0.2, 2.675, 1e-7, -3.14159,
            0.5, 1.2, 1e21, std::nan(""), std::numeric_limits<double>::infinity(),
            -std::numeric_limits<double>::infinity() };
        if (pick(5) == 0)
            return Json(int(pick(7)));
        return numbers[pick(std::size(numbers))];
    }
    Json randomText(const Field& f)
    {
        static const char* const texts[] = { "", "#ff0000", "$foreground", "center", "left", "bogus",
            "caf\xc3\xa9 \"quoted\"\n", "solid", "Inter", "free", "none", "\xff\xfe broken" };
        const auto& table = f.read.table();
        if (!table.empty() && pick(2))
            return table[pick(table.size())];
        return texts[pick(std::size(texts) - (tame ? 1 : 0))];
    }
    Json randomJson(int depth = 0)
    {
        switch (pick(depth > 1 ? 4 : 7)) {
        case 0:
            return nullptr;
        case 1:
            return randomNumber();
        case 2:
            return tame ? "text" : "text \xff";
        case 3:
            return bool(pick(2));
        case 4: {
            Json list = Json::array();
            for (size_t i = 0, n = pick(4); i < n; ++i)
                list.push_back(randomJson(depth + 1));
            return list;
        }
        case 5:
            return Json::parse(R"({"type":"doc","content":[{"type":"paragraph","attrs":{"textAlign":"left"},)"
                               R"("content":[{"type":"text","text":"hi"}]}]})");
        default: {
            Json object = Json::object();
            object["b"] = randomJson(depth + 1);
            object["a"] = randomJson(depth + 1);
            return object;
        }
        }
    }
    Json randomList(const std::function<Json()>& item)
    {
        Json list = Json::array();
        for (size_t i = 0, n = pick(6); i < n; ++i)
            list.push_back(item());
        return list;
    }
    Json randomPoint() { return Json::array({ randomNumber(), randomNumber() }); }

    // A value of the member's kind (or, now and then, the field's default as it is).
    Json randomValue(const Field& f)
    {
        if (pick(4) == 0)
            return f.defaultValue;
        switch (f.memberKind) {
        case MemberKind::Number:
            return randomNumber();
        case MemberKind::Boolean:
            return bool(pick(2));
        case MemberKind::String:
        case MemberKind::FreeText:
        case MemberKind::Atom:
            return randomText(f);
        case MemberKind::Json:
        case MemberKind::SharedJson:
            if (!tame && pick(8) == 0)
                return Json(Json::value_t::discarded);
            return randomJson();
        case MemberKind::Point:
            return randomPoint();
        case MemberKind::OptionalPoint:
            return pick(3) ? randomPoint() : Json(nullptr);
        case MemberKind::Points:
            return randomList([&] { return randomPoint(); });
        case MemberKind::Numbers:
        case MemberKind::NumberList:
            return randomList([&] { return randomNumber(); });
        case MemberKind::Booleans:
        case MemberKind::BooleanList:
            return randomList([&] { return Json(bool(pick(2))); });
        case MemberKind::Strings:
        case MemberKind::StringList:
            return randomList([&] { return randomText(f); });
        case MemberKind::Other:
            break;
        }
        return randomJson();
    }

    // A document of two pages holding objects of every type, nested, with random fields;
    // references are set once every object is there.
    void makeDocument()
    {
        const std::vector<std::string>& types = shapeInstantiator().types();
        auto doc = std::make_shared<Doc>();
        std::vector<ObjPtr> all;
        std::function<ObjPtr(int)> make = [&](int depth) {
            std::string type;
            do
                type = types[pick(types.size())];
            while (type == "Doc" || type == "Page");
            ObjPtr obj = shapeInstantiator().createFromJson({ { "type", type } });
            for (const Field& f : obj->fields().rows()) {
                if (!f.isRef && pick(3) == 0)
                    f.set(*obj, randomValue(f));
            }
            if (depth < 3 && pick(4) == 0) {
                for (size_t i = 0, n = 1 + pick(3); i < n; ++i) {
                    ObjPtr child = make(depth + 1);
                    child->parent = obj.get();
                    obj->children.push_back(child);
                }
            }
            all.push_back(obj);
            return obj;
        };
        for (int p = 0; p < 2; ++p) {
            auto page = std::make_shared<Page>();
            page->parent = doc.get();
            doc->children.push_back(page);
            for (size_t i = 0, n = 4 + pick(8); i < n; ++i) {
                ObjPtr obj = make(0);
                obj->parent = page.get();
                page->children.push_back(obj);
            }
        }
        for (const ObjPtr& obj : all) {
            for (const Field& f : obj->fields().rows()) {
                if (!f.isRef || pick(2))
                    continue;
                switch (pick(4)) {
                case 0:
                    f.setRef(*obj, Ref(all[pick(all.size())]));
                    break;
                case 1:
                    f.setRef(*obj, Ref("no-such-id"));
                    break;
                case 2:
                    f.setRef(*obj, Ref(obj));
                    break;
                default:
                    f.setRef(*obj, Ref());
                    break;
                }
            }
        }
        store.setRoot(doc);
    }

    // The trees as their fields hold them: every value as its member's own JSON (which tells
    // an integer from a double, and -0 from 0), references by their place among the copies,
    // or by id when they point elsewhere.
    static std::string describe(const std::vector<ObjPtr>& roots)
    {
        std::unordered_map<const Obj*, size_t> place;
        for (const ObjPtr& root : roots)
            root->traverse([&](Obj& o, Obj*) { place.emplace(&o, place.size()); });
        std::string out;
        std::function<void(const Obj&, int)> walk = [&](const Obj& obj, int depth) {
            out += std::string(size_t(depth) * 2, ' ') + obj.type.str() + " #"
                + std::to_string(place.at(&obj))
                + (obj.parent
                        ? " in #" + std::to_string(place.count(obj.parent) ? place.at(obj.parent) : 9999)
                        : " alone")
                + "\n";
            for (const Field& f : obj.fields().rows()) {
                out += std::string(size_t(depth) * 2 + 2, ' ') + f.name + " ";
                if (f.isRef) {
                    const Ref ref = f.getRef(obj);
                    if (auto target = ref.object())
                        out += place.count(target.get()) ? "copy #" + std::to_string(place.at(target.get()))
                                                         : "object " + target->id;
                    else
                        out += ref.isId() ? "id " + ref.id() : "none";
                } else {
                    const Json value = f.get(obj);
                    out += value.is_discarded() ? "discarded"
                                                : value.dump(-1, ' ', false, Json::error_handler_t::replace);
                }
                out += "\n";
            }
            for (const ObjPtr& child : obj.children)
                walk(*child, depth + 1);
        };
        for (const ObjPtr& root : roots)
            walk(*root, 0);
        return out;
    }

    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); }

    std::mt19937 random { 2024 };
    Store store { shapeInstantiator() };
    // Values whose JSON text reads back as that JSON: numbers of the kinds fields hold
    // anyway, no broken UTF-8.
    bool tame = false;
};

TEST_F(StraightCopyTest, CopiesReadAsCopiesThroughJson)
{
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        makeDocument();
        const ObjPtr page = store.root->children[pick(2)];
        // Any shapes of the page at any depth, some listed inside others.
        std::vector<ObjPtr> shapes;
        for (const ObjPtr& obj : page->traverseSequence()) {
            if (obj != page && pick(3) == 0)
                shapes.push_back(obj);
        }
        std::shuffle(shapes.begin(), shapes.end(), random);
        const std::string throughJson
            = describe(deserializeShapes(store, serializeShapes(shapes), keepStoreReferences));
        EXPECT_EQ(describe(copyShapes(store, shapes, keepStoreReferences)), throughJson);
        EXPECT_EQ(
            describe(copyShapes(store, shapes)), describe(deserializeShapes(store, serializeShapes(shapes))));
        // Whole trees keep their ids and link only within themselves.
        for (const ObjPtr& root : { store.root, page }) {
            const ObjPtr straight = copyTree(store.instantiator, *root);
            const ObjPtr read = store.instantiator.createFromJson(root->toJSON(true));
            EXPECT_EQ(describe({ straight }), describe({ read }));
            EXPECT_EQ(toJsonText(straight->toJSON(true)), toJsonText(read->toJSON(true)));
        }
    }
}

// The copies of a duplicate are new objects with new ids and no parent; a copy of a shape
// and its group is the group's copy alone.
TEST_F(StraightCopyTest, CopiesAreNewObjectsWithNewIds)
{
    makeDocument();
    const ObjPtr page = store.root->children[0];
    std::vector<ObjPtr> shapes = page->children;
    for (const ObjPtr& top : page->children) {
        if (!top->children.empty())
            shapes.push_back(top->children.front());
    }
    const std::vector<ObjPtr> copies = copyShapes(store, shapes, keepStoreReferences);
    ASSERT_EQ(copies.size(), page->children.size());
    std::unordered_set<std::string> ids;
    for (size_t i = 0; i < copies.size(); ++i) {
        EXPECT_EQ(copies[i]->parent, nullptr);
        EXPECT_NE(copies[i], page->children[i]);
        copies[i]->traverse([&](Obj& o, Obj*) {
            EXPECT_EQ(o.id.size(), 21u);
            EXPECT_FALSE(store.idIndex.contains(o.id));
            EXPECT_TRUE(ids.insert(o.id).second);
        });
    }
}

// The shapes kept for a paste against the text a copy writes, read back as a paste reads it,
// over documents whose values all read back through text and documents where some do not
// (for which nothing is kept, and the text is read).
TEST_F(StraightCopyTest, ShapesKeptForAPasteAreWhatTheirTextReads)
{
    int kept = 0, notKept = 0;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        tame = round % 4 != 0;
        makeDocument();
        const ObjPtr page = store.root->children[pick(2)];
        std::vector<ObjPtr> shapes;
        for (const ObjPtr& obj : page->traverseSequence()) {
            if (obj != page && pick(3) == 0)
                shapes.push_back(obj);
        }
        std::shuffle(shapes.begin(), shapes.end(), random);
        Json list = Json::array();
        for (Json& record : serializeShapes(shapes))
            list.push_back(std::move(record));
        const std::string text = toJsonText(list);
        const auto read = readableShapes(store.instantiator, shapes);
        if (!read) {
            ++notKept;
            continue;
        }
        ++kept;
        // The text the clipboard then writes, straight from the objects.
        std::string straight = "[";
        for (const ObjPtr& obj : filterTopLevel(shapes))
            straight += (straight.size() > 1 ? "," : "") + documentText(*obj);
        EXPECT_EQ(straight + "]", text);
        const Json parsed = parseDocumentText(text);
        const std::vector<Json> records(parsed.begin(), parsed.end());
        const std::string throughText = describe(deserializeShapes(store, records, keepStoreReferences));
        EXPECT_EQ(describe(copyReadShapes(store, *read, keepStoreReferences)), throughText);
        // Again, as a second paste of the same copy.
        EXPECT_EQ(describe(copyReadShapes(store, *read, keepStoreReferences)), throughText);
        EXPECT_EQ(describe(copyReadShapes(store, *read)), describe(deserializeShapes(store, records)));
    }
    // Both ways were taken, the kept one mostly.
    EXPECT_GT(kept, 100);
    EXPECT_GT(notKept, 10);
}

// Shapes that share their values (as copies share them with their originals: atoms, lists,
// JSON members, also as the text a document was read from), mixed in any order with others,
// so that a value met again comes after others: each copy is what its own record reads as.
TEST_F(StraightCopyTest, ShapesSharingTheirValuesCopyAsTheirRecordsRead)
{
    int kept = 0;
    for (int round = 0; round < 80; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        tame = round % 3 != 0;
        makeDocument();
        // Read back from its text, a document holds its lists and objects as their text.
        if (round % 2)
            loadDocumentText(store, documentText(*store.root));
        const ObjPtr page = store.root->children[0];
        const std::vector<ObjPtr> originals = page->children;
        for (size_t i = 0, n = 3 * originals.size(); i < n; ++i) {
            const ObjPtr twin = copyShapes(store, { originals[pick(originals.size())] }).front();
            twin->parent = page.get();
            page->children.insert(page->children.begin() + ptrdiff_t(pick(page->children.size() + 1)), twin);
        }
        std::vector<ObjPtr> shapes = page->children;
        std::shuffle(shapes.begin(), shapes.end(), random);
        EXPECT_EQ(describe(copyShapes(store, shapes, keepStoreReferences)),
            describe(deserializeShapes(store, serializeShapes(shapes), keepStoreReferences)));

        Json list = Json::array();
        for (Json& record : serializeShapes(shapes))
            list.push_back(std::move(record));
        const std::string text = toJsonText(list);
        const auto read = readableShapes(store.instantiator, shapes);
        if (!read)
            continue;
        ++kept;
        std::string straight = "[";
        for (const ObjPtr& obj : filterTopLevel(shapes))
            straight += (straight.size() > 1 ? "," : "") + documentText(*obj);
        EXPECT_EQ(straight + "]", text);
        const Json parsed = parseDocumentText(text);
        const std::vector<Json> records(parsed.begin(), parsed.end());
        EXPECT_EQ(describe(copyReadShapes(store, *read, keepStoreReferences)),
            describe(deserializeShapes(store, records, keepStoreReferences)));
    }
    EXPECT_GT(kept, 20);
}

} // namespace
} // namespace brivo
