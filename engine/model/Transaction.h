#pragma once

// A batch of elementary changes. Each method applies its change at once,
// records it and returns true, or changes nothing and returns false; callers
// combine the results with `changed = op(...) || changed` so every step runs.

#include "engine/model/Mutation.h"
#include "engine/model/Obj.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace brivo {

class Store;

class Transaction {
public:
    explicit Transaction(Store& store);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    Store& store;
    std::vector<std::unique_ptr<Mutation>> mutations;
    ObjPtr recentlyAppendedObj;

    // Enters the index only; attaching to a parent is insertChild.
    bool appendObj(const ObjPtr& obj);
    bool deleteObj(const ObjPtr& obj);
    // Values compare by JSON text. Within one transaction an (object, field)
    // pair keeps one mutation whose old value is the value before the first
    // assignment. Throws brivo::Error, changing nothing, for an unknown field
    // or a value that does not fit it.
    bool assign(const ObjPtr& obj, std::string_view field, const Json& value);
    bool assign(const ObjPtr& obj, const Field& field, const Json& value);
    // Value fields of one object in turn: the mutations that one assign after
    // another records, with the store told once, after the last, so that a
    // shape works out its outline once.
    struct FieldValue {
        std::string_view field;
        Json value;
    };
    bool assign(const ObjPtr& obj, std::initializer_list<FieldValue> values);
    // The same with the fields looked up already, for a batch over many objects of a type.
    struct FieldSet {
        const Field* field;
        Json value;
    };
    bool assignFields(const ObjPtr& obj, std::initializer_list<FieldSet> values);
    // Reference fields; compares by identity.
    bool assignRef(const ObjPtr& obj, std::string_view field, const Ref& ref);
    bool insertChild(const ObjPtr& parent, const ObjPtr& obj, std::optional<size_t> position = std::nullopt);
    bool removeChild(const ObjPtr& parent, const ObjPtr& obj);
    // Records even when the position is obj's own.
    bool reorderChild(const ObjPtr& parent, const ObjPtr& obj, size_t position);

    // Room for this many more value assignments, made before a batch so that
    // its tables grow once.
    void reserveAssigns(size_t count);

    // Appends without applying.
    void push(std::unique_ptr<Mutation> mutation);
    // Records a child insertion or removal whose position the caller worked out as if every
    // earlier one had been applied; the parent's list changes later, in one pass for the whole
    // batch (at the next change that reads the tree, or flushChildren). A batch of thousands
    // costs what one walk of the list costs, not one walk per child.
    void queueChild(std::unique_ptr<Mutation> mutation);
    void flushChildren();
    void apply();
    void unapply();
    Json toJSON() const;

    // The index of connector ends kept by operations::connectorsAttachedTo,
    // valid while the tree's structure and references stay as they are.
    // Every recording except a value assignment drops it.
    std::shared_ptr<void> structureCache;

private:
    // Child edits recorded but not yet made in their parents' lists, in order.
    struct Queued {
        Obj* parent;
        ObjPtr obj;
        size_t position;
        // Index into queuedParents_.
        size_t parentAt;
        bool insert;
    };
    void queue(Obj& parent, const ObjPtr& obj, size_t position, bool insert);
    // Runs one mutation forwards or backwards, queueing child edits.
    void run(Mutation& mutation, bool backwards);
    bool queuedUnder(const Obj& obj) const;
    std::vector<Queued> queued_;
    std::vector<Obj*> queuedParents_;

    // The pending mutation of each (object, field), open addressing with linear probing in
    // one array: a batch over a hundred thousand shapes looks each one up with one probe
    // into memory the transaction owns, not a node per pair. An object's fields share its
    // home cell and sit side by side, so a shape's corner costs one miss, not two.
    template <typename M> class PendingTable {
    public:
        M* find(const Obj* obj, const Field* field) const
        {
            if (cells_.empty())
                return nullptr;
            for (size_t i = home(obj);; i = (i + 1) & mask()) {
                const Cell& cell = cells_[i];
                if (!cell.obj)
                    return nullptr;
                if (cell.obj == obj && cell.field == field)
                    return cell.mutation;
            }
        }
        // The pair must not be in the table yet.
        void insert(const Obj* obj, const Field* field, M* mutation)
        {
            reserve(count_ + 1);
            size_t i = home(obj);
            while (cells_[i].obj)
                i = (i + 1) & mask();
            cells_[i] = { obj, field, mutation };
            ++count_;
        }
        // Forgets the pair inserted last. Nothing has probed past its cell since, and what
        // lies beyond it got there earlier, from homes beyond it: clearing it cuts no chain.
        void eraseLast(const Obj* obj, const Field* field)
        {
            if (cells_.empty())
                return;
            for (size_t i = home(obj); cells_[i].obj; i = (i + 1) & mask()) {
                if (cells_[i].obj == obj && cells_[i].field == field) {
                    cells_[i] = {};
                    --count_;
                    return;
                }
            }
        }
        // Room for this many pairs in all without growing.
        void reserve(size_t count)
        {
            if (count * 2 <= cells_.size())
                return;
            size_t size = std::max<size_t>(cells_.size(), 16);
            while (count * 2 > size)
                size *= 2;
            rehash(size);
        }
        size_t size() const { return count_; }

    private:
        struct Cell {
            const Obj* obj = nullptr;
            const Field* field = nullptr;
            M* mutation = nullptr;
        };
        size_t mask() const { return cells_.size() - 1; }
        size_t home(const Obj* obj) const
        {
            // The high half of the product folded in: its low bits depend on the low bits
            // of the address alone, and objects of a pool lie at a fixed stride.
            const uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(obj)) * 0x9E3779B97F4A7C15ULL;
            return size_t(h ^ (h >> 32)) & mask();
        }
        void rehash(size_t size)
        {
            std::vector<Cell> old = std::move(cells_);
            cells_.assign(size, Cell {});
            for (const Cell& cell : old) {
                if (!cell.obj)
                    continue;
                size_t i = home(cell.obj);
                while (cells_[i].obj)
                    i = (i + 1) & mask();
                cells_[i] = cell;
            }
        }
        std::vector<Cell> cells_;
        size_t count_ = 0;
    };
    void applyAndRecord(std::unique_ptr<Mutation> mutation);
    // Sets the field, recording or merging its mutation; the store is not told.
    bool setUntold(const ObjPtr& obj, const Field& field, const Json& value);
    // Sets the fields each gives in turn, then tells the store once, also when one fails.
    template <typename Each> bool assignTogether(const ObjPtr& obj, const Each& each);
    // Runs the mutations in turn; a run of value assignments to one object
    // tells the store once, after its last.
    void runAll(bool backwards);
    PendingTable<AssignMutation> assigns_;
    PendingTable<AssignRefMutation> refAssigns_;
};

} // namespace brivo
