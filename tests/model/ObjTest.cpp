/*
 * Checks the object tree and its JSON form on Item and Note objects linked by attach. The tree
 * tests share the small Tree fixture and compare walks, searches and ancestry by name. The JSON
 * tests write objects with toJSON, read them back with fromJSON and then link references with
 * resolveRefs, since reading alone leaves a reference as an id. The last test reaches the same
 * fields through their names.
 */
#include "TestObjects.h"
#include "engine/model/JsonWriter.h"

#include <cmath>
#include <gtest/gtest.h>

namespace brivo {
namespace {

using namespace test;

// The cast is unchecked, so each object passed in must be an Item or derive from it.
std::vector<std::string> names(const std::vector<ObjPtr>& objects)
{
    std::vector<std::string> out;
    for (const ObjPtr& obj : objects)
        out.push_back(static_cast<Item&>(*obj).name);
    return out;
}

// Page holds A and then B, and A holds a1. The members are built before the constructor body links
// them, and the shared pointers here keep every node alive for the whole test.
struct Tree {
    std::shared_ptr<Item> page = makeItem("page"), a = makeItem("A"), b = makeItem("B"), a1 = makeItem("a1");
    Tree()
    {
        attach(page, a);
        attach(page, b);
        attach(a, a1);
    }
};

TEST(ObjTree, WalksVisitChildrenFromTheTopDown)
{
    Tree t;
    using Names = std::vector<std::string>;
    // A parent comes before its children, and siblings go last to first, so B precedes A.
    EXPECT_EQ(names(t.page->traverseSequence()), (Names { "page", "B", "A", "a1" }));
    // Siblings still go last to first, but a parent now follows its whole subtree: B, then a1
    // before A, then page.
    EXPECT_EQ(names(t.page->traverseDepthFirstSequence()), (Names { "B", "a1", "A", "page" }));

    std::vector<std::pair<std::string, std::string>> visits;
    t.page->traverse([&](Obj& o, Obj* p) {
        visits.emplace_back(static_cast<Item&>(o).name, p ? static_cast<Item*>(p)->name : "-");
    });
    EXPECT_EQ(visits.back(), (std::pair<std::string, std::string> { "a1", "A" }));
    EXPECT_EQ(visits.front().second, "-");
}

TEST(ObjTree, SearchesAndAncestry)
{
    Tree t;
    auto any = [](const Obj&) { return true; };
    EXPECT_EQ(t.page->find(any), t.page);
    EXPECT_EQ(t.page->findDepthFirst(any), t.b); // the last child's subtree comes first
    auto named
        = [](std::string n) { return [n](const Obj& o) { return static_cast<const Item&>(o).name == n; }; };
    EXPECT_EQ(t.page->findDepthFirst(named("a1")), t.a1);
    EXPECT_EQ(t.page->find(named("zz")), nullptr);
    // The search starts at the parent and not at the object itself, so a predicate that accepts
    // everything yields A for a1 and nothing for the root.
    EXPECT_EQ(t.a1->findParent(any), t.a.get());
    EXPECT_EQ(t.a1->findParent(named("page")), t.page.get());
    EXPECT_EQ(t.page->findParent(any), nullptr);

    EXPECT_TRUE(t.page->isDescendant(*t.a1));
    EXPECT_FALSE(t.page->isDescendant(*t.page));
    EXPECT_FALSE(t.a->isDescendant(*t.b));
    EXPECT_EQ(t.b->indexInParent(), 1);

    // An object goes when one of its ancestors is in the list: a1 is dropped because of A. The
    // next line shows that the ancestor may also come later in the list.
    EXPECT_EQ(names(filterTopLevel({ t.a, t.a1, t.b })), (std::vector<std::string> { "A", "B" }));
    EXPECT_EQ(names(filterTopLevel({ t.a1, t.page })), (std::vector<std::string> { "page" }));
}

TEST(ObjJson, WritesKeysInOrderAndLeavesBaseDefaultsOut)
{
    Tree t;
    // Numbers are written rounded down to two decimals, also below zero: 10.005 gives 10, 1.239
    // gives 1.23 and -1.234 gives -1.24.
    t.a->left = 10.005;
    t.a->shadowOffset = { 1.239, -1.234 };
    t.a->reference = Ref(t.b);
    EXPECT_EQ(toJsonText(t.a->toJSON()),
        "{\"id\":\"" + t.a->id + "\",\"type\":\"Item\",\"parent\":\"" + t.page->id
            + "\",\"name\":\"A\",\"left\":10,\"shadowOffset\":[1.23,-1.24],"
              "\"reference\":\""
            + t.b->id + "\"}");
    Json recursive = t.page->toJSON(true);
    ASSERT_TRUE(recursive.contains("children"));
    EXPECT_EQ(recursive.begin().key(), "id");
    // The children key comes fourth, right after id, type and parent, and only in a recursive
    // write. A leaf such as B, at index 1, gets no such key.
    EXPECT_EQ(std::next(recursive.begin(), 3).key(), "children");
    EXPECT_EQ(recursive["children"].size(), 2u);
    EXPECT_FALSE(recursive["children"][1].contains("children"));
    EXPECT_FALSE(t.page->toJSON().contains("children"));

    // A subclass default that differs from the base is always written.
    auto note = std::make_shared<Note>();
    Json noteJson = note->toJSON();
    EXPECT_EQ(noteJson["fillColor"], "$transparent");
    EXPECT_FALSE(noteJson.contains("size"));

    // The third flag writes fields that equal their defaults too, so an untouched offset and an
    // empty reference both appear.
    Json forced = std::make_shared<Item>()->toJSON(false, false, true);
    EXPECT_EQ(toJsonText(forced["shadowOffset"]), "[0,0]");
    EXPECT_TRUE(forced["reference"].is_null());
}

TEST(ObjJson, ReadsBaseDefaultsForMissingOrMalformedKeys)
{
    auto note = std::make_shared<Note>();
    // Most keys here hold the wrong kind of value, and each such field falls back by itself
    // without stopping the read: one number among the tags empties the whole list, and a
    // one-element offset becomes 0,0. The well-formed link and size still come through.
    note->fromJSON(Json::parse(R"({"id":"n1","name":5,"tags":["x",1],"left":"3","strokePattern":null,
        "fillStyle":"zigzag","shadowOffset":[1],"link":{"href":"x"},"size":[800,600],"reference":7})"));
    EXPECT_EQ(note->id, "n1");
    EXPECT_EQ(note->name, "");
    EXPECT_TRUE(note->tags.empty());
    EXPECT_EQ(note->left, 0);
    EXPECT_TRUE(note->strokePattern.empty()); // null falls to the default list
    EXPECT_EQ(note->fillColor, "$background"); // the base default, not the constructor's
    EXPECT_EQ(note->fillStyle, "solid");
    EXPECT_EQ(note->shadowOffset, (Point { 0, 0 }));
    EXPECT_EQ(toJsonText(note->link), R"({"href":"x"})");
    EXPECT_EQ(note->size, (Point { 800, 600 }));
    EXPECT_TRUE(note->reference.isEmpty());

    note->fromJSON(Json::parse(R"({"id":null,"size":null,"left":NaN})", nullptr, false));
    EXPECT_EQ(note->id, "n1"); // parse failure gives a discarded value: nothing changes
    // A null id leaves the current id alone, while a null size clears the size.
    note->fromJSON(Json::parse(R"({"id":null,"size":null})"));
    EXPECT_EQ(note->id, "n1");
    EXPECT_FALSE(note->size);
    note->left = INFINITY;
    EXPECT_EQ(toJsonText(note->toJSON()["left"]), "null");
}

TEST(ObjJson, RoundTripsAndSnapshotsKeepReferences)
{
    auto target = makeItem("target");
    auto item = makeItem("item");
    item->tags = { "a", "b" };
    item->strokePattern = { 2, 1 };
    item->fillStyle = "hachure";
    item->reference = Ref(target);
    Json json = item->toJSON();

    auto copy = std::make_shared<Item>();
    copy->fromJSON(json);
    EXPECT_TRUE(copy->reference.isId());
    EXPECT_EQ(copy->reference.id(), target->id);
    EXPECT_FALSE(copy->toJSON().contains("reference")); // an unresolved id is not written

    copy->resolveRefs({ { target->id, target } });
    EXPECT_EQ(copy->reference.object(), target);
    EXPECT_EQ(toJsonText(copy->toJSON()), toJsonText(json));
    // The second argument decides about an id that the map lacks: false keeps it as an id, true
    // empties the reference.
    copy->reference = Ref("gone");
    copy->resolveRefs({}, false);
    EXPECT_TRUE(copy->reference.isId());
    copy->resolveRefs({}, true);
    EXPECT_TRUE(copy->reference.isEmpty());

    // Snapshot and restore: the reference stays the object.
    Json snapshot = item->toJSON(false, true, true);
    item->left = 99;
    item->fromJSON(snapshot);
    EXPECT_EQ(item->left, 0);
    EXPECT_EQ(item->reference.object(), target);
}

TEST(ObjJson, FieldsByName)
{
    auto item = makeItem("x");
    item->setField("left", 12.5);
    EXPECT_EQ(item->left, 12.5);
    EXPECT_EQ(item->getField("left"), 12.5);
    EXPECT_THROW(item->setField("left", "text"), Error);
    EXPECT_THROW(item->getField("nope"), Error);
    // The rejected text left the earlier value in place.
    EXPECT_EQ(item->left, 12.5);
    auto other = makeItem("y");
    item->setRef("reference", Ref(other));
    EXPECT_EQ(item->getField("reference"), other->id);
    // This drops the last owner of the target. The reference does not keep its target alive, so
    // reading it afterwards gives an empty one.
    other.reset();
    EXPECT_TRUE(item->getRef("reference").isEmpty()); // the target is gone
}

} // namespace
} // namespace brivo
