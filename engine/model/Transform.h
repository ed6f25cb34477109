#pragma once

// The undo and redo histories of a store's document, and the one open action.
//
// Two choices beyond the plain rules: a function passed to transact that
// throws has its applied mutations unapplied in reverse order before the
// error reaches the caller (the open action stays open); undo and redo while
// an action is open first end that action.

#include "engine/model/Action.h"
#include "engine/model/EventEmitter.h"
#include "engine/model/HistoryStack.h"
#include "engine/model/Transaction.h"

#include <functional>
#include <memory>
#include <string_view>

namespace brivo {

class Store;

class Transform {
public:
    explicit Transform(Store& store);

    Store& store;
    std::shared_ptr<Action> action;
    HistoryStack<std::shared_ptr<Action>> undoHistory { HISTORY_SIZE };
    HistoryStack<std::shared_ptr<Action>> redoHistory { HISTORY_SIZE };

    EventEmitter<Transaction> onTransaction;
    EventEmitter<Action> onAction;
    EventEmitter<Action> onUndo;
    EventEmitter<Action> onRedo;

    void startAction(std::string_view name);
    void transact(const std::function<void(Transaction&)>& fn);
    // Fails with "No action started" when idle.
    void endAction();
    void cancelAction();
    void mergeAction();
    bool canUndo() const { return !undoHistory.isEmpty(); }
    bool canRedo() const { return !redoHistory.isEmpty(); }
    void undo();
    void redo();
};

} // namespace brivo
