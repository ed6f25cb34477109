/*
 * Times bulk assignment, undo, redo and lookup by id on a flat tree, one root with 100,000
 * children. Document builds the tree, gives the root to its Store and lists the children, so they
 * are reached without walking the tree. Assignments, undo and redo go through its Transform. Each
 * benchmark builds a Document before its timed loop, which keeps setup out of the result.
 */
#include "engine/model/Instantiator.h"
#include "engine/model/Store.h"
#include "engine/model/Transform.h"

#include <benchmark/benchmark.h>

namespace brivo {
namespace {

class BenchItem : public Obj {
public:
    BenchItem() { type = "BenchItem"; }
    static const FieldTable& fieldTable()
    {
        static const FieldTable table(Obj::fieldTable(),
            {
                field("name", &BenchItem::name, "", readString),
                field("left", &BenchItem::left, 0, readNumber, 2),
            });
        return table;
    }
    const FieldTable& fields() const override { return fieldTable(); }
    std::string name;
    double left = 0;
};

struct Document {
    Instantiator instantiator;
    // Members initialise in declaration order, and store and transform each take the member before
    // them, so this order must stay.
    Store store { instantiator };
    Transform transform { store };
    std::vector<ObjPtr> items;

    explicit Document(int count)
    {
        auto root = std::make_shared<BenchItem>();
        for (int i = 0; i < count; ++i) {
            auto item = std::make_shared<BenchItem>();
            // The link up is a raw pointer and the link down a shared_ptr, so parent and child
            // form no ownership cycle.
            item->parent = root.get();
            root->children.push_back(item);
            items.push_back(item);
        }
        store.setRoot(root);
    }

    void assignAll(double value)
    {
        transform.transact([&](Transaction& tx) {
            for (const ObjPtr& item : items)
                tx.assign(item, "left", value);
        });
    }
};

void BM_TransactAssign(benchmark::State& state)
{
    Document doc(static_cast<int>(state.range(0)));
    double value = 1;
    // The value rises on each pass, so no pass assigns what the items already hold.
    for (auto _ : state)
        doc.assignAll(value++);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TransactAssign)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_UndoAssign(benchmark::State& state)
{
    Document doc(static_cast<int>(state.range(0)));
    doc.assignAll(1);
    for (auto _ : state) {
        doc.transform.undo();
        // Redo runs off the clock and gives the next pass something to undo.
        state.PauseTiming();
        doc.transform.redo();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UndoAssign)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_RedoAssign(benchmark::State& state)
{
    Document doc(static_cast<int>(state.range(0)));
    doc.assignAll(1);
    for (auto _ : state) {
        state.PauseTiming();
        doc.transform.undo();
        state.ResumeTiming();
        doc.transform.redo();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RedoAssign)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_GetById(benchmark::State& state)
{
    Document doc(static_cast<int>(state.range(0)));
    std::vector<std::string> ids;
    for (const ObjPtr& item : doc.items)
        ids.push_back(item->id);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(doc.store.getById(ids[i]));
        // 7919 shares no factor with 100000, so the jumps (0, 7919, 15838, ...) reach every index
        // before repeating.
        i = (i + 7919) % ids.size();
    }
}
BENCHMARK(BM_GetById)->Arg(100000);

} // namespace
} // namespace brivo
