/*
 * Checks how edits become history: a callback passed to transact records mutations in a
 * transaction, transactions gather in an action, and an ended action goes onto the undo history.
 * The fixture loads a small tree, counts transaction events and collects the names of committed
 * actions, so a test can compare the document, the history and the events after each step.
 * Whole-document checks compare the store's JSON text before and after, which also shows changes a
 * test did not think of.
 */
#include "engine/model/Transform.h"

#include "TestObjects.h"
#include "engine/model/ActionName.h"
#include "engine/model/JsonWriter.h"
#include "engine/model/Store.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace brivo {
namespace {

using namespace test;

class TransformTest : public ::testing::Test {
protected:
    TransformTest()
        : store(testInstantiator())
        , transform(store)
    {
        // D holds the page P, and P holds a, b and c in that order, so childIds() starts as "abc".
        store.fromJSON(Json::parse(R"({"id":"D","type":"Item","children":[
            {"id":"P","type":"Item","children":[{"id":"a","type":"Item"},{"id":"b","type":"Item"},
            {"id":"c","type":"Item"}]}]})"));
        page = store.getById("P");
        // The cast is unchecked and relies on the JSON above giving these three the type "Item".
        a = std::static_pointer_cast<Item>(store.getById("a"));
        b = std::static_pointer_cast<Item>(store.getById("b"));
        c = std::static_pointer_cast<Item>(store.getById("c"));
        // Added after the load, so both counters start from the tests' own edits.
        transform.onTransaction.addListener([this](const Transaction&) { ++transactions; });
        transform.onAction.addListener([this](const Action& action) { actions.push_back(action.name); });
    }

    std::string text() const { return toJsonText(store.toJSON()); }
    // Joins the ids without a separator, which stays readable because the tests use one-letter
    // ids.
    std::string childIds() const
    {
        std::string ids;
        for (const ObjPtr& child : page->children)
            ids += child->id;
        return ids;
    }

    // Must stay above transform, which is constructed from it and destroyed before it.
    Store store;
    Transform transform;
    ObjPtr page;
    std::shared_ptr<Item> a, b, c;
    int transactions = 0;
    std::vector<std::string> actions;
};

TEST_F(TransformTest, AssigningTheCurrentValueRecordsNothing)
{
    transform.transact([&](Transaction& tx) {
        // left starts at 0, and the comparison goes by value: the integer 0, the double 0.0 and a
        // point written as [0.0, 0] all equal what is stored.
        EXPECT_FALSE(tx.assign(a, "left", 0));
        EXPECT_FALSE(tx.assign(a, "left", 0.0));
        EXPECT_FALSE(tx.assign(a, "shadowOffset", Json::parse("[0.0, 0]")));
    });
    // A transaction that ends without mutations raises no event and leaves nothing to undo.
    EXPECT_EQ(transactions, 0);
    EXPECT_FALSE(transform.canUndo());
}

TEST_F(TransformTest, MergedAssignmentsMakeOneMutation)
{
    transform.transact([&](Transaction& tx) {
        bool changed = false;
        // The assign stands left of the || so that it runs for each value; the other way round,
        // the loop would stop assigning after 10.
        for (int value : { 10, 20, 30 })
            changed = tx.assign(a, "left", value) || changed;
        EXPECT_TRUE(changed);
        EXPECT_EQ(tx.mutations.size(), 1u);
        // The merged mutation keeps the first old value, 0, and the last new one, 30, so a single
        // undo goes all the way back.
        EXPECT_EQ(toJsonText(tx.toJSON()),
            R"([{"op":"assign","objId":"a","field":"left","newValue":30,"oldValue":0}])");
    });
    EXPECT_EQ(a->left, 30);
    // A transact with no action open gets one of its own, named "unknown", which is committed at
    // once.
    EXPECT_EQ(actions, std::vector<std::string> { "unknown" });
    transform.undo();
    EXPECT_EQ(a->left, 0);
    transform.redo();
    EXPECT_EQ(a->left, 30);

    // Merging never reaches across transactions.
    transform.startAction(ActionName::MOVE);
    // left is 30 here, so the two transactions record 30 to 40 and 40 to 50 separately, though
    // they share one action.
    transform.transact([&](Transaction& tx) { tx.assign(a, "left", 40); });
    transform.transact([&](Transaction& tx) { tx.assign(a, "left", 50); });
    EXPECT_EQ(transform.action->transactions.size(), 2u);
    transform.endAction();

    // Assigning the first value back leaves a mutation that changes nothing.
    transform.transact([&](Transaction& tx) {
        tx.assign(b, "name", "x");
        tx.assign(b, "name", "");
        EXPECT_EQ(tx.mutations.size(), 1u);
    });
}

TEST_F(TransformTest, RefAssignmentsCompareByIdentityAndMerge)
{
    transform.transact([&](Transaction& tx) {
        EXPECT_TRUE(tx.assignRef(a, "reference", Ref(b)));
        EXPECT_FALSE(tx.assignRef(a, "reference", Ref(b)));
        EXPECT_TRUE(tx.assignRef(a, "reference", Ref(c)));
        EXPECT_EQ(tx.mutations.size(), 1u);
        // Each call accepts only its own kind of field. The errors are caught inside the callback,
        // so the transaction goes on and still commits the assignment of c.
        EXPECT_THROW(tx.assignRef(a, "left", Ref(c)), Error);
        EXPECT_THROW(tx.assign(a, "reference", "b"), Error);
    });
    EXPECT_EQ(a->reference.object(), c);
    // Goes from c straight to empty and not to b, since the merged mutation holds the value from
    // before the first assignment.
    transform.undo();
    EXPECT_TRUE(a->reference.isEmpty());
}

TEST_F(TransformTest, ChildMutationsUndoAndRedoInOrder)
{
    const std::string before = text();
    auto d = makeItem("d", "d");
    transform.startAction(ActionName::INSERT);
    transform.transact([&](Transaction& tx) {
        // Appending only puts d in the store's index; it gets a place in the tree with
        // insertChild, which makes the order a, d, b, c.
        EXPECT_TRUE(tx.appendObj(d));
        EXPECT_FALSE(tx.appendObj(d)); // already indexed
        EXPECT_EQ(tx.recentlyAppendedObj, d);
        EXPECT_TRUE(tx.insertChild(page, d, 1));
        EXPECT_FALSE(tx.insertChild(page, d));
    });
    transform.transact([&](Transaction& tx) {
        EXPECT_TRUE(tx.reorderChild(page, a, 0)); // its own position still records
        EXPECT_EQ(tx.mutations.size(), 1u);
        // Moving c to the front gives c, a, d, b; taking b out then leaves c, a, d.
        EXPECT_TRUE(tx.reorderChild(page, c, 0));
        EXPECT_TRUE(tx.removeChild(page, b));
        EXPECT_FALSE(tx.removeChild(page, b));
        // removeChild takes b out of its parent and deleteObj takes it out of the index. Each
        // reports false once there is nothing left to take out.
        EXPECT_TRUE(tx.deleteObj(b));
        EXPECT_FALSE(tx.deleteObj(b));
    });
    transform.endAction();
    EXPECT_EQ(childIds(), "cad");
    EXPECT_EQ(d->parent, page.get());
    EXPECT_EQ(b->parent, nullptr);
    EXPECT_FALSE(store.getById("b"));
    const std::string after = text();

    // One undo takes back both transactions of the action, the later one first.
    transform.undo();
    EXPECT_EQ(text(), before);
    EXPECT_EQ(childIds(), "abc");
    EXPECT_FALSE(store.getById("d"));
    // Asks for the object itself and not for its id, so undo has to bring back the same b and not
    // a copy.
    EXPECT_TRUE(store.has(*b));
    transform.redo();
    EXPECT_EQ(text(), after);
    EXPECT_TRUE(store.has(*d));
}

TEST_F(TransformTest, ActionsOpenCloseAndCancel)
{
    try {
        // Ending with no action open is an error, while cancelling in the same state does nothing.
        transform.endAction();
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "No action started");
    }
    transform.cancelAction(); // idle: nothing happens

    transform.startAction(ActionName::MOVE);
    // Starting an action closes the one still open: without transactions it vanishes and raises no
    // event, otherwise it is committed.
    transform.startAction(ActionName::RESIZE); // the empty "move" is dropped
    transform.transact([&](Transaction& tx) { tx.assign(a, "left", 5); });
    transform.startAction(ActionName::ROTATE); // commits "resize"
    EXPECT_EQ(actions, std::vector<std::string> { "resize" });

    const std::string before = text();
    transform.transact([&](Transaction& tx) {
        tx.assign(a, "left", 7);
        tx.removeChild(page, c);
    });
    // Cancelling has to undo this transaction before the one above: c must leave position 0 before
    // its removal from the end can be taken back.
    transform.transact([&](Transaction& tx) {
        tx.assign(b, "tags", Json::array({ "t" }));
        tx.insertChild(page, c, 0);
    });
    transform.cancelAction();
    EXPECT_EQ(text(), before);
    EXPECT_EQ(transform.action, nullptr);
    // Only "resize" is left; the cancelled "rotate" reaches neither the history nor the listeners.
    EXPECT_EQ(transform.undoHistory.size(), 1u);
    EXPECT_EQ(actions, std::vector<std::string> { "resize" });
}

TEST_F(TransformTest, HistoryKeepsTheLatestThousand)
{
    // Step i takes left from i - 1 to i. With 1001 steps and room for 1000, the step from 0 to 1
    // is lost, so undoing everything stops at 1.
    for (int i = 1; i <= 1001; ++i)
        transform.transact([&](Transaction& tx) { tx.assign(a, "left", i); });
    EXPECT_EQ(transform.undoHistory.size(), HISTORY_SIZE);
    while (transform.canUndo())
        transform.undo();
    EXPECT_EQ(a->left, 1); // the first step fell out of the history
    EXPECT_EQ(transform.redoHistory.size(), HISTORY_SIZE);

    transform.redo();
    EXPECT_EQ(a->left, 2);
    transform.transact([&](Transaction& tx) { tx.assign(a, "left", -1); });
    EXPECT_FALSE(transform.canRedo()); // a committed action clears redo
}

TEST_F(TransformTest, MergeActionFoldsTheLatestIntoTheOneBelow)
{
    transform.transact([&](Transaction& tx) { tx.assign(a, "left", 1); });
    transform.mergeAction(); // a single entry: nothing
    EXPECT_EQ(transform.undoHistory.size(), 1u);

    transform.startAction(ActionName::DUPLICATE);
    transform.transact([&](Transaction& tx) { tx.assign(a, "left", 2); });
    transform.endAction();
    transform.startAction(ActionName::MOVE);
    transform.transact([&](Transaction& tx) { tx.assign(a, "left", 3); });
    transform.endAction();
    // The history is "unknown" (0 to 1), "duplicate" (1 to 2) and "move" (2 to 3). Merging puts
    // the move into "duplicate", which keeps its name, so one undo goes from 3 to 1.
    transform.mergeAction();
    ASSERT_EQ(transform.undoHistory.size(), 2u);
    EXPECT_EQ(transform.undoHistory.get()->name, "duplicate");
    EXPECT_EQ(transform.undoHistory.get()->transactions.size(), 2u);
    transform.undo();
    EXPECT_EQ(a->left, 1);
}

TEST_F(TransformTest, ThrowingTransactLeavesTheDocumentAsBefore)
{
    transform.startAction(ActionName::UPDATE);
    transform.transact([&](Transaction& tx) { tx.assign(c, "name", "kept"); });
    const std::string before = text();
    const std::string children = childIds();
    auto d = makeItem("d", "d");

    // The callback mixes mutations that build on each other, such as moving b in a list that
    // already holds d, so the rollback is right only if it runs backwards.
    EXPECT_THROW(transform.transact([&](Transaction& tx) {
        tx.assign(a, "left", 10);
        tx.assign(a, "left", 20);
        tx.appendObj(d);
        tx.insertChild(page, d, 0);
        tx.reorderChild(page, b, 3);
        tx.removeChild(page, a);
        tx.assignRef(b, "reference", Ref(c));
        throw std::runtime_error("script failed");
    }),
        std::runtime_error);
    EXPECT_EQ(text(), before);
    EXPECT_EQ(childIds(), children);
    EXPECT_EQ(a->parent, page.get());
    EXPECT_FALSE(store.getById("d"));
    EXPECT_EQ(d->parent, nullptr);
    EXPECT_TRUE(b->reference.isEmpty());
    // Counts the "kept" transaction alone; the one that threw raises no event.
    EXPECT_EQ(transactions, 1);
    ASSERT_TRUE(transform.action); // stays open, without the failed transaction
    EXPECT_EQ(transform.action->transactions.size(), 1u);

    // An unfitting value fails before anything changes.
    EXPECT_THROW(transform.transact([&](Transaction& tx) {
        // This assignment succeeds and is rolled back when the next one throws, which is why left
        // is 0 below.
        tx.assign(a, "left", 1);
        tx.assign(a, "left", "wide");
    }),
        Error);
    EXPECT_EQ(a->left, 0);
    transform.endAction();
    transform.undo();
    EXPECT_EQ(c->name, "");
}

TEST_F(TransformTest, UndoAndRedoEndAnOpenActionFirst)
{
    transform.startAction(ActionName::MOVE);
    transform.transact([&](Transaction& tx) { tx.assign(a, "left", 5); });
    // The open "move" is committed first and is then the action undone, so its name is reported
    // although its effect is gone.
    transform.undo();
    EXPECT_EQ(transform.action, nullptr);
    EXPECT_EQ(a->left, 0);
    EXPECT_EQ(actions, std::vector<std::string> { "move" });

    // Were this empty action committed and not dropped, it would clear the redo history and "move"
    // could not be redone.
    transform.startAction(ActionName::ROTATE); // empty: redo still finds "move"
    transform.redo();
    EXPECT_EQ(transform.action, nullptr);
    EXPECT_EQ(a->left, 5);
}

TEST_F(TransformTest, EventsAndUpdateHooks)
{
    std::vector<std::string> updates;
    store.options.objUpdater = [&](Obj& o) { updates.push_back(o.id); };
    std::vector<std::string> undone, redone;
    transform.onUndo.addListener([&](const Action& action) { undone.push_back(action.name); });
    transform.onRedo.addListener([&](const Action& action) { redone.push_back(action.name); });

    transform.transact([&](Transaction& tx) { tx.reorderChild(page, a, 2); });
    // One reorder hands the updater the parent first and then the moved child. The check comes
    // before undo and redo, so it covers the transaction alone.
    EXPECT_EQ(updates, (std::vector<std::string> { "P", "a" }));
    transform.undo();
    transform.redo();
    EXPECT_EQ(undone, std::vector<std::string> { "unknown" });
    EXPECT_EQ(redone, std::vector<std::string> { "unknown" });
    // Undo and redo report through their own events and do not count as transactions.
    EXPECT_EQ(transactions, 1);
}

TEST(ActionNames, AreTheThirtyTwoNames)
{
    EXPECT_EQ(ActionName::all.size(), 32u);
    EXPECT_EQ(ActionName::all.front(), "unknown");
    EXPECT_EQ(ActionName::all.back(), "distribute-vertically");
}

} // namespace
} // namespace brivo
