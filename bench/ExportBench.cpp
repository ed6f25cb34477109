// Exporting a page of recorded shapes (boxes, ellipses, texts) to PNG and SVG.

#include "engine/render/Canvas.h"
#include "engine/render/CanvasElement.h"
#include "engine/render/ThemeColorVariables.h"
#include "engine/render/export/Export.h"
#include "engine/render/export/RecordedScene.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <string>

namespace {

using namespace brivo;

void ensureApp()
{
    static int argc = 1;
    static char name[] = "ExportBench";
    static char* argv[] = { name, nullptr };
    static QGuiApplication* app = QCoreApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    (void)app;
}

// A grid of shapes 20 units apart, 100 to a row.
RecordedScene pageOf(int count)
{
    RecordedScene scene;
    for (int i = 0; i < count; ++i) {
        const double x = (i % 100) * 20.0, y = (i / 100) * 20.0;
        RecordedScene::Item item;
        item.bounds = Rect { Point { x, y }, Point { x + 16, y + 16 } };
        item.build = [i, x, y](MemoCanvas& m) {
            m.strokeColor = "$foreground";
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
        canvas.colorVariables = ThemeColorVariables::light();
        scene.record(canvas);
    }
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

} // namespace
