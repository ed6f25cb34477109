// Exporting a page of recorded shapes, and a real page read with the
// document format (rectangles, ellipses, texts), to PNG and SVG.

#include "engine/model/Store.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/shapes/Page.h"
#include "engine/render/Canvas.h"
#include "engine/render/CanvasElement.h"
#include "engine/render/ThemeColorVariables.h"
#include "engine/render/export/Export.h"
#include "engine/render/export/PageScene.h"
#include "engine/render/export/RecordedScene.h"
#include "engine/render/shapes/CanvasShapeTarget.h"
#include "host/config/ResourceTable.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <string>

namespace {

using namespace brivo;

// Times PNG and SVG export of a page held either as recorded drawing functions or as a document
// model. The recorded cases build a Fixture, whose scene is recorded onto a canvas once and
// exported repeatedly. The page cases write a document as text, read it back through a Store and
// update the page onto a canvas, then wrap the page in a new PageScene for each export. Each case
// calls ensureApp before building its fixture, because the fonts can be registered only once a Qt
// application exists. The size of the last result is reported as a counter beside the time.
void ensureApp()
{
    // Static because QGuiApplication keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "ExportBench";
    static char* argv[] = { name, nullptr };
    // Qt allows one application object per process, so an existing one is kept. One made here is
    // never deleted.
    static QGuiApplication* app = QCoreApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    (void)app;
    // The static initializer runs the registration once, however many benchmarks call this
    // function.
    static bool fonts = [] {
        const auto& table = host::ResourceTable::embedded();
        for (const auto& entry : table.entries()) {
            if (!entry.key.starts_with("/fonts/Inter-"))
                continue;
            // This QByteArray constructor copies the bytes, so the registered font does not depend
            // on how long the table's data lives.
            if (auto bytes = table.get(entry.key))
                QFontDatabase::addApplicationFontFromData(QByteArray(
                    reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size())));
        }
        return true;
    }();
    (void)fonts;
}

// A grid of shapes 20 units apart, 100 to a row.
RecordedScene pageOf(int count)
{
    RecordedScene scene;
    for (int i = 0; i < count; ++i) {
        // Shape 250 lands in column 50 of row 2, at x = 1000, y = 40. 10,000 shapes fill 100 rows.
        const double x = (i % 100) * 20.0, y = (i / 100) * 20.0;
        RecordedScene::Item item;
        item.bounds = Rect { Point { x, y }, Point { x + 16, y + 16 } };
        // Captures by value, since the function is called after this loop iteration has ended.
        item.build = [i, x, y](MemoCanvas& m) {
            m.strokeColor = "$foreground";
            // The fill alternates by 2 and the kind by 3, so the pattern repeats after six shapes
            // and each kind appears with both fills: ellipse 0 has $background, ellipse 3 has
            // $blue5.
            m.fillColor = i % 2 ? "$blue5" : "$background";
            if (i % 3 == 0)
                m.ellipse(x, y, x + 16, y + 16);
            else if (i % 3 == 1)
                m.rect(x, y, x + 16, y + 16);
            else
                m.fillText(x, y + 12, "T" + std::to_string(i));
        };
        scene.items.push_back(std::move(item));
    }
    return scene;
}

struct Fixture {
    Fixture(int count)
        : element(64, 64)
        , canvas(element)
        , scene(pageOf(count))
    {
        // The items name their colours by variable, so the canvas gets its colour table before
        // they are recorded.
        canvas.colorVariables = ThemeColorVariables::light();
        scene.record(canvas);
    }
    // Members are initialized in declaration order, and canvas is constructed from element, so
    // element must stay above it.
    RasterElement element;
    Canvas canvas;
    RecordedScene scene;
};

void BM_ExportPng(benchmark::State& state)
{
    ensureApp();
    Fixture f(int(state.range(0)));
    ExportImageOptions options;
    for (auto _ : state) {
        auto data = exportImage(f.canvas, f.scene, options);
        benchmark::DoNotOptimize(data);
        // An export that gives no data shows up as 0 bytes instead of being dereferenced.
        state.counters["bytes"] = data ? double(data->size()) : 0;
    }
}
BENCHMARK(BM_ExportPng)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ExportSvg(benchmark::State& state)
{
    ensureApp();
    Fixture f(int(state.range(0)));
    ExportImageOptions options;
    for (auto _ : state) {
        std::string svg = exportSvg(f.canvas, f.scene, options, "@font-face { font-family: 'Inter'; }");
        benchmark::DoNotOptimize(svg);
        state.counters["bytes"] = double(svg.size());
    }
}
BENCHMARK(BM_ExportSvg)->Arg(10000)->Unit(benchmark::kMillisecond);

// The document text of a page of count shapes in a grid, 100 to a row.
std::string documentOf(int count)
{
    Json shapes = Json::array();
    for (int i = 0; i < count; ++i) {
        const double x = (i % 100) * 20.0, y = (i / 100) * 20.0;
        // The order matters to the i % 3 == 2 test below, which gives the text fields to the
        // "Text" entries. Shape 5 is a Text at x = 100, y = 0 with a $blue5 fill.
        static const char* types[] = { "Rectangle", "Ellipse", "Text" };
        Json s = { { "id", "s" + std::to_string(i) }, { "type", types[i % 3] }, { "parent", "page" },
            { "left", x }, { "top", y }, { "width", 16 }, { "height", 16 } };
        // Even shapes leave the key out altogether, so reading shapes without a fill is covered
        // too.
        if (i % 2)
            s["fillColor"] = "$blue5";
        if (i % 3 == 2) {
            s["fontSize"] = 8;
            s["text"] = convertStringToTextNode("T" + std::to_string(i));
        }
        shapes.push_back(std::move(s));
    }
    Json page = { { "id", "page" }, { "type", "Page" }, { "parent", "doc" }, { "children", shapes } };
    // The parent ids repeat the nesting: the shapes name "page", the page names "doc" and the root
    // has null.
    Json doc = { { "id", "doc" }, { "type", "Doc" }, { "parent", nullptr },
        { "children", Json::array({ page }) } };
    return doc.dump();
}

struct PageFixture {
    // The comma expression installs the document format before shapeInstantiator() is called for
    // the store.
    PageFixture(int count)
        : store((installDocumentFormat(), shapeInstantiator()))
        , element(64, 64)
        , canvas(element)
    {
        store.fromJSON(parseDocumentText(documentOf(count)));
        // documentOf puts a single page under the root, so the first child is the one to export.
        page = std::dynamic_pointer_cast<Page>(store.root->children.at(0));
        canvas.colorVariables = ThemeColorVariables::light();
        CanvasShapeTarget target(canvas);
        page->update(&target);
    }
    Store store;
    std::shared_ptr<Page> page;
    RasterElement element;
    Canvas canvas;
};

// Each export records the whole page twice: for the export, then for the editor.
void BM_ExportPagePng(benchmark::State& state)
{
    ensureApp();
    PageFixture f(int(state.range(0)));
    ExportImageOptions options;
    for (auto _ : state) {
        // Made inside the loop, so the cost of setting up the scene counts towards each export.
        PageScene scene(*f.page);
        auto data = exportImage(f.canvas, scene, options);
        benchmark::DoNotOptimize(data);
        state.counters["bytes"] = data ? double(data->size()) : 0;
    }
}
BENCHMARK(BM_ExportPagePng)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ExportPageSvg(benchmark::State& state)
{
    ensureApp();
    PageFixture f(int(state.range(0)));
    ExportImageOptions options;
    for (auto _ : state) {
        PageScene scene(*f.page);
        std::string svg = exportSvg(f.canvas, scene, options, "@font-face { font-family: 'Inter'; }");
        benchmark::DoNotOptimize(svg);
        state.counters["bytes"] = double(svg.size());
    }
}
BENCHMARK(BM_ExportPageSvg)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
