#pragma once

// A batch of elementary changes. Each method applies its change at once,
// records it and returns true, or changes nothing and returns false; callers
// combine the results with `changed = op(...) || changed` so every step runs.

#include "engine/model/Mutation.h"
#include "engine/model/Obj.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <unordered_map>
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
        bool insert;
    };
    void queue(Obj& parent, const ObjPtr& obj, size_t position, bool insert);
    // Runs one mutation forwards or backwards, queueing child edits.
    void run(Mutation& mutation, bool backwards);
    bool queuedUnder(const Obj& obj) const;
    std::vector<Queued> queued_;
    std::vector<Obj*> queuedParents_;

    struct FieldKey {
        const Obj* obj;
        const Field* field;
        bool operator==(const FieldKey&) const = default;
    };
    struct FieldKeyHash {
        size_t operator()(const FieldKey& k) const
        {
            return std::hash<const void*>()(k.obj) * 31 ^ std::hash<const void*>()(k.field);
        }
    };
    void applyAndRecord(std::unique_ptr<Mutation> mutation);
    // Sets the field, recording or merging its mutation; the store is not told.
    bool setUntold(const ObjPtr& obj, const Field& field, const Json& value);
    // Runs the mutations in turn; a run of value assignments to one object
    // tells the store once, after its last.
    void runAll(bool backwards);
    std::unordered_map<FieldKey, AssignMutation*, FieldKeyHash> assigns_;
    std::unordered_map<FieldKey, AssignRefMutation*, FieldKeyHash> refAssigns_;
};

} // namespace brivo
