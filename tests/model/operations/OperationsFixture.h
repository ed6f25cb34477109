#pragma once

// A document built from JSON text, edited in one undoable transaction, so a
// test can check both the edit and that undo brings back the exact text.

#include "engine/model/JsonWriter.h"
#include "engine/model/Store.h"
#include "engine/model/Transform.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/shapes/Shape.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace brivo::test {

using Ids = std::vector<std::string>;

inline Ids idsOf(const std::vector<ObjPtr>& objects)
{
    Ids out;
    for (const ObjPtr& obj : objects)
        out.push_back(obj->id);
    return out;
}

class OperationsFixture : public ::testing::Test {
protected:
    void load(const std::string& pagesJson)
    {
        installDocumentFormat();
        store.fromJSON(Json::parse(R"({"id":"D","type":"Doc","children":)" + pagesJson + "}"));
        // Outlines come from rendering; without a target nothing is recorded.
        for (const ObjPtr& page : store.root->children)
            asShape(page.get())->update(nullptr);
        before = text();
    }

    std::string text() const { return toJsonText(store.toJSON()); }
    ObjPtr get(const std::string& id) const { return store.getById(id); }
    template <typename T> T& as(const std::string& id) const { return dynamic_cast<T&>(*store.getById(id)); }
    std::vector<ObjPtr> objs(std::initializer_list<const char*> ids) const
    {
        std::vector<ObjPtr> out;
        for (const char* id : ids)
            out.push_back(get(id));
        return out;
    }
    // The ids of an object's children, bottom first.
    std::vector<std::string> childIds(const std::string& id) const
    {
        std::vector<std::string> out;
        for (const ObjPtr& child : get(id)->children)
            out.push_back(child->id);
        return out;
    }

    // Runs fn as one action and returns its result.
    bool edit(const std::function<bool(Transaction&)>& fn)
    {
        bool result = false;
        transform.startAction("edit");
        transform.transact([&](Transaction& tx) {
            result = fn(tx);
            lastMutations = tx.toJSON();
        });
        transform.endAction();
        return result;
    }

    void expectUndoRestores()
    {
        ASSERT_TRUE(transform.canUndo());
        transform.undo();
        EXPECT_EQ(text(), before);
    }

    Store store { shapeInstantiator() };
    Transform transform { store };
    std::string before;
    Json lastMutations;
};

} // namespace brivo::test
