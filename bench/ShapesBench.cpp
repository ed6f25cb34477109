// Reading and writing large documents, and the model side of rendering them.

#include "engine/model/JsonWriter.h"
#include "engine/model/Store.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/shapes/Connector.h"
#include "engine/model/shapes/Doc.h"
#include "engine/model/shapes/Ellipse.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Rectangle.h"
#include "engine/model/shapes/Text.h"

#include <benchmark/benchmark.h>

namespace {

using namespace brivo;

// A page of n shapes: rectangles, ellipses, texts and connectors between them.
std::shared_ptr<Doc> makeDocument(int n)
{
    installDocumentFormat();
    auto doc = newDocument();
    auto& page = doc->children.front();
    ShapePtr previous;
    for (int i = 0; i < n; ++i) {
        ShapePtr shape;
        double x = (i % 300) * 40.25, y = (i / 300) * 30.5;
        switch (i % 4) {
        case 0:
            shape = std::make_shared<Rectangle>();
            break;
        case 1:
            shape = std::make_shared<Ellipse>();
            break;
        case 2: {
            auto text = std::make_shared<Text>();
            text->text = convertStringToTextNode("label " + std::to_string(i));
            shape = text;
            break;
        }
        default: {
            auto c = std::make_shared<Connector>();
            c->path = { { x, y }, { x + 30, y + 20 } };
            c->tail = Ref(ObjPtr(previous));
            shape = c;
        }
        }
        shape->left = x;
        shape->top = y;
        shape->width = 30;
        shape->height = 20;
        shape->rotate = i % 7 == 0 ? 15 : 0;
        shape->parent = page.get();
        page->children.push_back(shape);
        previous = shape;
    }
    return doc;
}

void BM_WriteDocument(benchmark::State& state)
{
    auto doc = makeDocument(int(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = toJsonText(doc->toJSON(true));
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_WriteDocument)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ReadDocument(benchmark::State& state)
{
    std::string text = toJsonText(makeDocument(int(state.range(0)))->toJSON(true));
    Store store(shapeInstantiator());
    for (auto _ : state) {
        store.fromJSON(parseDocumentText(text));
        benchmark::DoNotOptimize(store.root);
    }
}
BENCHMARK(BM_ReadDocument)->Arg(100000)->Unit(benchmark::kMillisecond);

// Outlines and viewports of every shape, the part of rendering the model does.
void BM_UpdateShapes(benchmark::State& state)
{
    auto doc = makeDocument(int(state.range(0)));
    auto page = std::dynamic_pointer_cast<Page>(doc->children.front());
    for (auto _ : state)
        page->update(nullptr);
}
BENCHMARK(BM_UpdateShapes)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
