/*
 * Times moving a whole row of connected boxes in one call, where the connectors are not in the
 * moved list but are attached to boxes that are. ConnectedPage links the document, page and shapes
 * by hand, then gives the finished tree to the store. The benchmark reuses that one page for all
 * its passes.
 */
#include "engine/model/Store.h"
#include "engine/model/Transaction.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/operations/Operations.h"
#include "engine/model/shapes/Connector.h"
#include "engine/model/shapes/Doc.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Rectangle.h"

#include <benchmark/benchmark.h>

namespace brivo {
namespace {

// A page of `boxes` boxes in a row, each joined to the next by a connector.
struct ConnectedPage {
    Store store { shapeInstantiator() };
    ObjPtr page;
    std::vector<ObjPtr> boxes;

    explicit ConnectedPage(int count)
    {
        installDocumentFormat();
        auto doc = std::make_shared<Doc>();
        page = std::make_shared<Page>();
        page->parent = doc.get();
        doc->children.push_back(page);
        auto add = [&](const ObjPtr& obj) {
            obj->parent = page.get();
            page->children.push_back(obj);
        };
        for (int i = 0; i < count; ++i) {
            auto box = std::make_shared<Rectangle>();
            box->left = i * 20.0;
            box->width = 10;
            box->height = 10;
            add(box);
            boxes.push_back(box);
        }
        for (int i = 0; i + 1 < count; ++i) {
            auto c = std::make_shared<Connector>();
            c->tail = boxes[i];
            c->head = boxes[i + 1];
            // Runs from the right edge of box i to the left edge of the next, at half height: for
            // i = 1, from (30, 5) to (40, 5).
            c->path = { { i * 20.0 + 10, 5 }, { i * 20.0 + 20, 5 } };
            c->left = i * 20.0 + 10;
            c->top = 5;
            c->width = 10;
            add(c);
        }
        store.setRoot(doc);
    }
};

void BM_MoveShapesWithConnectors(benchmark::State& state)
{
    // Half the argument, since connectors make up the rest: 10000 gives 5000 boxes and 4999
    // connectors.
    const int boxes = static_cast<int>(state.range(0)) / 2;
    ConnectedPage doc(boxes);
    double dx = 1;
    for (auto _ : state) {
        Transaction tx(doc.store);
        benchmark::DoNotOptimize(operations::moveShapes(tx, doc.page, doc.boxes, dx, 1));
        // Flipping the sign makes successive passes ask for +1, then -1 across; the downward step
        // stays 1.
        dx = -dx;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MoveShapesWithConnectors)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace brivo
