/*
 * Pairs each change with the data needed to revert it, so one instance can be applied and
 * unapplied in turn. Objects are held by ObjPtr and so stay alive as long as the mutation does,
 * even while they are out of the tree.
 */
#pragma once

// The seven elementary, undoable changes. Every apply and unapply ends by
// calling the store's update on each object it touched.

#include "engine/model/Fields.h"
#include "engine/model/Obj.h"

#include <string_view>

namespace brivo {

class Store;

// A new kind also needs its case in mutationTypeName, which otherwise returns an empty string.
enum class MutationType { Create, Delete, Assign, AssignRef, InsertChild, RemoveChild, ReorderChild };

// "create", "delete", "assign", "assign-ref", "insert-child", "remove-child", "reorder-child"
std::string_view mutationTypeName(MutationType type);

class Mutation {
public:
    explicit Mutation(MutationType type)
        : type(type)
    { }
    // Lets a mutation be destroyed through a pointer to this base.
    virtual ~Mutation() = default;
    const MutationType type;

    // The defaults change nothing and give null as JSON, so a kind that doesn't override them has
    // no effect.
    virtual void apply(Store&) { }
    virtual void unapply(Store&) { }
    virtual Json toJSON() const { return nullptr; }
};

class CreateMutation : public Mutation {
public:
    explicit CreateMutation(ObjPtr obj);
    ObjPtr obj;
    void apply(Store& store) override;
    void unapply(Store& store) override;
    Json toJSON() const override;
};

class DeleteMutation : public Mutation {
public:
    explicit DeleteMutation(ObjPtr obj);
    ObjPtr obj;
    void apply(Store& store) override;
    void unapply(Store& store) override;
    Json toJSON() const override;
};

class AssignMutation : public Mutation {
public:
    AssignMutation(ObjPtr obj, const Field& field, Json newValue, Json oldValue);
    ObjPtr obj;
    // Only the address is kept, so the Field has to outlive the mutation.
    const Field* field;
    Json newValue;
    // Supplied by the caller, who has to read it before the new value is applied.
    Json oldValue;
    void apply(Store& store) override;
    void unapply(Store& store) override;
    Json toJSON() const override;
};

class AssignRefMutation : public Mutation {
public:
    AssignRefMutation(ObjPtr obj, const Field& field, Ref newValue, Ref oldValue);
    ObjPtr obj;
    const Field* field;
    Ref newValue;
    Ref oldValue;
    void apply(Store& store) override;
    void unapply(Store& store) override;
    Json toJSON() const override;
};

class InsertChildMutation : public Mutation {
public:
    InsertChildMutation(ObjPtr parent, ObjPtr obj, size_t position);
    ObjPtr parent;
    ObjPtr obj;
    // Index obj takes on apply, and where unapply looks for it first.
    size_t position;
    void apply(Store& store) override;
    void unapply(Store& store) override;
    Json toJSON() const override;
};

class RemoveChildMutation : public Mutation {
public:
    RemoveChildMutation(ObjPtr parent, ObjPtr obj, size_t position);
    ObjPtr parent;
    ObjPtr obj;
    // Index of obj before the removal.
    size_t position;
    void apply(Store& store) override;
    void unapply(Store& store) override;
    Json toJSON() const override;
};

class ReorderChildMutation : public Mutation {
public:
    ReorderChildMutation(ObjPtr parent, ObjPtr obj, size_t newPosition, size_t oldPosition);
    ObjPtr parent;
    ObjPtr obj;
    // Index of obj in the finished list.
    size_t newPosition;
    size_t oldPosition;
    void apply(Store& store) override;
    void unapply(Store& store) override;
    Json toJSON() const override;
};

} // namespace brivo
