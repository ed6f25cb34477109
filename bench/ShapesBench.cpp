// Reading and writing large documents, and rendering their shapes.

#include "engine/model/JsonWriter.h"
#include "engine/model/Store.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/shapes/Connector.h"
#include "engine/model/shapes/Doc.h"
#include "engine/model/shapes/Ellipse.h"
#include "engine/model/shapes/Freehand.h"
#include "engine/model/shapes/Line.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Rectangle.h"
#include "engine/model/shapes/Text.h"
#include "engine/render/Canvas.h"
#include "engine/render/CanvasElement.h"
#include "engine/render/ThemeColorVariables.h"
#include "engine/render/shapes/CanvasShapeTarget.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace brivo;

// A page of n shapes: rectangles, ellipses, texts and connectors between them.
std::shared_ptr<Doc> makeDocument(int n)
{
    installDocumentFormat();
    auto doc = newDocument();
    // This refers to an element of doc->children. The loop grows only page->children, so the
    // reference stays valid throughout.
    auto& page = doc->children.front();
    ShapePtr previous;
    for (int i = 0; i < n; ++i) {
        ShapePtr shape;
        // Shapes fill rows of 300. The integer division steps the row, so i = 301 lands at x =
        // 40.25, y = 30.5. The boxes are 30 by 20, so unrotated neighbours keep a gap of about ten
        // units each way.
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
            // The path runs between opposite corners of the box assigned after the switch, so
            // left, top, width and height below have to stay in step with these offsets.
            c->path = { { x, y }, { x + 30, y + 20 } };
            // A connector comes at i = 3, 7, 11 and so on, right after a text, so previous is
            // never null here and the tail always refers to a text.
            c->tail = Ref(ObjPtr(previous));
            shape = c;
        }
        }
        shape->left = x;
        shape->top = y;
        shape->width = 30;
        shape->height = 20;
        // Seven shares no factor with the four kinds, so the rotated shapes are spread over all of
        // them: i = 0 is a rectangle, 7 a connector, 14 a text, 21 an ellipse.
        shape->rotate = i % 7 == 0 ? 15 : 0;
        // The shape is put into the list directly, so both directions of the link are set by hand:
        // the parent pointer here, the child entry next.
        shape->parent = page.get();
        page->children.push_back(shape);
        previous = shape;
    }
    return doc;
}

// The document is built once before the timed loop, so only turning it into text is measured.
void BM_WriteDocument(benchmark::State& state)
{
    auto doc = makeDocument(int(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = documentText(*doc);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    // A plain counter, not a rate: it shows the length of the text from the last pass.
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_WriteDocument)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same text through the JSON tree of the document.
void BM_WriteDocumentTree(benchmark::State& state)
{
    auto doc = makeDocument(int(state.range(0)));
    for (auto _ : state) {
        // Building the tree and printing it are both inside the loop, so the difference from
        // BM_WriteDocument at the same argument is the price of going through the tree.
        std::string text = toJsonText(doc->toJSON(true));
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_WriteDocumentTree)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ReadDocument(benchmark::State& state)
{
    // The temporary document is released at the end of this statement, so the loop runs with only
    // its text in memory.
    std::string text = documentText(*makeDocument(int(state.range(0))));
    // One store serves every pass, so from the second pass on fromJSON is called on a store that
    // has already been loaded.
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
    // With a null target nothing is recorded. BM_RecordShapes makes the same call with a real
    // target.
    for (auto _ : state)
        page->update(nullptr);
}
BENCHMARK(BM_UpdateShapes)->Arg(100000)->Unit(benchmark::kMillisecond);

void ensureApplication()
{
    // Qt keeps references to argc and argv for as long as the application lives, so they are
    // static rather than locals that end with this call.
    static int argc = 1;
    static char arg0[] = "ShapesBench";
    static char* argv[] = { arg0, nullptr };
    // Never destroyed: a static one would outlive Qt's own teardown and crash at exit.
    if (!QCoreApplication::instance()) {
        // The platform plugin is chosen while the application is constructed, so this has to be
        // set first. The offscreen one needs no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
}

// A page of n shapes of six kinds, most holding text; one in ten hand-drawn.
std::shared_ptr<Page> makeRecordingPage(int n)
{
    installDocumentFormat();
    auto page = std::make_shared<Page>();
    ShapePtr previous;
    for (int i = 0; i < n; ++i) {
        ShapePtr shape;
        const double x = (i % 300) * 40.25, y = (i / 300) * 30.5;
        const Json label = convertStringToTextNode("label " + std::to_string(i) + " of the page");
        switch (i % 6) {
        case 0: {
            auto r = std::make_shared<Rectangle>();
            r->text = label;
            shape = r;
            break;
        }
        case 1: {
            auto e = std::make_shared<Ellipse>();
            e->text = label;
            shape = e;
            break;
        }
        case 2: {
            auto t = std::make_shared<Text>();
            t->text = label;
            shape = t;
            break;
        }
        case 3: {
            auto l = std::make_shared<Line>();
            l->path = { { x, y }, { x + 15, y + 20 }, { x + 30, y } };
            l->headEndType = "solid-arrow";
            shape = l;
            break;
        }
        case 4: {
            auto c = std::make_shared<Connector>();
            c->path = { { x, y }, { x + 30, y + 20 } };
            // Here i % 6 is 4, so the previous shape is always the line made one step earlier,
            // never null.
            c->tail = Ref(ObjPtr(previous));
            shape = c;
            break;
        }
        default: {
            auto f = std::make_shared<Freehand>();
            // The five points start at the box's top left corner and end at its bottom right,
            // matching the 30 by 20 size set below.
            f->path
                = { { x, y }, { x + 5, y + 8 }, { x + 12, y + 14 }, { x + 20, y + 17 }, { x + 30, y + 20 } };
            f->thinning = 0.5;
            shape = f;
        }
        }
        shape->left = x;
        shape->top = y;
        shape->width = 30;
        shape->height = 20;
        shape->rotate = i % 7 == 0 ? 15 : 0;
        // Multiples of ten are even, and so are their remainders by six, so only rectangles, texts
        // and connectors become rough: i = 0, 20 and 10 in turn. Ellipses, lines and freehands
        // stay at 0.
        shape->roughness = i % 10 == 0 ? 1 : 0;
        shape->parent = page.get();
        page->children.push_back(shape);
        previous = shape;
    }
    return page;
}

// Recording every shape into the render library's recorders: styles, text
// layout, hand-drawn figures and outlines, as after loading a document.
void BM_RecordShapes(benchmark::State& state)
{
    // Recording lays out text, and Qt's fonts need a QGuiApplication, so this comes before
    // anything else is made.
    ensureApplication();
    auto page = makeRecordingPage(int(state.range(0)));
    RasterElement element(1920, 1080);
    Canvas canvas(element);
    canvas.colorVariables = ThemeColorVariables::light();
    CanvasShapeTarget target(canvas);
    page->update(&target); // the recordings exist; each pass fills them again
    for (auto _ : state)
        page->update(&target);
    // Items are shapes, so the reported rate is shapes recorded per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RecordShapes)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
