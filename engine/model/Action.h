#pragma once

// A named group of transactions: one user gesture, one undo step.

#include "engine/model/Transaction.h"

#include <memory>
#include <string>
#include <vector>

namespace brivo {

class Action {
public:
    explicit Action(std::string name)
        : name(std::move(name))
    { }

    std::string name;
    std::vector<std::shared_ptr<Transaction>> transactions;

    void apply()
    {
        for (auto& transaction : transactions)
            transaction->apply();
    }
    void unapply()
    {
        for (auto it = transactions.rbegin(); it != transactions.rend(); ++it)
            (*it)->unapply();
    }
};

} // namespace brivo
