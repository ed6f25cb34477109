// The model's side of editing a whole page at once: duplicating, pasting, grouping,
// ungrouping and deleting every shape of a page of rectangles (one in ten labelled), each in
// one transaction as the editing actions make it, and the undo and redo of it. No window and
// no painting: what is left is what the document itself costs.

#include "BenchRuns.h"
#include "engine/model/Store.h"
#include "engine/model/TextNodes.h"
#include "engine/model/Transform.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/format/ShapeCopy.h"
#include "engine/model/operations/Operations.h"
#include "engine/model/shapes/Doc.h"
#include "engine/model/shapes/Group.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Rectangle.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>

namespace brivo {
namespace {

// Times edits on a page of shapes built in memory, along with their undo and redo. sizes registers
// each case with a shape count and a phase, and the case hands runEdit an edit and, for
// ungrouping, a preparation. runEdit builds one grid, and in each iteration prepares it, makes the
// edit as one action, times the phase asked for and then undoes back to the starting history. The
// iterations share that grid and its Transform, so an edit not fully undone would change what the
// next iteration measures.
struct GridPage {
    Store store { shapeInstantiator() };
    Transform transform { store };
    ObjPtr doc;
    ObjPtr page;

    explicit GridPage(int shapes)
    {
        installDocumentFormat();
        auto d = std::make_shared<Doc>();
        auto p = std::make_shared<Page>();
        p->parent = d.get();
        d->children.push_back(p);
        // 0.75 is the cell's height over its width, 45 / 60, which makes the grid about square:
        // 10,000 shapes give ceil(86.6) = 87 columns and 115 rows, or 5220 by 5175 units.
        const int columns = int(std::ceil(std::sqrt(shapes * 0.75)));
        for (int i = 0; i < shapes; ++i) {
            auto box = std::make_shared<Rectangle>();
            if (i % 10 == 0)
                box->text = convertStringToTextNode("box " + std::to_string(i));
            box->left = (i % columns) * 60.0;
            box->top = (i / columns) * 45.0;
            box->width = 40;
            box->height = 30;
            box->parent = p.get();
            p->children.push_back(box);
        }
        store.setRoot(d);
        doc = d;
        page = p;
    }
    // Returns a copy, so the list handed to an edit stays fixed while the edit adds to or removes
    // from page->children.
    std::vector<ObjPtr> all() const { return page->children; }
};

// sizes counts from Do to Redo and runEdit casts the number back, so the values must stay
// consecutive.
enum Phase { Do, Undo, Redo };

double secondsOf(const std::function<void()>& step)
{
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times an edit made by `act` in one transaction, its undo or its redo; `before` makes the
// page ready (untimed) and every iteration ends on the page as it was.
void runEdit(benchmark::State& state, const std::function<void(GridPage&)>& before,
    const std::function<void(GridPage&, Transaction&)>& act)
{
    GridPage grid(int(state.range(0)));
    const auto phase = Phase(state.range(1));
    const size_t base = grid.transform.undoHistory.size();
    for (auto _ : state) {
        if (before)
            before(grid);
        const auto edit = [&] {
            grid.transform.startAction("edit");
            grid.transform.transact([&](Transaction& tx) { act(grid, tx); });
            grid.transform.endAction();
        };
        double seconds = 0;
        if (phase == Do) {
            seconds = secondsOf(edit);
        } else {
            // The step to take back has to exist first, so here the edit runs outside the timing.
            edit();
            if (phase == Undo) {
                seconds = secondsOf([&] { grid.transform.undo(); });
            } else {
                grid.transform.undo();
                seconds = secondsOf([&] { grid.transform.redo(); });
            }
        }
        state.SetIterationTime(seconds);
        // Covers what the phase left behind: after Undo the edit itself is already gone, while
        // BM_Ungroup still has its preparing group action on the history.
        while (grid.transform.undoHistory.size() > base)
            grid.transform.undo();
        // Drops the undone steps, so their memory is not carried into the next iteration.
        grid.transform.redoHistory.clear();
    }
    // Compares the number of top-level shapes, not their positions or order.
    if (grid.page->children.size() != size_t(state.range(0)))
        state.SkipWithError("the page did not come back to its shapes");
}

void addCopies(GridPage& grid, Transaction& tx, const std::vector<ObjPtr>& copies, double dx, double dy)
{
    for (auto it = copies.rbegin(); it != copies.rend(); ++it)
        operations::addShape(tx, *it, grid.page);
    // Moves the copies in the transaction that added them, so they are added and shifted as one
    // edit.
    operations::moveShapes(tx, grid.page, copies, dx, dy);
}

void BM_Duplicate(benchmark::State& state)
{
    runEdit(state, nullptr, [](GridPage& grid, Transaction& tx) {
        addCopies(grid, tx, copyShapes(grid.store, grid.all(), keepStoreReferences), 30, 30);
    });
}

void BM_Paste(benchmark::State& state)
{
    runEdit(state, nullptr, [](GridPage& grid, Transaction& tx) {
        // The round trip through Json records is part of the timed edit, unlike BM_Duplicate,
        // which copies the shapes directly.
        const std::vector<Json> records = serializeShapes(grid.all());
        auto copies = deserializeShapes(grid.store, records, keepStoreReferences);
        addCopies(grid, tx, copies, -10, 5);
    });
}

void BM_Group(benchmark::State& state)
{
    runEdit(state, nullptr, [](GridPage& grid, Transaction& tx) {
        operations::groupShapes(tx, grid.doc, grid.page, nullptr, grid.all());
    });
}

void BM_Ungroup(benchmark::State& state)
{
    runEdit(
        state,
        [](GridPage& grid) {
            // A separate action from the timed one, so undoing the ungrouping leads back to the
            // grouped page.
            grid.transform.startAction("group");
            grid.transform.transact([&](Transaction& tx) {
                operations::groupShapes(tx, grid.doc, grid.page, nullptr, grid.all());
            });
            grid.transform.endAction();
        },
        [](GridPage& grid, Transaction& tx) {
            // all() is read after the preparation, so it gives what grouping left on the page.
            operations::ungroupShapes(tx, grid.doc, grid.page, nullptr, grid.all());
        });
}

void BM_Delete(benchmark::State& state)
{
    runEdit(state, nullptr, [](GridPage& grid, Transaction& tx) {
        operations::deleteShapes(tx, grid.doc, grid.page, grid.all());
    });
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({ "shapes", "phase" });
    // A smoke run divides by 50, giving pages of 200 and 2,000 shapes.
    for (int n : { 10000, 100000 })
        for (int phase = Do; phase <= Redo; ++phase)
            b->Args({ bench::smokeRun() ? n / 50 : n, phase });
    // Manual time makes the report use the seconds runEdit sets, leaving preparation and clean-up
    // out.
    b->Iterations(bench::iterations(3))->UseManualTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_Duplicate)->Apply(sizes);
BENCHMARK(BM_Paste)->Apply(sizes);
BENCHMARK(BM_Group)->Apply(sizes);
BENCHMARK(BM_Ungroup)->Apply(sizes);
BENCHMARK(BM_Delete)->Apply(sizes);

} // namespace
} // namespace brivo
