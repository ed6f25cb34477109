/*
 * Groups transactions into actions and moves those actions between two histories. A transaction
 * runs and is announced, then joins the open action; ending that action announces it and pushes it
 * on the undo history. Undo and redo pop an action from one history, reverse or repeat it, and
 * push it on the other.
 */
#include "engine/model/Transform.h"

#include "engine/model/ActionName.h"
#include "engine/model/Store.h"

namespace brivo {

Transform::Transform(Store& store)
    : store(store)
{ }

void Transform::startAction(std::string_view name)
{
    // An open action that already holds transactions is ended and becomes its own undo step; an
    // empty one is simply replaced.
    if (action && !action->transactions.empty())
        endAction();
    action = std::make_shared<Action>(std::string(name));
}

void Transform::transact(const std::function<void(Transaction&)>& fn)
{
    auto transaction = std::make_shared<Transaction>(store);
    try {
        fn(*transaction);
    } catch (...) {
        transaction->unapply();
        throw;
    }
    if (transaction->mutations.empty())
        return;
    onTransaction.emit(*transaction);
    if (action) {
        action->transactions.push_back(std::move(transaction));
    } else {
        // With no action open, the transaction gets one of its own, so that it makes a separate
        // undo step.
        startAction(ActionName::UNKNOWN);
        action->transactions.push_back(std::move(transaction));
        endAction();
    }
}

void Transform::endAction()
{
    if (!action)
        throw Error("No action started");
    // The member is emptied before the listeners run, so they find no action open.
    std::shared_ptr<Action> closing = std::move(action);
    action.reset();
    if (!closing->transactions.empty()) {
        onAction.emit(*closing);
        undoHistory.push(closing);
        redoHistory.clear();
    }
}

void Transform::cancelAction()
{
    if (!action)
        return;
    std::shared_ptr<Action> cancelled = std::move(action);
    action.reset();
    cancelled->unapply();
}

void Transform::mergeAction()
{
    // Two are needed: one to take off and one to receive its transactions.
    if (undoHistory.size() <= 1)
        return;
    std::shared_ptr<Action> latest = undoHistory.pop();
    std::shared_ptr<Action> below = undoHistory.get(0);
    for (auto& transaction : latest->transactions)
        below->transactions.push_back(transaction);
}

void Transform::undo()
{
    if (action)
        endAction();
    std::shared_ptr<Action> undone = undoHistory.pop();
    if (!undone)
        return;
    undone->unapply();
    onUndo.emit(*undone);
    redoHistory.push(undone);
}

void Transform::redo()
{
    if (action)
        endAction();
    std::shared_ptr<Action> redone = redoHistory.pop();
    if (!redone)
        return;
    redone->apply();
    onRedo.emit(*redone);
    undoHistory.push(redone);
}

} // namespace brivo
