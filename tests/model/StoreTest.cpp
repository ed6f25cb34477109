/*
 * Exercises the way from JSON to an indexed document. The Instantiator builds a tree and links
 * references inside it, the Store takes that tree as its root and runs its hooks while objects
 * enter and leave, and the IdIndex answers lookups by id. Failed loads must leave the old document
 * in place. The index is also tested alone, against a standard map as the model of correct
 * behaviour.
 */
#include "engine/model/Store.h"

#include "TestObjects.h"
#include "engine/model/JsonWriter.h"

#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <unordered_map>

namespace brivo {
namespace {

using namespace test;

// Returns the message of an Error, or a fixed text when nothing was thrown. Other exception types
// pass through and fail the test.
std::string errorOf(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const Error& e) {
        return e.what();
    }
    return "(no error)";
}

// A three-level tree with each kind of link: a points to a sibling that comes after it, b points
// back to its own parent, and b's subject names an id that is not in the tree. The children key
// stands before name because toJSON writes it there and the result is compared as text.
const char* const docText = R"({"id":"D","type":"Item","parent":null,"children":[
    {"id":"P","type":"Item","parent":"D","children":[
        {"id":"a","type":"Item","parent":"P","reference":"b"},
        {"id":"b","type":"Note","parent":"P","subject":"outside","reference":"P"}],"name":"page"}]})";

TEST(Instantiator, BuildsTreesAndResolvesInsideThem)
{
    Instantiator& inst = testInstantiator();
    // A root without a type gives null instead of an error, but an unknown type throws at any
    // level, and so does a child that has no type.
    EXPECT_EQ(inst.createFromJson(Json::parse(R"({"id":"x"})")), nullptr);
    EXPECT_EQ(inst.createFromJson(Json::array()), nullptr);
    EXPECT_EQ(errorOf([&] { inst.createFromJson(Json::parse(R"({"type":"Foo"})")); }),
        "No registered type \"Foo\" in factory");
    EXPECT_EQ(
        errorOf([&] { inst.createFromJson(Json::parse(R"({"type":"Item","children":[{"type":"Foo"}]})")); }),
        "No registered type \"Foo\" in factory");
    EXPECT_NE(errorOf([&] { inst.createFromJson(Json::parse(R"({"type":"Item","children":[{"id":1}]})")); }),
        "(no error)");

    ObjPtr root = inst.createFromJson(Json::parse(docText));
    ASSERT_TRUE(root);
    ObjPtr page = root->children.at(0);
    auto a = std::static_pointer_cast<Item>(page->children.at(0));
    auto b = std::static_pointer_cast<Note>(page->children.at(1));
    EXPECT_EQ(a->parent, page.get());
    EXPECT_EQ(root->parent, nullptr);
    EXPECT_EQ(a->reference.object(), b);
    EXPECT_EQ(b->reference.object(), page);
    EXPECT_TRUE(b->subject.isId()); // outside the built tree: stays an id
    // The unresolved id is dropped on writing; the Note's missing colour read as the base default.
    Json expected = Json::parse(docText);
    // All else must match the input exactly, key order included.
    expected["children"][0]["children"][1].erase("subject");
    EXPECT_EQ(toJsonText(root->toJSON(true)), toJsonText(expected));
}

TEST(Instantiator, ParentIsTheHolderWhateverTheStoredId)
{
    ObjPtr root = testInstantiator().createFromJson(Json::parse(
        R"({"id":"R","type":"Item","children":[{"id":"c","type":"Item","parent":"elsewhere"}]})"));
    // The parent pointer comes from the position in the tree, and writing derives the id from that
    // pointer, so the stored "elsewhere" is lost.
    EXPECT_EQ(root->children[0]->parent, root.get());
    EXPECT_EQ(root->children[0]->toJSON()["parent"], "R");
}

TEST(Instantiator, RejectsTreesNestedTooDeeply)
{
    Json json = Json::parse(R"({"type":"Item"})");
    // Each pass wraps the tree so far as the only child of a new Item. The result has maxDepth + 6
    // levels, clearly past the limit.
    for (int i = 0; i < Instantiator::maxDepth + 5; ++i)
        json = Json { { "type", "Item" }, { "children", Json::array({ json }) } };
    EXPECT_EQ(errorOf([&] { testInstantiator().createFromJson(json); }), "Document nested too deeply");
}

TEST(Instantiator, CloneGivesNewIdsAndNoParent)
{
    ObjPtr root = testInstantiator().createFromJson(Json::parse(docText));
    ObjPtr page = root->children[0];
    ObjPtr copy = testInstantiator().clone(*page);
    EXPECT_EQ(copy->parent, nullptr);
    EXPECT_NE(copy->id, page->id);
    ASSERT_EQ(copy->children.size(), 2u);
    EXPECT_NE(copy->children[0]->id, "a");
    // Links inside the copy follow the copies.
    EXPECT_EQ(static_cast<Item&>(*copy->children[0]).reference.object(), copy->children[1]);
}

TEST(Store, IndexesWithHooksAndKnowsMembership)
{
    std::vector<std::string> events;
    StoreOptions options;
    options.objInitializer = [&](Obj& o) { events.push_back("init " + o.id); };
    options.objFinalizer = [&](Obj& o) { events.push_back("fini " + o.id); };
    options.objUpdater = [&](Obj& o) { events.push_back("update " + o.id); };
    Store store(testInstantiator(), options);
    // A store without a root writes null.
    EXPECT_TRUE(store.toJSON().is_null());

    store.fromJSON(Json::parse(docText));
    // Objects enter parent first and siblings last to first, which puts b ahead of a.
    EXPECT_EQ(events, (std::vector<std::string> { "init D", "init P", "init b", "init a" }));
    EXPECT_EQ(store.idIndex.size(), 4u);
    ObjPtr a = store.getById("a");
    ASSERT_TRUE(a);
    EXPECT_TRUE(store.has(*a));
    EXPECT_EQ(store.getById("zz"), nullptr);

    // Detached but still indexed: not part of the document.
    ObjPtr page = store.getById("P");
    // The child is unlinked by hand on both sides without telling the store, so its index entry
    // stays behind.
    page->children.erase(page->children.begin());
    a->parent = nullptr;
    EXPECT_FALSE(store.has(*a));

    events.clear();
    store.update(*page);
    store.removeFromIndex(page);
    // The finalizer runs for P and for what is still below it; a was unlinked before, so it gets
    // no call.
    EXPECT_EQ(events, (std::vector<std::string> { "update P", "fini P", "fini b" }));
    EXPECT_EQ(store.getById("b"), nullptr);
}

TEST(Store, FailedLoadsKeepTheDocument)
{
    Store store(testInstantiator());
    store.fromJSON(Json::parse(docText));
    const std::string before = toJsonText(store.toJSON());
    struct Case {
        const char* json;
        const char* error;
    };
    // The failures happen at different stages: the first throws while a child is being built, and
    // the other two give no object that could serve as a root.
    const Case cases[] = {
        { R"({"id":"X","type":"Item","children":[{"type":"Foo"}]})",
            "No registered type \"Foo\" in factory" },
        { R"({"id":"X"})", "Not a document" },
        { R"([1,2])", "Not a document" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf([&] { store.fromJSON(Json::parse(c.json)); }), c.error);
        EXPECT_EQ(toJsonText(store.toJSON()), before);
        // The index must survive as well as the tree, so a lookup is tried after each failure.
        EXPECT_TRUE(store.getById("a"));
    }
}

TEST(Store, DocumentFormatHooksRunAroundBuilding)
{
    DocumentFormat format;
    // The migration sees the JSON before anything is built, so it can still change the type that
    // decides which object is created. The repair hook runs on the finished tree, and its cast
    // relies on the migration having made the root an Item.
    format.migrateDocJson = [](Json& json) { json["type"] = "Item"; };
    format.repairDoc = [](Obj& root) { static_cast<Item&>(root).name = "repaired"; };
    Store::setDocumentFormat(format);
    Store store(testInstantiator());
    Json json = Json::parse(R"({"id":"old","type":"Diagram"})");
    store.fromJSON(json);
    // The format is shared by all stores, so it is reset here to keep it out of later tests.
    Store::setDocumentFormat({});
    EXPECT_EQ(json["type"], "Diagram"); // the caller's JSON is left alone
    EXPECT_EQ(static_cast<Item&>(*store.root).name, "repaired");
}

TEST(Store, SetRootReplacesTheIndex)
{
    Store store(testInstantiator());
    store.setRoot(makeItem("first", "one"));
    store.setRoot(makeItem("second", "two"));
    // The object of the old root must no longer be found once the new root is in.
    EXPECT_EQ(store.getById("one"), nullptr);
    EXPECT_TRUE(store.getById("two"));
    store.clear();
    EXPECT_EQ(store.root, nullptr);
    EXPECT_TRUE(store.idIndex.empty());
}

// The store's walks ask for objects ahead of the one they visit; among many
// siblings at several levels they still visit every object once, in the
// order traverse gives, as the document enters and as it leaves. A count of
// the objects given with the root only makes room in the index.
TEST(Store, WalksOverManySiblingsVisitInTraverseOrder)
{
    // Child i gets i % 7 children of its own, from none to six. That makes 85 grandchildren and,
    // with the 30 children and the root, 116 objects.
    auto root = makeItem("root", "R");
    for (int i = 0; i < 30; ++i) {
        auto child = makeItem("", "c" + std::to_string(i));
        attach(root, child);
        for (int j = 0; j < i % 7; ++j)
            attach(child, makeItem("", "c" + std::to_string(i) + "." + std::to_string(j)));
    }
    std::vector<std::string> order;
    root->traverse([&](Obj& o, Obj*) { order.push_back(o.id); });
    const size_t count = order.size();
    // The count may be absent, exact, far too small, zero or ten times too large; the results must
    // be the same each time.
    for (const std::optional<size_t> given : { std::optional<size_t>(), std::optional<size_t>(count),
             std::optional<size_t>(1), std::optional<size_t>(0), std::optional<size_t>(10 * count) }) {
        std::vector<std::string> entered, left;
        StoreOptions options;
        options.objInitializer = [&](Obj& o) { entered.push_back(o.id); };
        options.objFinalizer = [&](Obj& o) { left.push_back(o.id); };
        Store store(testInstantiator(), options);
        store.setRoot(root, given);
        EXPECT_EQ(entered, order);
        EXPECT_EQ(store.idIndex.size(), count);
        EXPECT_TRUE(store.idIndex.consistent());
        for (const std::string& id : order)
            EXPECT_TRUE(store.getById(id)) << id;
        // Replacing the root makes the whole old tree leave, and the finalizer must see it in the
        // same order in which it entered.
        store.setRoot(makeItem("next", "N"));
        EXPECT_EQ(left, order);
        EXPECT_EQ(store.idIndex.size(), 1u);
        left.clear();
        // The tree is added beside the current root and removed again, so only the entry of "N"
        // remains.
        store.addToIndex(root);
        store.removeFromIndex(root);
        EXPECT_EQ(left, order);
        EXPECT_EQ(store.idIndex.size(), 1u);
    }
}

// The open-addressing index against a map, through growth, removal marks
// and their reuse, objects sharing an id, clearing and shrinking.
TEST(IdIndex, FindsWhatAMapFindsThroughGrowthRemovalAndReuse)
{
    std::vector<ObjPtr> pool;
    // The ids repeat after 450, so o0 to o149 each belong to two objects.
    for (int i = 0; i < 600; ++i)
        pool.push_back(makeItem("", "o" + std::to_string(i % 450))); // some share an id
    IdIndex index;
    std::unordered_map<std::string, Obj*> expected;
    std::mt19937 random(7);
    auto check = [&](int step) {
        ASSERT_EQ(index.size(), expected.size()) << step;
        ASSERT_TRUE(index.consistent()) << step;
        // Ids from o450 to o459 belong to no object, so each check also covers lookups that must
        // fail.
        for (int i = 0; i < 460; ++i) {
            const std::string id = "o" + std::to_string(i);
            auto it = expected.find(id);
            ASSERT_EQ(index.find(id), it == expected.end() ? nullptr : it->second) << step << " " << id;
        }
    };
    for (int step = 0; step < 20000; ++step) {
        const ObjPtr& obj = pool[random() % pool.size()];
        const unsigned op = random() % 100;
        // Phases of growth and of shrinking, so tables fill with removal marks.
        const bool growing = (step / 2500) % 2 == 0;
        if (op < (growing ? 70u : 30u)) {
            index.insert(obj);
            // Inserting a second object with the same id replaces the first, in the map as in the
            // index.
            expected[obj->id] = obj.get();
        } else if (op < 99) {
            auto it = expected.find(obj->id);
            // A removal counts only when this very object is the one indexed. If its twin holds
            // the id, erase must return false and leave the entry alone.
            const bool indexed = it != expected.end() && it->second == obj.get();
            ASSERT_EQ(index.erase(*obj), indexed) << step;
            if (indexed)
                expected.erase(it);
        } else if (step % 7 == 0) {
            index.clear();
            expected.clear();
            // Reserving a small random size lets the table grow again from different starting
            // points.
            index.reserve(random() % 50);
        }
        if (step % 97 == 0)
            check(step);
    }
    // The step -1 marks the final check in failure messages.
    check(-1);
}

TEST(IdIndex, AnIdChangedWhileIndexedLeavesNoEntryBehind)
{
    IdIndex index;
    std::vector<ObjPtr> objects;
    for (int i = 0; i < 100; ++i) {
        objects.push_back(makeItem("", "id" + std::to_string(i)));
        index.insert(objects.back());
    }
    std::weak_ptr<Obj> changed = objects[40];
    objects[40]->id = "renamed";
    // The entry was made under the old id, and the mismatch with the object's present id is what
    // consistent reports.
    EXPECT_FALSE(index.consistent());
    // The object must be found although its present id no longer leads to the entry.
    EXPECT_TRUE(index.erase(*objects[40]));
    EXPECT_TRUE(index.consistent());
    EXPECT_EQ(index.size(), 99u);
    EXPECT_EQ(index.find("id40"), nullptr);
    EXPECT_EQ(index.find("renamed"), nullptr);
    // Releases the test's own pointer; if the index still held one, the weak pointer would not
    // expire.
    objects[40].reset();
    EXPECT_TRUE(changed.expired()); // the index no longer holds it
    EXPECT_EQ(index.find("id41"), objects[41].get());
}

// Of two objects with one id the one indexed last answers; the other one
// leaving the document does not take it out of the index.
TEST(Store, AnObjectLeavingKeepsAnotherOfTheSameIdIndexed)
{
    Store store(testInstantiator());
    auto root = makeItem("root", "R");
    auto first = makeItem("first", "same");
    auto second = makeItem("second", "same");
    attach(root, first);
    attach(root, second);
    store.setRoot(root);
    // Children are visited last to first: the first child is indexed last.
    EXPECT_EQ(store.getById("same"), first);
    EXPECT_TRUE(store.has(*first));
    // Being in the tree is not enough: has also wants the object to be the one that its id finds.
    EXPECT_FALSE(store.has(*second));
    // Second leaves while first holds the id, so the entry must stay. Only the removal of first,
    // below, clears it.
    store.removeFromIndex(second);
    EXPECT_EQ(store.getById("same"), first);
    store.removeFromIndex(first);
    EXPECT_EQ(store.getById("same"), nullptr);
    EXPECT_TRUE(store.idIndex.consistent());
}

} // namespace
} // namespace brivo
